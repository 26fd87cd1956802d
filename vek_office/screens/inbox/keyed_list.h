#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace vek {

// A column of cards kept by identity. Each refresh hands over the whole list in order; a
// card whose key is still there is kept and brought up to date in place (its typed text,
// focus and busy state stay), a new key gets a new card, and a card whose key is gone is
// deleted. Keys name the kind of item and its id ("p/17", "pay/7"), so two kinds never
// share a key.
class KeyedList final : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        std::function<QWidget *()> make;
        std::function<void(QWidget *)> update; // may be empty: the card follows by itself
    };

    explicit KeyedList(int spacing = 10, QWidget *parent = nullptr);

    void setEntries(const QList<Entry> &entries);
    // The card under a key, or nullptr.
    QWidget *card(const QString &key) const;
    QStringList keys() const { return m_order; }
    int size() const { return int(m_order.size()); }
    // Cards made so far (tests and benchmarks check that a refresh makes no new ones).
    quint64 made() const { return m_made; }

private:
    QVBoxLayout *m_column;
    QStringList m_order;
    QHash<QString, QPointer<QWidget>> m_cards;
    quint64 m_made = 0;
};

// The key of an item: its kind and its id, apart.
inline QString itemKey(const QString &kind, const QString &id)
{
    return kind + QLatin1Char('/') + id;
}

} // namespace vek
