#pragma once

// The picture of one catalogue entry (a desk, a chair or a decoration) drawn with the
// scene's own vector shapes, exactly as the office draws the thing where no painted
// picture of it ships: the furnishing sheet's card shows it in place of a missing picture.

#include "vek_office/gui/palette.h"
#include "vek_office/office/furniture.h"

#include <QImage>
#include <QSizeF>

namespace vek {

// The entry seen from the office's usual angle, centred and fitted into size (logical
// pixels), on a transparent picture of that size at ratio. Rugs and floors give a null
// picture: they have pictures of their own.
QImage furnVectorPicture(const Furn::FurnItem &item, QSizeF size, qreal ratio, const VekColors &colors);

} // namespace vek
