#include "vek_office/core/base/whole_file.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace vek {

namespace {

std::function<DiskFault(const QString &)> &diskFault()
{
    static std::function<DiskFault(const QString &)> fault;
    return fault;
}

} // namespace

void setDiskFault(std::function<DiskFault(const QString &fileName)> fault)
{
    diskFault() = std::move(fault);
}

bool writeWhole(const QString &fileName, const QByteArray &bytes, Durability durability)
{
    const DiskFault fault = diskFault() ? diskFault()(fileName) : DiskFault::none;
    if (fault == DiskFault::readOnly || fault == DiskFault::folderGone)
        return false;
    // Made 0600 and removed again unless it takes the file's place.
    QTemporaryFile part(fileName + QStringLiteral(".XXXXXX"));
    if (!part.open())
        return false;
    const QByteArray written = fault == DiskFault::full ? bytes.left(bytes.size() / 2) : bytes;
    // Every byte must be out of Qt's buffer: a flush that fails is the disk saying no.
    const bool whole = part.write(written) == written.size() && part.flush();
    if (!whole || fault == DiskFault::full)
        return false;
    if (durability == Durability::kept && ::fsync(part.handle()) != 0)
        return false;
    // Asking its name gives the part a name beside the file (Qt may make it nameless).
    const QString partName = part.fileName();
    if (fault == DiskFault::stopBeforeReplace) {
        part.setAutoRemove(false); // what a crash right here leaves behind
        return false;
    }
    // rename() replaces the old file in one step: a reader sees the old file or the new.
    if (std::rename(QFile::encodeName(partName).constData(), QFile::encodeName(fileName).constData()) != 0)
        return false;
    part.setAutoRemove(false); // its name is the file's now
    return true;
}

} // namespace vek
