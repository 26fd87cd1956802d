#pragma once

#include <QString>

namespace vek {

// An opaque-or-not colour as 0xAARRGGBB. Records carry colours in this form so that
// they need no Qt Gui; painters turn them into QColor with QColor::fromRgba.
using Rgb = quint32;

// The palette's colour reading: "#" removed, three digits doubled, parsed as hex;
// only the low 24 bits count and the colour is always opaque; unreadable text is #888888.
Rgb hexRgb(QStringView text);

} // namespace vek
