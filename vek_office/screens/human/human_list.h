#pragma once

// The list of all requests to human contractors ("Заявки людям"), grouped by who acts
// next, with the card of one request (HumanCard) and the line of counts (HumanStatsLine).
// The inbox shows the same cards, count line and create action. Everything here only
// reads the store, except the creation of a draft.

#include "vek_office/core/base/notifiers.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <array>

class QPushButton;
class QStackedWidget;

namespace vek {

class ClampText;
class KeyedList;
class VekStore;

// What a request's card says.
struct HumanCardTexts {
    QString person; // the executor, or "Исполнитель не выбран"
    QString sub;    // who calls, the project and how long ago
    QString title;
    QString hint;
    QString unread; // empty when nothing is unread
};
HumanCardTexts humanCardTexts(const VekStore &store, const HumanRequest &request);

// The card of one request; a tap opens the request's page.
class HumanCard final : public RefreshingCard {
    Q_OBJECT
public:
    HumanCard(VekStore &store, const HumanRequest &request, QWidget *parent = nullptr);

    const QString &requestId() const { return m_id; }
    void setRequest(const HumanRequest &request);
    // Re-reads the request from the store (the time line moves on).
    void refresh() override;

    const HumanCardTexts &texts() const { return m_texts; }
    QString status() const { return m_status; }
    HumanPill *pill() const { return m_pill; }

private:
    QString m_id;
    QString m_status;
    HumanCardTexts m_texts;
    HumanBadge *m_badge;
    ClampText *m_person;
    ClampText *m_sub;
    HumanPill *m_pill;
    ClampText *m_title;
    ClampText *m_hint;
    ClampText *m_unread;
};

// "Отдано людям: 3 · принято: 2 (с первого раза 1)"; nothing at all while nothing was
// handed over. It follows the store by itself.
class HumanStatsLine final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit HumanStatsLine(VekStore &store, QWidget *parent = nullptr);
    static QString text(const QList<HumanRequest> &requests);
    QString shown() const;

protected:
    void refresh() override;

private:
    ClampText *m_line;
};

// Whether a draft is being created (the "Новая заявка" buttons wait while it is).
BoolNotifier &humanCreating();
// Keeps a button disabled while a draft is being created.
void followCreating(QPushButton *button);

class HumanListPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit HumanListPage(VekStore &store, QWidget *parent = nullptr);

    // Creates an empty draft and opens it; a press while one is being created does nothing.
    static QCoro::Task<> create(QWidget *context, VekStore &store);

    // The three groups: "Ждут тебя", "У исполнителей", "Закрытые".
    static constexpr int groupCount = 3;
    static const std::array<QString, groupCount> &groupTitles();
    // Which groups a request is listed in (a closed one with unread messages is in two).
    static std::array<bool, groupCount> groupsOf(const HumanRequest &request);

    bool showsEmpty() const;
    // The card keys of a group ("h/<id>"), in order; empty for a hidden group.
    QStringList keys(int group) const;
    KeyedList *group(int group) const { return m_groups[group]; }
    HumanStatsLine *statsLine() const { return m_stats; }
    QPushButton *createButton() const { return m_create; }

protected:
    void refresh() override;

private:
    QWidget *m_empty;
    QWidget *m_list;
    QPushButton *m_create;
    HumanStatsLine *m_stats;
    std::array<QWidget *, groupCount> m_headers{};
    std::array<KeyedList *, groupCount> m_groups{};
    // Cards built so far: a long list grows by a step per turn of the event loop.
    static constexpr int step = 40;
    int m_shown = step;
    bool m_stepQueued = false;
};

} // namespace vek
