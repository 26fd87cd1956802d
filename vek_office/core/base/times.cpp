#include "vek_office/core/base/times.h"

#include "vek_office/core/base/clock.h"

#include <QDateTime>
#include <QtNumeric>

#include <limits>

namespace vek {

qint64 msSince(qint64 thenMs, qint64 nowMs)
{
    qint64 out = 0;
    if (qSubOverflow(nowMs, thenMs, &out))
        return thenMs < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

QString ago(qint64 stampMs, qint64 nowMs)
{
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (stampMs == 0)
        return {};
    const qint64 d = msSince(stampMs, nowMs);
    if (d < minute)
        return QStringLiteral("только что");
    if (d < hour)
        return QString::number(d / minute) + QStringLiteral(" мин назад");
    if (d < day)
        return QString::number(d / hour) + QStringLiteral(" ч назад");
    return QString::number(d / day) + QStringLiteral(" дн назад");
}

QString ago(qint64 stampMs)
{
    return ago(stampMs, Clock::get()->nowMs());
}

QString withAgo(const QString &text, qint64 stampMs, qint64 nowMs, QStringView separator)
{
    const QString when = ago(stampMs, nowMs);
    return when.isEmpty() ? text : text + separator.toString() + when;
}

QString withAgo(const QString &text, qint64 stampMs, QStringView separator)
{
    return withAgo(text, stampMs, Clock::get()->nowMs(), separator);
}

QString clock(qint64 stampMs)
{
    return QDateTime::fromMSecsSinceEpoch(stampMs).toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace vek
