#pragma once

// The inbox: what waits for the owner and the state of the office's work, one filter at a
// time ("needs", "human", "work", "error", "done"), each a chip with its count. The filter
// is shared with the root screen. Every list keeps its cards by identity and brings them
// up to date in place, so a typed comment, its caret, busy flags and the scroll position
// survive the store's notifications.

#include "vek_office/core/records/models.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <array>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vek {

class EmptyState;
class StaffDirectory;
class TextNotifier;

class InboxTab final : public QWidget, public StoreView {
    Q_OBJECT
public:
    static constexpr int filterCount = 5;
    // The filter keys in chip order.
    static const std::array<QString, filterCount> &filterKeys();

    InboxTab(VekStore &store, TextNotifier &filter, QWidget *parent = nullptr);

    QString filter() const;
    // The counts on the chips, in chip order.
    std::array<int, filterCount> counts() const { return m_counts; }
    // The chip drawn as selected, or -1 (a filter that is none of the five).
    int selectedChip() const;
    QString chipText(int index) const;
    // The list that the filter shows ("done" for an unknown one).
    static QString listOf(const QString &filter);

    // The list on screen: its keys in order, a card by key, and whether it shows its
    // empty state (with that title).
    KeyedList *list() const;
    KeyedList *listFor(const QString &list) const;
    bool showsEmpty() const;
    QString emptyTitle() const;
    QScrollArea *scroller() const;

    // The staff members whose agent waits for the owner's yes, less those shown by a
    // pending setup request.
    QList<Staff> questionAgents() const;

    // "Закрыть все": closes the pending permissions one by one (skipping those already
    // being decided) and clears the question agents' waiting state; toasts the first error.
    QCoro::Task<> closeAll();
    // "Убрать все": clears every agent's error.
    void clearAll();

protected:
    void refresh() override;

private:
    struct Page {
        QString list;
        QScrollArea *scroll = nullptr;
        KeyedList *cards = nullptr;
        EmptyState *empty = nullptr;
        QString emptyTitle;
    };
    Page &page(const QString &list);
    const Page *pageOf(const QString &list) const;
    void refreshCounts();
    void refreshPage(Page &page);
    QList<KeyedList::Entry> needsEntries();
    QList<KeyedList::Entry> humanEntries();
    QList<KeyedList::Entry> workEntries();
    QList<KeyedList::Entry> errorEntries();
    QList<KeyedList::Entry> doneEntries();
    QWidget *bulkButton(const QString &text, std::function<void()> action, QWidget *parent);

    TextNotifier &m_filter;
    std::array<int, filterCount> m_counts{};
    std::array<QAbstractButton *, filterCount> m_chips{};
    QStackedWidget *m_pages;
    std::array<Page, filterCount> m_pageArr;
    bool m_closing = false;
};

} // namespace vek
