#pragma once

#include "vek_office/core/base/json_read.h"

namespace vek {

// How deeply arrays and objects may nest in a document read by parseJson. Engine
// documents nest a handful of levels; values are copied and written out recursively, so
// a deeper one (an event of 20,000 nested arrays is 40 KB) would exhaust the stack.
inline constexpr int kJsonMaxDepth = 64;

// Why parseJson refused a text.
enum class JsonFault { none, broken, tooDeep };

// What a refusal means, in words to follow a message about the document: empty for
// none, "вложенность глубже 64 уровней" for tooDeep.
QString jsonFaultText(JsonFault fault);

// Reads one JSON text into an ordered document, several times faster than the general
// reader (the engine's state document and its events are read on the UI thread). It
// reads exactly what nlohmann's parser reads, into the same values: keys in the order
// written (a repeated key keeps its first place and its last value), integers that fit
// 64 bits as integers and other numbers as doubles, strings as strict UTF-8, a leading
// byte-order mark skipped. Anything else, nesting beyond maxDepth included, gives a
// discarded value (is_discarded()), and fault, when given, says why.
Json parseJson(const char *begin, const char *end, int maxDepth = kJsonMaxDepth, JsonFault *fault = nullptr);

} // namespace vek
