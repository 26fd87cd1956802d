#pragma once

// A delivered request on its page: what was asked, what came back, the check against
// "Готово, когда", the note for a return and the decision to accept or return.

#include "vek_office/core/records/partner_models.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vek {

class HumanReadBlock;
class HumanRequestPage;
class HumanSectionLabel;
class Md;
class TintCard;

class HumanReviewSection final : public QWidget {
public:
    explicit HumanReviewSection(HumanRequestPage &page);

    void refresh(const HumanRequest &request);

private:
    HumanRequestPage &m_page;
    HumanReadBlock *m_askedWhat = nullptr;
    HumanReadBlock *m_askedDone = nullptr;
    HumanSectionLabel *m_deliveredLabel = nullptr;
    QLabel *m_results = nullptr;
    QPushButton *m_watch = nullptr;
    HumanSectionLabel *m_checkLabel = nullptr;
    TintCard *m_checkCard = nullptr;
    Md *m_check = nullptr;
    QLabel *m_checking = nullptr;
    QPushButton *m_takeNotes = nullptr;
    QLabel *m_videoNote = nullptr;
};

} // namespace vek
