#pragma once

// A closed request on its page: what is to pay and to whom while it waits for payment,
// then what was asked and delivered and at which round it was accepted.

#include "vek_office/core/records/partner_models.h"

#include <QWidget>

class QLabel;

namespace vek {

class HumanReadBlock;
class HumanRequestPage;
class TintCard;

class HumanClosedSection final : public QWidget {
public:
    explicit HumanClosedSection(HumanRequestPage &page);

    void refresh(const HumanRequest &request);

private:
    HumanRequestPage &m_page;
    TintCard *m_payCard = nullptr;
    QLabel *m_payTitle = nullptr;
    QLabel *m_payPerson = nullptr;
    HumanReadBlock *m_closedWhat = nullptr;
    HumanReadBlock *m_closedDone = nullptr;
    HumanReadBlock *m_closedResult = nullptr;
    QLabel *m_acceptedLine = nullptr;
};

} // namespace vek
