#pragma once

#include "vek_office/core/base/json_read.h"

namespace vek {

// How deeply arrays and objects may nest in a document read by parseJson. Engine
// documents nest a handful of levels; the limit keeps a hostile one from exhausting the
// stack.
inline constexpr int kJsonMaxDepth = 512;

// Reads one JSON text into an ordered document, several times faster than the general
// reader (the engine's state document and its events are read on the UI thread). It
// reads exactly what nlohmann's parser reads, into the same values: keys in the order
// written (a repeated key keeps its first place and its last value), integers that fit
// 64 bits as integers and other numbers as doubles, strings as strict UTF-8, a leading
// byte-order mark skipped. Anything else, nesting beyond maxDepth included, gives a
// discarded value (is_discarded()).
Json parseJson(const char *begin, const char *end, int maxDepth = kJsonMaxDepth);

} // namespace vek
