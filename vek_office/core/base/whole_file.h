#pragma once

// Replacing a file whole. The new contents go to a temporary file beside it, which takes
// the file's name only once every byte of it is written; until then the old file stays
// as it was. (QSaveFile is no help here: Qt 6.4's commit() renames a temporary file whose
// last buffered bytes could not be written, so a full disk leaves a short file.)

#include <QByteArray>
#include <QString>

#include <functional>

namespace vek {

enum class Durability {
    cache, // lost in a power cut at worst: the contents need not reach the disk first
    kept,  // the owner's own data: the contents are on the disk before they replace the file
};

// Writes bytes as the whole new contents of fileName, whose folder must exist. True when
// the file now holds them. On failure (no room, a read-only disk, no folder) the file is
// left as it was and nothing is left beside it. The file is the owner's only (0600).
bool writeWhole(const QString &fileName, const QByteArray &bytes, Durability durability);

// Faults of a disk that a test cannot break for real, met by the writes that follow.
enum class DiskFault {
    none,
    full,              // the disk fills up halfway through the new contents
    readOnly,          // the folder takes no new file
    folderGone,        // the folder is not there
    stopBeforeReplace, // the new contents are written whole beside the file, then the
                       // write stops (as a crash would) before they take its place
};
// Each later write asks fault which fault it meets; an empty function puts the disk back.
void setDiskFault(std::function<DiskFault(const QString &fileName)> fault);

} // namespace vek
