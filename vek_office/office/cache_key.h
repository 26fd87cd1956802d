#pragma once

// A cache key made of raw values: numbers go in as their bits and texts with their length,
// so building one formats no number, and two different lists of values never make the
// same key. It starts with a readable kind ("desk:", "rug:") for whoever lists the keys.

#include <QString>
#include <QStringView>

#include <concepts>

namespace vek {

class CacheKey {
public:
    explicit CacheKey(QStringView kind, qsizetype room = 96)
    {
        m_key.reserve(room);
        m_key.append(kind);
    }
    // Goes on from a key made earlier.
    explicit CacheKey(const QString &start) : m_key(start) {}

    CacheKey &operator<<(double value) { return raw(value); }
    template <std::integral T>
    CacheKey &operator<<(T value)
    {
        return raw(qint64(value));
    }
    CacheKey &operator<<(QStringView text)
    {
        raw(qint64(text.size()));
        m_key.append(text.data(), text.size());
        return *this;
    }

    const QString &text() const { return m_key; }

private:
    template <typename T>
    CacheKey &raw(T value)
    {
        static_assert(sizeof(T) % sizeof(QChar) == 0);
        m_key.append(reinterpret_cast<const QChar *>(&value), qsizetype(sizeof(T) / sizeof(QChar)));
        return *this;
    }

    QString m_key;
};

// A number as it goes into a key built as text: every digit, so two values never share one.
inline QString keyNumber(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace vek
