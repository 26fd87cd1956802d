#include "vek_office/screens/inbox/keyed_list.h"

#include <QBoxLayout>
#include <QSet>

namespace vek {

KeyedList::KeyedList(int spacing, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
}

void KeyedList::setEntries(const QList<Entry> &entries)
{
    QStringList order;
    order.reserve(entries.size());
    QSet<QString> seen;
    for (const Entry &entry : entries) {
        if (seen.contains(entry.key))
            continue; // one card per identity
        seen.insert(entry.key);
        order.append(entry.key);
        QPointer<QWidget> &card = m_cards[entry.key];
        if (card) {
            if (entry.update)
                entry.update(card);
        } else {
            card = entry.make();
            ++m_made;
        }
    }
    // Cards whose item is gone leave now; deleted later, never inside their own handler.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (seen.contains(it.key())) {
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
    if (order == m_order)
        return;
    // The order changed: lay the column out again in the new order.
    for (const QString &key : std::as_const(order))
        m_column->removeWidget(m_cards.value(key));
    for (const QString &key : std::as_const(order)) {
        m_column->addWidget(m_cards.value(key));
    }
    m_order = order;
}

QWidget *KeyedList::card(const QString &key) const
{
    return m_cards.value(key);
}

} // namespace vek
