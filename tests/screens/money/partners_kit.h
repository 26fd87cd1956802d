#pragma once

// What the partner tests share: the money tests' office on a fake engine in a window with
// the app's page stack, partner records as the engine sends them, the engine's side of
// /api/partner/<op> with the bodies recorded, and a share sheet that remembers what it
// was given.

#include "money_kit.h"

#include "vek_office/widgets/platform/share_sheet.h"

#include <QClipboard>
#include <QGuiApplication>

namespace partnerskit {

using moneykit::Desk;
using moneykit::dump;
using moneykit::press;

// A record of a partner office: the given fields over an id and a linked state.
inline vek::Json office(const QString &id, vek::Json fields = vek::Json::object())
{
    vek::Json out{{"id", vek::toStd(id)}, {"name", "Пекарня"}, {"state", "on"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// An incoming ask that waits, with the given fields over it.
inline vek::Json ask(const QString &rid, const QString &to, vek::Json fields = vek::Json::object())
{
    vek::Json out{{"rid", vek::toStd(rid)}, {"dir", "in"}, {"to", vek::toStd(to)}, {"text", "Сделай афишу"},
                  {"who", "Анна"}, {"status", "wait"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

inline vek::Json block(const QList<vek::Json> &offices, bool cloud = true)
{
    vek::Json list = vek::Json::array();
    for (const vek::Json &o : offices)
        list.push_back(o);
    return vek::Json{{"cloud", cloud}, {"list", list}, {"visitors", vek::Json::array()}};
}

// Puts the partner block into the store as the engine's reply would, and tells the listeners.
inline void putPartners(Desk &desk, const QList<vek::Json> &offices, bool cloud = true)
{
    desk.store()._putPartners(block(offices, cloud));
    desk.office.changed();
}

// The engine answers POST /api/partner/<op> with this reply, once the gate opens when one is given.
inline void answer(Desk &desk, const QString &op, const vek::Json &reply, int status = 200,
                   std::shared_ptr<vektest::ReplyGate> gate = {})
{
    vektest::Reply r = vektest::Reply::json(dump(reply), status);
    r.gate = std::move(gate);
    desk.office.engine.route("POST", ("/api/partner/" + op).toUtf8(), r);
}

inline QList<QByteArray> bodies(Desk &desk, const QString &op)
{
    QList<QByteArray> out;
    for (const vektest::Recorded &r : desk.office.engine.requests(("/api/partner/" + op).toUtf8()))
        out << r.body;
    return out;
}

// Every partner POST, in the order they arrived: "<op> <body>".
inline QStringList posts(Desk &desk)
{
    QStringList out;
    for (const vektest::Recorded &r : desk.office.engine.requests())
        if (r.path.startsWith("/api/partner/"))
            out << QString::fromUtf8(r.path.mid(13) + ' ' + r.body);
    return out;
}

class FakeShareSheet final : public vek::ShareSheet {
public:
    FakeShareSheet() { vek::ShareSheet::install(this); }
    ~FakeShareSheet() override { vek::ShareSheet::install(nullptr); }
    void share(QWidget *, const QString &text, const QString &link) override { shared << std::pair{text, link}; }
    QList<std::pair<QString, QString>> shared;
};

} // namespace partnerskit
