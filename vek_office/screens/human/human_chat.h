#pragma once

// The conversation with the executor on a request's page: the messages as bubbles, the
// field and the send button. What is shown is marked as read.

#include "vek_office/core/records/partner_models.h"

#include <QWidget>

class QLabel;

namespace vek {

class HumanChatList;
class HumanRequestPage;
class HumanSectionLabel;

class HumanChatSection final : public QWidget {
public:
    explicit HumanChatSection(HumanRequestPage &page);

    void refresh(const HumanRequest &request);
    // The unread count last marked as read; 0 once the engine lowered it to 0.
    int readMarked() const { return m_readMarked; }

private:
    HumanRequestPage &m_page;
    HumanSectionLabel *m_chatLabel = nullptr;
    QLabel *m_chatEmpty = nullptr;
    HumanChatList *m_messages = nullptr;
    int m_readMarked = 0;
};

} // namespace vek
