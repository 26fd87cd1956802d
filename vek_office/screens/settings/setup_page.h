#pragma once

// The services the staff may open in the owner's name (mail, calendar, documents, social
// networks): the services page with each guide's state and the staff's pending requests,
// the guide sheet with its numbered steps, the office's help on the computer, the check,
// the choice to let the staff member do it in Chrome or to turn the request down. The
// request card that the services page, the inbox and the chat show is in
// setup_request_card.h.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace vek {

class SetupPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit SetupPage(VekStore &store, QWidget *parent = nullptr);

    // A guide's status in words and its colour.
    static QString stateText(const Json &guide);
    static Tone stateTone(const Json &guide);

protected:
    void refresh() override;

private:
    QVBoxLayout *m_column;
    std::optional<Json> m_shown;
    bool m_built = false;
};

// Opens the guide's sheet over context (loading the guides first when the last document
// lacks it); completes when the sheet closes.
QCoro::Task<> showSetupGuide(QWidget *context, VekStore &store, QString guideId,
                             std::optional<Json> request = std::nullopt);

class GuideSheet final : public QWidget {
    Q_OBJECT
public:
    GuideSheet(VekStore &store, Json guide, std::optional<Json> request, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    QString message() const { return m_message.value_or(QString()); }
    bool messageReadsWell() const { return m_success; }
    QWidget *body() const { return m_body; }

    // The office performs a step (its index, or "helper").
    QCoro::Task<> act(SetupStep step);
    QCoro::Task<> chrome();
    QCoro::Task<> check(bool force = false);
    QCoro::Task<> dismiss();

private:
    void redraw();
    QWidget *build();
    QString requester(bool sentenceStart) const;
    void close(const QVariant &value);

    VekStore &m_store;
    Json m_guide;
    std::optional<Json> m_request;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_success = false;
    QVBoxLayout *m_box;
    QWidget *m_body = nullptr;
};

} // namespace vek
