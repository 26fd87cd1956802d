#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vek {

// Downloaded picture bytes kept on disk by key (icons, avatars), in "img-cache" in the
// application-support folder, one file per key named by the key's SHA-1 digest.
// Nothing here fails to its caller.
class ImgCache {
public:
    // The bytes under key; none when absent or unreadable.
    static std::optional<QByteArray> read(const QString &key);
    // Replaces the bytes under key; failures are ignored.
    static void write(const QString &key, const QByteArray &bytes);
    // Drops the entry, for a caller whose picture would not decode.
    static void remove(const QString &key);
};

} // namespace vek
