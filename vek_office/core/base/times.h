#pragma once

// The app's two time formats for millisecond time stamps (engine, feed and chat times).

#include <QString>

namespace vek {

// nowMs - thenMs, held at the ends of qint64 instead of overflowing: engine times are
// outside input, and "at": -9223372036854775808 is as valid a number as any.
qint64 msSince(qint64 thenMs, qint64 nowMs);

// Relative time in Russian: "только что" under a minute (and for a stamp in the future),
// then whole minutes, hours or days ago ("5 мин назад", "2 ч назад", "3 дн назад"). A stamp
// of 0 is a time nobody gave (a record read without it): nothing is said about it, "".
QString ago(qint64 stampMs, qint64 nowMs);
// The same against the process clock (vek::Clock).
QString ago(qint64 stampMs);

// text, then separator and the relative time of stampMs; text alone when the time is
// unknown ("просит оплату · 5 мин назад", or "просит оплату").
QString withAgo(const QString &text, qint64 stampMs, qint64 nowMs, QStringView separator = u" · ");
QString withAgo(const QString &text, qint64 stampMs, QStringView separator = u" · ");

// Local hours and minutes, two digits each: "09:05".
QString clock(qint64 stampMs);

} // namespace vek
