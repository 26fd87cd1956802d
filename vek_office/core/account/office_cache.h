#pragma once

#include "vek_office/core/base/json_read.h"

#include <QString>

#include <optional>

namespace vek {

// JSON documents kept on disk between runs (the last office state, chat logs), so that an
// office shows at once before the engine answers. Files live in "office-cache" in the
// application-support folder. Nothing here fails to its caller.
class OfficeCache {
public:
    // The value under key; none when absent or unreadable. A file that does not decode as
    // JSON is removed, so the next write starts clean.
    static std::optional<Json> read(const QString &key);
    // Replaces the value under key; failures are ignored.
    static void write(const QString &key, const Json &value);
};

} // namespace vek
