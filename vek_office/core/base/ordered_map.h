#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace vek {

// A map from text keys that keeps the order in which keys were first inserted, as the
// engine's documents do (departments are laid out, closed bubbles written back, in that
// order). Lookups are hashed; removal is linear, which suits the store's small maps.
template <typename T>
class OrderedMap {
public:
    using Entry = std::pair<QString, T>;

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &key) const { return m_index.contains(key); }

    const T *find(const QString &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries.at(*it).second;
    }
    T *find(const QString &key)
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }
    // The value, or a default one when the key is absent.
    T value(const QString &key, const T &missing = T()) const
    {
        const T *v = find(key);
        return v ? *v : missing;
    }
    // The value under key, inserted with its default at the end when absent.
    T &operator[](const QString &key)
    {
        if (T *v = find(key))
            return *v;
        m_index.insert(key, m_entries.size());
        m_entries.append({key, T()});
        return m_entries.last().second;
    }
    // Replaces the value in place, or appends it.
    void insert(const QString &key, T value) { (*this)[key] = std::move(value); }

    bool remove(const QString &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return false;
        m_entries.removeAt(*it);
        reindex();
        return true;
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    QList<QString> keys() const
    {
        QList<QString> out;
        out.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            out.append(e.first);
        return out;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b) { return a.m_entries == b.m_entries; }

private:
    void reindex()
    {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries.at(i).first, i);
    }

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace vek
