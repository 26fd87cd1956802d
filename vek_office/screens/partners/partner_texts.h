#pragma once

// The texts of the partner screens, as plain functions: the invitation code as typed and
// as shown, the code found in a copied invitation, the invitation message, the layout
// explanation, the rows' second lines, the route words and the ask statuses.

#include "vek_office/core/records/partner_models.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace vek {

// The code field's text after an edit: the six characters after "/p/" or "c=" when the
// text holds a link, upper-cased, only A–Z and 0–9, at most six characters.
QString codeFormatter(const QString &text);
// The code in a copied text: six ASCII letters or digits after "/p/", "partner?c=" or
// "код " (lower case), upper-cased; none when there is no such code.
std::optional<QString> clipboardCode(const QString &text);
// A six-character code as "ABC 123"; any other length unchanged.
QString shownCode(const QString &code);
// The message that invites a partner.
QString inviteMessage(const QString &code, const QString &link);

// The explanation under the layout choice.
QString layoutExplanation(const QString &value, std::optional<QSizeF> ownSize, std::optional<QSizeF> partnerSize,
                          std::optional<QString> partnerName);

// "1 сотрудник", "3 сотрудника", "5 сотрудников".
QString staffCount(qsizetype n);
// The second line of a partner office's row on the partners page.
QString partnerSubtitle(const PartnerOffice &partner);
// The second line of one of the partner's staff on the partner office page.
QString partnerStaffSubtitle(const PartnerOffice &partner, const PartnerStaff &staff);
// How an ask of the partner reaches this office: "сразу ему", "через директора", "через ресепшен".
QString routeWords(const QString &route);
// An ask's status in words; an unknown status as it is.
QString askStatusText(const QString &status);

} // namespace vek
