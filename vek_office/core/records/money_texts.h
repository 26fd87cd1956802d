#pragma once

// What the money, payments and statistics screens say about figures, dates and payment
// requests. Plain functions, so the pages, the payment card and the tests read the same.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/partner_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vek {

// Whole tenge: rounded half away from zero, groups of three split by U+00A0, U+2212 in
// front of a negative value, then U+00A0 and "₸". None reads 0 ₸. Values beyond ±1e15
// are clamped there.
QString tenge(std::optional<double> value);
// A JSON figure as tenge: a number, or a text holding a number; anything else is none.
std::optional<double> figureOf(const Json *value);
// "≈ 208 $": value (none counts as 0) over tenge per dollar, rounded half away from zero,
// a negative one with "-". None when usd is not above 0.
std::optional<QString> dollars(std::optional<double> value, double usd);

// "Март 2025" for "2025-03"; a key that is no year and month 1 to 12 is shown as it is.
QString monthLabel(const QString &key);
// "03.2025" for "2025-03"; a key that is no year and month 1 to 12 is shown as it is.
QString monthShort(const QString &key);
// "14.03.2025" for "2025-03-14": the parts split at "-" in reverse order, joined by ".".
QString throughDay(const QString &day);
// Local "15.03" of a millisecond time stamp.
QString shortDay(qint64 stampMs);
// Local "15.03 09:05" of a millisecond time stamp.
QString shortWhen(qint64 stampMs);

// Who pays in a journal row; staffName gives a staff member's name or none.
using StaffNameOf = std::function<std::optional<QString>(const QString &)>;
QString payerText(const PayRequest &request, const StaffNameOf &staffName);
// The journal's status text for a request and its payer.
QString payStatusText(const PayRequest &request, const QString &payer);
// The journal row's second line (without the note's line break when there is no note).
QString journalLine(const PayRequest &request, const QString &payer, const QString &day);
// The signature of a payment list: each id and status, every part ended by a separator.
QString paySignature(const QList<PayRequest> &requests);

// A limit as the settings dialog shows it: empty for none or no number, a whole number
// without decimals, any other with exactly two (12.5 reads 12.50).
QString limitText(const Json *value);
// A typed limit, checked: empty stays empty (no limit); digits with at most two decimals
// after a point or a comma are given with a point; anything else is none (refused).
std::optional<QString> limitParsed(const QString &typed);
// A typed payment amount, checked: digits (blanks between groups allowed) with at most
// two decimals after a point or a comma, above zero and with at most ten digits before
// them. The amount given with a point and no blanks ("1500.5"), or why it is refused.
struct TypedAmount {
    QString amount; // empty when refused
    QString error;  // for the owner, empty when taken
};
TypedAmount amountParsed(const QString &typed);

// The three currencies of payments in their order: key and symbol.
struct Currency {
    const char *key;
    QString symbol;
};
QList<Currency> currencies();

// An address the owner may be sent to for a payment: http or https with a host.
bool payableUrl(const QUrl &url);

} // namespace vek
