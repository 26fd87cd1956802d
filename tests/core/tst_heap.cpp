// Memory freed after a large document was read (here on a thread of its own, as the engine
// client's worker decodes one) goes back to the system: the process's resident size falls.

#include "test_registry.h"

#include "vek_office/core/platform/heap.h"

#include <QFile>
#include <QTest>

#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The resident size of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TestHeap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freedMemoryGoesBack()
    {
        constexpr qint64 mb = 1024 * 1024;
        // 48 MB in small blocks, all written; then all freed but the last, which keeps the
        // allocator from giving back the end of its heap by itself.
        char *last = nullptr;
        std::thread reader([&] {
            std::vector<char *> blocks;
            for (qint64 made = 0; made < 48 * mb; made += 4000) {
                blocks.push_back(new char[4000]);
                std::fill_n(blocks.back(), 4000, char(made));
            }
            last = blocks.back();
            blocks.pop_back();
            for (char *block : blocks)
                delete[] block;
        });
        reader.join();
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        vek::returnFreeMemory();
        const qint64 after = residentBytes();
        delete[] last;
        QVERIFY2(before - after >= 24 * mb,
                 qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(before / mb).arg(after / mb)));
    }
};

VEK_TEST(TestHeap)
#include "tst_heap.moc"
