#pragma once

// PictureCache: pictures by key within a byte budget. A picture put in when the budget is
// passed makes the least recently used ones go, but never those used since the last
// nextFrame() (the frame being painted needs them all): a frame that needs more than the
// budget keeps them until a later frame no longer does.
//
// Entry is any record with a QImage `image`; the cache keeps when each was last used.

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace vek {

template <typename Entry>
class PictureCache {
public:
    explicit PictureCache(qsizetype budget = 16 * 1024 * 1024) : m_budget(budget) {}

    // The entry of key, marked used; null when there is none.
    Entry *find(const QString &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        it->used = ++m_tick;
        return &it->entry;
    }
    // Puts entry in (replacing one of the same key), making room for it first. The
    // reference holds until the cache next changes.
    Entry &insert(const QString &key, Entry entry)
    {
        remove(key);
        const qsizetype size = entry.image.sizeInBytes();
        trim(size);
        m_bytes += size;
        return m_entries.insert(key, {std::move(entry), ++m_tick}).value().entry;
    }
    void remove(const QString &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        m_bytes -= it->entry.image.sizeInBytes();
        m_entries.erase(it);
    }
    // Drops the entries for which drop(key, entry) holds.
    template <typename Drop>
    void removeIf(Drop drop)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (drop(it.key(), it->entry)) {
                m_bytes -= it->entry.image.sizeInBytes();
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    void clear()
    {
        m_entries.clear();
        m_bytes = 0;
    }
    // What is used from now on belongs to a new frame.
    void nextFrame() { m_frame = m_tick + 1; }

    void setBudget(qsizetype bytes)
    {
        m_budget = std::max<qsizetype>(bytes, 0);
        trim();
    }
    qsizetype budget() const { return m_budget; }
    qsizetype bytes() const { return m_bytes; }
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString &key) const { return m_entries.contains(key); }
    QList<QString> keys() const { return m_entries.keys(); }

private:
    struct Kept {
        Entry entry;
        quint64 used = 0;
    };

    // Drops the least recently used entries (not of this frame) until room more bytes fit.
    void trim(qsizetype room = 0)
    {
        if (m_bytes + room <= m_budget)
            return;
        QList<std::pair<quint64, QString>> order;
        order.reserve(m_entries.size());
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            if (it->used < m_frame)
                order.append({it->used, it.key()});
        std::sort(order.begin(), order.end());
        for (const auto &[used, key] : std::as_const(order)) {
            if (m_bytes + room <= m_budget)
                break;
            remove(key);
        }
    }

    QHash<QString, Kept> m_entries;
    qsizetype m_bytes = 0;
    qsizetype m_budget;
    quint64 m_tick = 0;
    quint64 m_frame = 0;
};

// A cached picture with nothing else to it.
struct CachedPicture {
    QImage image;
};

} // namespace vek
