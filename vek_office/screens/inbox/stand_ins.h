#pragma once

// Titled stand-ins for the cards of the setup screens, which are
// still to come. Each takes its neighbour's place in the inbox with the same identity and
// order, and says what it stands for.

#include "vek_office/screens/inbox/inbox_parts.h"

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

} // namespace vek
