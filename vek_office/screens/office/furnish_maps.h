#pragma once

// The furnishing maps as the sheet reads and writes them: the office style, a
// department's style and a staff member's furniture (the formats are described where the
// store keeps them, furnish_saving.h). A writer copies the whole map, changes one key and
// sends the copy, so keys it does not know, and the order of every key, travel back as
// they came. A reader never needs a key: each missing (or unreadable) key has a default.

#include "vek_office/core/base/json_read.h"
#include "vek_office/screens/page_kit/helpers.h"

#include <QString>

#include <optional>

namespace vek::furnish {

// A copy of map (anything but a JSON object counts as {}) with key set to value, or
// removed when value is none. Other keys keep their values and their places; a new key
// goes to the end.
Json withKey(const Json &map, const char *key, const std::optional<Json> &value);

// A key's text, or none when it is missing or not a text.
std::optional<QString> textOf(const Json &map, const char *key);
// A key's text, or fallback when it is missing or not a text.
QString textOr(const Json &map, const char *key, const QString &fallback);

// The office style's readers, each with its default.
QString wallOf(const Json &style);     // "plain"
QString windowsOf(const Json &style);  // "classic"
QString outsideOf(const Json &style);  // "city"
QString floorOf(const Json &style);    // "plain" (also a department's floor)
QString deskOf(const Json &deptStyle); // "basic"
QString chairOf(const Json &deptStyle); // "office"

// The ids of the pictures hung in the office (each once, in order).
QStringList hungArt(const Json &style);
// The "art" list after choosing a picture: every pin of that id goes when it hangs (the
// others written back as pins), else the bare id is added at the end.
Json toggledArt(const Json &style, const QString &artId);

} // namespace vek::furnish
