#pragma once

// A small real disk for tests of what a full or read-only disk does: a size-limited
// tmpfs mounted over a folder for the life of the object (what the folder held shows
// again afterwards). Mounting needs the right to (root, or a user and mount namespace of
// its own); where it is missing, mounted() is false and whyNot() says why, for QSKIP.

#include <QString>

namespace vektest {

class SmallDisk {
public:
    // The folder must exist.
    SmallDisk(const QString &folder, int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    // Fills the disk with a file of its own until no more than `pages` pages of 4 KiB are
    // left; false when it could not.
    bool fill(int pages = 0);
    // Makes the whole disk read-only; false when it could not.
    bool makeReadOnly();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace vektest
