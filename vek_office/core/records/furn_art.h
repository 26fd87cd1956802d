#pragma once

// Wall-art pins of an office style: which pictures hang where on the back walls.
// The catalogue and its pictures (Furn::load and the rest) belong to the scene; these
// two readers live apart so that the store can use them without Qt Gui.

#include "vek_office/core/base/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace Furn {

struct ArtPin {
    std::optional<double> at; // position along the wall, or none for the default place
    std::optional<bool> back; // true: back wall, false: left wall, none: not given
    QString id;

    friend bool operator==(const ArtPin &, const ArtPin &) = default;
};

// The style's "art" list in order: a map with a text "id" gives a pin, a bare text gives
// a pin with only its id, anything else is skipped.
QList<ArtPin> artPins(const vek::Json &style);
// The bare id when at or back is none, else {"id", "w": "b"/"l", "at" rounded to 0.01}.
vek::Json artJson(const ArtPin &pin);

} // namespace Furn
