#pragma once

// What the human-request tests share: the inbox tests' office on a fake engine, shown in
// a window with the app's page stack, and the engine's side of /api/human/<op>: a reply
// per operation, with the bodies recorded as they arrived.

#include "../chat/inbox_kit.h"
#include "async_wait.h"
#include "metatypes.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/bottom_sheet.h"

#include <QBoxLayout>
#include <QLabel>

namespace humankit {

using inboxkit::Office;

// A request as the engine sends it: the given fields over an id and a status.
inline vek::Json request(const QString &id, const QString &status, vek::Json fields = vek::Json::object())
{
    vek::Json out{{"id", vek::toStd(id)}, {"status", vek::toStd(status)}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

inline vek::Json person(const QString &id, const QString &name, vek::Json fields = vek::Json::object())
{
    vek::Json out{{"id", vek::toStd(id)}, {"name", vek::toStd(name)}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// The office in a shown window with a page stack over a blank home page.
struct Desk {
    Office office;
    vek::Navigator *nav = nullptr;
    QWidget *home = nullptr;

    Desk()
    {
        home = new QWidget;
        nav = new vek::Navigator(home);
        auto *box = new QVBoxLayout(&office.window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(nav);
        vek::Navigator::setApp(nav);
        office.window.show();
    }
    ~Desk() { vek::Navigator::setApp(nullptr); }

    vek::VekStore &store() { return *office.store; }
    void put(const QList<vek::Json> &requests)
    {
        office.store->human.clear();
        for (const vek::Json &r : requests)
            office.store->human.append(vek::HumanRequest::fromJson(r));
        office.changed();
    }
    void putPeople(const QList<vek::Json> &people)
    {
        office.store->people.clear();
        for (const vek::Json &p : people)
            office.store->people.append(vek::Person::fromJson(p));
        office.changed();
    }
    // The engine answers an operation with this reply (status 200 unless given).
    void answer(const QString &op, const vek::Json &reply, int status = 200)
    {
        office.engine.route("POST", ("/api/human/" + op).toUtf8(),
                            vektest::Reply::json(QByteArray::fromStdString(reply.dump()), status));
    }
    // The bodies sent to an operation, as raw text.
    QList<QByteArray> bodies(const QString &op) const
    {
        QList<QByteArray> out;
        for (const vektest::Recorded &r : office.engine.requests(("/api/human/" + op).toUtf8()))
            out.append(r.body);
        return out;
    }
    vek::AlertDialog *alert() { return vek::AlertDialog::topmost(&office.window); }
    vek::BottomSheet *sheet() { return vek::BottomSheet::topmost(&office.window); }
    [[nodiscard]] bool settle() { return office.settle(); }
    bool waitFor(const std::function<bool()> &done, int ms = vektest::patienceMs) { return vektest::pumpUntil(done, ms); }
    QString toastText() const { return Office::toastText(); }
};

} // namespace humankit
