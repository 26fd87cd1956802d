// The developer option --count-frames: SIGUSR1 makes the program print its office's frames
// on the standard output, read by scripts/measure-idle.

#include "test_registry.h"

#include "frame_count.h"

#include <QTest>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace vekmora;

class FrameCountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalAnswersWithTheFrames()
    {
        // A window without an office answers -1 for both counts.
        QWidget window;
        FrameCount::watch(window, {QStringLiteral("--count-frames")});
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        QByteArray out;
        const auto readAll = [&] {
            char chunk[64];
            for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;)
                out.append(chunk, n);
            return out.endsWith('\n');
        };
        std::raise(SIGUSR1);
        const bool answered = vektest::waitFor(readAll);
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        for (const int fd : {saved, ends[0], ends[1]})
            ::close(fd);
        QVERIFY(answered);
        QCOMPARE(out, QByteArray("frames -1 -1\n"));
    }
};

VEK_TEST(FrameCountTest)
#include "tst_frame_count.moc"
