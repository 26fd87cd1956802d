#pragma once

// What the furnishing sheet tests share: the view tests' office on a fake engine, a
// window with the app's page stack to open sheets over, and ways to reach into a sheet.

#include "view_kit.h"
#include "waits.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/furnish_sheet.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/widgets/bottom_sheet.h"

#include <QLabel>

namespace furnishkit {

using vek::FurnishCard;
using vek::FurnishRow;
using vek::FurnishScope;
using vek::FurnishSheet;
using vek::Json;

// The view tests' office with furnishing of its own, shown in a window of the given size.
struct Rig {
    inboxkit::Office office;
    QWidget window;
    QWidget *home = new QWidget;
    vek::Navigator *nav = new vek::Navigator(home, &window);

    explicit Rig(QSize size = QSize(900, 700), Json meta = viewkit::viewMeta())
    {
        vek::resetScene();
        office.store->_applyMeta(meta);
        office.changed();
        nav->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        window.show();
    }
    vek::VekStore &store() { return *office.store; }
    // The newest sheet, opened over the home page.
    FurnishSheet *open(FurnishScope scope, FurnishSheet::Focus focus = {})
    {
        FurnishSheet *sheet = FurnishSheet::open(home, store(), std::move(scope), std::move(focus));
        if (!settle())
            QTest::qFail("the office did not settle after the sheet opened", __FILE__, __LINE__);
        return sheet;
    }
    // Every request answered, every store notification sent and the sheets refreshed.
    [[nodiscard]] bool settle() { return office.settle(); }
    // As settle(), and the sheets' motions (rising, sliding away) have ended.
    [[nodiscard]] bool still()
    {
        return settle() && vektest::waitFor([&] { return vektest::animationsEnded(&window); }) && settle();
    }
};

inline FurnishRow *row(FurnishSheet *sheet)
{
    return sheet->currentTab() ? sheet->currentTab()->findChild<FurnishRow *>() : nullptr;
}

inline FurnishCard *cardOf(FurnishSheet *sheet, const QString &id)
{
    FurnishRow *r = row(sheet);
    return r ? r->cardOf(id) : nullptr;
}

// The chip of a chip row by its label, or nullptr.
inline vek::ChoiceChip *chip(FurnishSheet *sheet, const char *rowName, const QString &label)
{
    auto *chips = sheet->findChild<QWidget *>(QString::fromLatin1(rowName));
    if (!chips)
        return nullptr;
    for (vek::ChoiceChip *c : chips->findChildren<vek::ChoiceChip *>())
        if (c->text() == label && c->isVisibleTo(chips))
            return c;
    return nullptr;
}

inline QString errorLine(FurnishSheet *sheet)
{
    auto *label = sheet->findChild<QLabel *>(QStringLiteral("errorLine"));
    return label && label->isVisibleTo(sheet) ? label->text() : QString();
}

} // namespace furnishkit
