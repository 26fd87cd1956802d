#pragma once

// A request on its way to the executor and back, on its page: whether they took it or say
// it is done, the task, what to fix, the message and where the result goes.

#include "vek_office/core/records/partner_models.h"

#include <QWidget>

class QLabel;

namespace vek {

class HumanMessageCard;
class HumanReadBlock;
class HumanRequestPage;
class TintCard;

class HumanWaitingSection final : public QWidget {
public:
    explicit HumanWaitingSection(HumanRequestPage &page);

    void refresh(const HumanRequest &request);

private:
    HumanRequestPage &m_page;
    TintCard *m_statusCard = nullptr;
    QLabel *m_statusText = nullptr;
    HumanReadBlock *m_waitWhat = nullptr;
    HumanReadBlock *m_waitFix = nullptr;
    HumanMessageCard *m_waitMessage = nullptr;
    QLabel *m_whenTitle = nullptr;
    QLabel *m_whenText = nullptr;
    QLabel *m_inboxPath = nullptr;
};

} // namespace vek
