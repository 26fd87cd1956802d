#include "vek_office/screens/page_kit/keyed_list.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace vek {

namespace {

// Cards made at once when a scrolled list opens or grows; more follow from the event loop
// until half a screen below the visible part is filled.
constexpr int cardsPerStep = 8;

} // namespace

KeyedList::KeyedList(int spacing, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
}

void KeyedList::followScroller(QScrollArea *scroller)
{
    m_scroller = scroller;
    m_limit = cardsPerStep;
    connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, &KeyedList::growIfNeeded);
    scroller->viewport()->installEventFilter(this);
    realise();
}

void KeyedList::setEntries(const QList<Entry> &entries)
{
    m_entries.clear();
    m_entries.reserve(entries.size());
    m_order.clear();
    QSet<QString> seen;
    for (const Entry &entry : entries) {
        if (seen.contains(entry.key))
            continue; // one card per identity
        seen.insert(entry.key);
        m_entries.append(entry);
        m_order.append(entry.key);
    }
    realise();
}

void KeyedList::realise()
{
    // The first entries get their cards; with a scroller only down to the limit, but always
    // down to the last entry that has a card already, so no made card sits after a gap
    // (and no typed text is lost when new items push a card down).
    qsizetype count = m_entries.size();
    if (m_scroller) {
        count = qMin<qsizetype>(count, m_limit);
        for (qsizetype i = count; i < m_entries.size(); ++i)
            if (m_cards.value(m_entries.at(i).key))
                count = i + 1;
    }
    QStringList shown = m_order.mid(0, count);
    for (qsizetype i = 0; i < count; ++i) {
        const Entry &entry = m_entries.at(i);
        QPointer<QWidget> &card = m_cards[entry.key];
        if (card) {
            if (entry.update)
                entry.update(card);
        } else {
            card = entry.make(this);
            ++m_made;
        }
    }
    // Cards whose item is gone leave now; deleted later, never inside their own handler.
    const QSet<QString> keep(shown.cbegin(), shown.cend());
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        if (QWidget *gone = it.value()) {
            m_column->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        it = m_cards.erase(it);
    }
    if (shown != m_shown) {
        // The order or the made part changed: lay the column out again in order.
        for (const QString &key : std::as_const(shown))
            m_column->removeWidget(m_cards.value(key));
        for (const QString &key : std::as_const(shown))
            m_column->addWidget(m_cards.value(key));
        m_shown = shown;
    }
    growIfNeeded();
}

void KeyedList::growIfNeeded()
{
    // A hidden column is not laid out, so its height says nothing yet: it grows once shown.
    if (!m_scroller || m_growQueued || !isVisible() || m_shown.size() >= m_order.size())
        return;
    // Grow while the bottom of the made cards is less than half a screen below the visible
    // part: scrolling on asks for more before the owner reaches the end.
    QWidget *content = m_scroller->widget();
    const int screen = m_scroller->viewport()->height();
    const int bottom = content && content->isAncestorOf(this) ? mapTo(content, QPoint(0, height())).y() : height();
    if (bottom - m_scroller->verticalScrollBar()->value() > screen + screen / 2)
        return;
    m_growQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_growQueued = false;
            m_limit = int(m_shown.size()) + cardsPerStep;
            realise();
        },
        Qt::QueuedConnection);
}

void KeyedList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    growIfNeeded();
}

void KeyedList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    growIfNeeded();
}

bool KeyedList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroller && watched == m_scroller->viewport() && event->type() == QEvent::Resize)
        growIfNeeded();
    return QWidget::eventFilter(watched, event);
}

QWidget *KeyedList::card(const QString &key) const
{
    return m_cards.value(key);
}

} // namespace vek
