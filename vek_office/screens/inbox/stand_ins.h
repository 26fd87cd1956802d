#pragma once

// Titled stand-ins for the cards and pages of the payment, partner, setup and human-request
// screens, which are still to come. Each takes its neighbour's place in the inbox with the
// same identity and order, and says what it stands for.

#include "vek_office/screens/inbox/inbox_parts.h"

#include <qcorotask.h>

namespace vek {

class StandInCard final : public InboxCard {
    Q_OBJECT
public:
    StandInCard(VekStore &store, const QString &title, const QString &text, QWidget *parent = nullptr);
    void set(const QString &title, const QString &text);
    void refresh() override {}

    QString title() const;
    QString text() const;

private:
    ClampText *m_title;
    ClampText *m_text;
};

// The line of counts of requests given to people.
QString humanStatsText(const VekStore &store);

// Pages of the human-request screens: a titled placeholder pushed on the navigator.
void openHumanList(QWidget *context, VekStore &store);
void openPeople(QWidget *context, VekStore &store);
// Creates a draft request and opens it, or toasts why it could not.
QCoro::Task<> createHumanRequest(QWidget *context, VekStore &store);

} // namespace vek
