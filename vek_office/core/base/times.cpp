#include "vek_office/core/base/times.h"

#include "vek_office/core/base/clock.h"

#include <QDateTime>

namespace vek {

QString ago(qint64 stampMs, qint64 nowMs)
{
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    const qint64 d = nowMs - stampMs;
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

QString clock(qint64 stampMs)
{
    return QDateTime::fromMSecsSinceEpoch(stampMs).toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace vek
