#pragma once

// What the office tab tests share: the inbox tests' office on a fake engine, shown in a
// window with the app's page stack, and a few ways to put the office into a state.

#include "../studio/human_kit.h"

#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/office_tab.h"

namespace tabkit {

using humankit::Desk;
using inboxkit::Office;

// A feed line at the given time, newest first as the store keeps them.
inline void feed(Office &office, const QString &text, qint64 at, std::optional<QString> agent = std::nullopt)
{
    office.store->feed.prepend(vek::FeedEvent{text, at, std::move(agent)});
    office.changed();
}

// A partner office with its size, layout and staff.
inline vek::PartnerOffice partner(const QString &id, const QString &name, QSizeF size,
                                  const QString &layout = QStringLiteral("floor"), QStringList staff = {})
{
    vek::Json staffJson = vek::Json::array();
    for (const QString &s : staff)
        staffJson.push_back({{"id", vek::toStd(s)}, {"name", vek::toStd(s.toUpper())}, {"role", "Юрист"}});
    vek::Json json{{"id", vek::toStd(id)},
                   {"name", vek::toStd(name)},
                   {"state", "on"},
                   {"layout", vek::toStd(layout)},
                   {"theirs", {{"size", {size.width(), size.height()}}, {"staff", staffJson}}}};
    return vek::PartnerOffice::fromJson(json);
}

// The tab on the desk's page stack, recording where it sent the owner.
struct Tab {
    Desk desk;
    vek::OfficeTab *tab = nullptr;
    QStringList inbox;
    QList<int> studio;

    Tab()
    {
        tab = new vek::OfficeTab(
            desk.store(), [this](const QString &f) { inbox << f; }, [this](int s) { studio << s; });
        desk.nav->push(tab);
        if (!desk.settle())
            QTest::qFail("the office did not settle after the tab opened", __FILE__, __LINE__);
    }
    vek::VekStore &store() { return desk.store(); }
    vektest::ManualClock &clock() { return desk.office.clock; }
    QString top() const { return desk.nav->top()->objectName(); }
    vek::DeptChip *chip(const QString &label) const
    {
        for (vek::DeptChip *c : tab->chips())
            if (c->text() == label)
                return c;
        return nullptr;
    }
};

} // namespace tabkit
