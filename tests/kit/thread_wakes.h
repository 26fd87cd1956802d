#pragma once

// What the threads of Qt's thread pool did, read from /proc (Linux): the raster engine
// hands large fills and scaled pictures to that pool, and a frame that wakes it pays more
// for the hand-over than the drawing costs. Take a reading before and after the frames;
// wakeupsSince() counts the context switches of pool threads in between, a thread that came
// up meanwhile with all of its own.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

namespace vektest {

class PoolThreads {
public:
    PoolThreads() { m_switches = read(); }

    qint64 wakeupsSince() const
    {
        qint64 sum = 0;
        const QHash<QString, qint64> now = read();
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            sum += it.value() - m_switches.value(it.key(), 0);
        return sum;
    }

private:
    // Context switches of each thread named as Qt names its pool's threads, by thread id.
    static QHash<QString, qint64> read()
    {
        QHash<QString, qint64> out;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(tasks.filePath(tid + QStringLiteral("/status")));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            bool pooled = false;
            qint64 switches = 0;
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("Name:"))
                    pooled = line.mid(5).trimmed() == "Thread (pooled)";
                else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                    switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
            if (pooled)
                out.insert(tid, switches);
        }
        return out;
    }

    QHash<QString, qint64> m_switches;
};

} // namespace vektest
