#include "small_disk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vektest {

namespace {

constexpr int kPage = 4096;
const char *const kFiller = "/.filler";

} // namespace

SmallDisk::SmallDisk(const QString &folder, int kib)
    : m_folder(folder)
{
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0) {
        m_mounted = true;
        return;
    }
    m_whyNot = QStringLiteral("no small tmpfs can be mounted here (%1): that needs root or a mount namespace")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // Detached: a file still open in it does not keep the disk from going.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill(int pages)
{
    if (!m_mounted)
        return false;
    const QByteArray path = QFile::encodeName(m_folder + QLatin1String(kFiller));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(kPage, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const bool full = errno == ENOSPC;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    // Room for exactly `pages` pages again (a partly written last block is let go too).
    const off_t kept = qMax<off_t>(0, (size / kPage - pages) * kPage);
    return full && ::truncate(path.constData(), kept) == 0;
}

bool SmallDisk::makeReadOnly()
{
    return m_mounted
           && ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace vektest
