#pragma once

// The furnishing sheet's catalogue tabs: a row of cards made from the sheet's state for
// each tab that picks from the catalogue or from the office's own lists.

#include "vek_office/screens/office/furnish_sheet.h"

namespace vek {

// The office tab of the wall pictures: choosing it puts the office in picture mode.
inline const QString kOfficeArt = QStringLiteral("Картины");

// The catalogue tab of a name, or nullptr for a tab without one.
FurnishTab *makeCatalogueTab(FurnishSheet &sheet, const QString &name);

} // namespace vek
