#pragma once

// Partner offices as the scene sees them: which stand beside the office, which shares its
// floor as another storey, how large the building is, and the office meta from which a
// read-only mirror store draws a partner that shares its departments.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/partner_models.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vek {

// Partners with state "on", a known size and a layout other than "floor", in list order.
QList<const PartnerOffice *> sidePartners(const QList<PartnerOffice> &partners);
// The first drawable partner with layout "floor", or nullptr.
const PartnerOffice *floorPartner(const QList<PartnerOffice> &partners);
// The drawable partner with that id, or nullptr (also when no id is given).
const PartnerOffice *viewedPartner(const QList<PartnerOffice> &partners, const std::optional<QString> &id);
// The building: the office, or with a floor partner the larger width and the larger depth.
QSizeF houseSize(QSizeF own, const PartnerOffice *floor);

// The version of a partner's shared block ("t" as a whole number, 0 when absent): a mirror
// is rebuilt only when it changes.
qint64 mirrorStamp(const PartnerOffice &partner);
// The office meta of a partner's mirror store, from its record and shared block.
Json mirrorMeta(const PartnerOffice &partner);

// A partner avatar's source name may go into an engine URL only when it is a plain name:
// lower-case Latin letters, digits, "_" and "-".
bool avatarSourceOk(const QString &source);

} // namespace vek
