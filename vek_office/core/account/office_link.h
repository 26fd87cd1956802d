#pragma once

#include "vek_office/core/base/json_read.h"

#include <QString>
#include <QStringList>
#include <qcorotask.h>

namespace vek {

// The office's connect code: its access token, its display name and the addresses at
// which its engine can be reached, in the engine's order.
struct OfficeCode {
    QString t;
    QString n;
    QStringList u;

    // {"t", "n", "u"} in this order.
    Json toJson() const;
    // The pairing link for the QR code: vekmora://connect?t=…&n=…&u=…&u=…, form-encoded;
    // an empty value is written as its key alone, an empty address list writes no "u".
    QString encode() const;

    friend bool operator==(const OfficeCode &, const OfficeCode &) = default;
};

// The record under the signed-in account in the cloud database that tells the account
// which office is its own. The address carries the account's ID token, so it is never
// logged or shown.
class OfficeLink {
public:
    // Writes the record; false without a signed-in account, on any status but 200, on a
    // failure or after 8 s. Nothing is retried.
    static QCoro::Task<bool> save(OfficeCode code);
    // Deletes the record; every failure is ignored.
    static QCoro::Task<> forget();

    static constexpr qint64 limitMs = 8'000;
};

} // namespace vek
