#pragma once

// The card of a staff member's request for a service (mail, calendar, documents): who, what
// and why, "Как подключить" (the guide's sheet) and "Не нужно". The services page, the
// inbox and the chat show it.

#include "vek_office/core/base/json_read.h"

#include <QWidget>

class QLabel;

namespace vek {

class VekStore;

// Compact, the card is a tinted box that sits in a chat; otherwise a card.
class SetupRequestCard final : public QWidget {
    Q_OBJECT
public:
    SetupRequestCard(VekStore &store, Json request, bool compact, QWidget *parent = nullptr);

    QString title() const;
    void setRequest(const Json &request);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VekStore &m_store;
    Json m_request;
    bool m_compact;
    QLabel *m_title;
    QLabel *m_why;
};

} // namespace vek
