#pragma once

// The screens' keyed list, shared by every area: KeyedList, a column of cards kept by key
// and made as the owner scrolls to them, and itemKey, the key of an item.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vek {

// A column of cards kept by identity. Each refresh hands over the whole list in order; a
// card whose key is still there is kept and brought up to date in place (its typed text,
// focus and busy state stay), a new key gets a new card, and a card whose key is gone is
// deleted. Keys name the kind of item and its id ("p/17", "pay/7"), so two kinds never
// share a key.
//
// Inside a scroll area the column makes cards only down to half a screen below what the area
// shows, and the rest as the owner scrolls towards them: a long list opens without
// waiting for hundreds of cards nobody sees yet.
class KeyedList final : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        // Makes the card as a child of parent: a card made inside its column is styled
        // once, where one moved into it afterwards is styled again, child by child.
        std::function<QWidget *(QWidget *parent)> make;
        std::function<void(QWidget *)> update; // may be empty: the card follows by itself
    };

    explicit KeyedList(int spacing = 10, QWidget *parent = nullptr);

    // Makes cards as the area scrolls (see above). Without it every entry gets its card.
    void followScroller(QScrollArea *scroller);

    void setEntries(const QList<Entry> &entries);
    // The card under a key, or nullptr (also while its card waits to be scrolled to).
    QWidget *card(const QString &key) const;
    // Every key in order, made or waiting.
    QStringList keys() const { return m_order; }
    int size() const { return int(m_order.size()); }
    // How many of the first entries have their card.
    int shown() const { return int(m_shown.size()); }
    // Cards made so far (tests and benchmarks check that a refresh makes no new ones).
    quint64 made() const { return m_made; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void realise();
    void growIfNeeded();

    QVBoxLayout *m_column;
    QList<Entry> m_entries;
    QStringList m_order;
    QStringList m_shown; // the keys laid out in the column, a prefix of m_order
    QHash<QString, QPointer<QWidget>> m_cards;
    QPointer<QScrollArea> m_scroller;
    int m_limit = 0;
    bool m_growQueued = false;
    quint64 m_made = 0;
};

// The key of an item: its kind and its id, apart.
inline QString itemKey(const QString &kind, const QString &id)
{
    return kind + QLatin1Char('/') + id;
}

} // namespace vek
