#pragma once

// What the money tests share: the inbox tests' office on a fake engine shown in a window
// with the app's page stack, the engine's side of /api/pay, /api/money and /api/appstats,
// a browser that opens or refuses, and a date picker that answers a given day.

#include "../studio/human_kit.h"
#include "waits.h"

#include "vek_office/core/platform/browser.h"
#include "vek_office/widgets/platform/date_picker.h"

#include <QPushButton>

namespace moneykit {

using humankit::Desk;
using inboxkit::Office;

// A payment request as the engine sends it: the given fields over an id and a status.
inline vek::Json payItem(const QString &id, const QString &status, vek::Json fields = vek::Json::object())
{
    vek::Json out{{"id", vek::toStd(id)},          {"agentId", "ann"},       {"what", "Домен zerno.kz"},
                  {"shop", "Домены"},              {"host", "example.com"},  {"url", "https://example.com/pay"},
                  {"price", "6 000 ₸"},            {"period", "once"},       {"status", vek::toStd(status)},
                  {"at", vek::Clock::get()->nowMs() - 60000}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

inline QByteArray dump(const vek::Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// A payments document with these items.
inline vek::Json document(const QList<vek::Json> &items, vek::Json settings = vek::Json::object(),
                          std::optional<vek::Json> ledger = std::nullopt)
{
    vek::Json list = vek::Json::array();
    for (const vek::Json &item : items)
        list.push_back(item);
    vek::Json out{{"items", list}, {"settings", settings}};
    if (ledger)
        out["ledger"] = *ledger;
    return out;
}

// Puts the requests into the store as the event stream would.
inline void putPay(Desk &desk, const QList<vek::Json> &items)
{
    desk.store().pay.clear();
    for (const vek::Json &item : items)
        desk.store().pay.append(vek::PayRequest::fromJson(item));
    desk.office.changed();
}

// Opens or refuses, and remembers what it was asked to open.
class TestBrowser final : public vek::Browser {
public:
    TestBrowser() { vek::Browser::install(this); }
    ~TestBrowser() override { vek::Browser::install(nullptr); }
    bool open(const QUrl &url) override
    {
        opened << url;
        return !refuse;
    }
    bool refuse = false;
    QList<QUrl> opened;
};

// Answers a fixed day, or none (cancelled).
class TestDatePicker final : public vek::DatePicker {
public:
    TestDatePicker() { vek::DatePicker::install(this); }
    ~TestDatePicker() override { vek::DatePicker::install(nullptr); }
    QCoro::Task<std::optional<QDate>> pick(QWidget *, QDate first, QDate last, QDate initial) override
    {
        asked = {first, last, initial};
        co_return answer;
    }
    std::optional<QDate> answer;
    std::tuple<QDate, QDate, QDate> asked;
};

// Clicks the button of the open dialog with that label.
inline bool press(Desk &desk, const QString &label)
{
    if (!vektest::waitFor([&] { return desk.alert() && desk.alert()->button(label); }))
        return false;
    desk.alert()->button(label)->click();
    return true;
}

} // namespace moneykit
