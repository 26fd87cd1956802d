#pragma once

// A developer option for measuring the idle app: with "--count-frames", the signal SIGUSR1
// makes the program print the office scene's frames so far on its standard output, one line
// "frames <painted> <painted only where things move>". Until a signal comes it costs nothing:
// the handler writes a byte to a pipe that the event loop reads.

#include "vek_office/screens/office/office_view.h"

#include <QSocketNotifier>
#include <QStringList>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace vekmora {

class FrameCount final {
public:
    static void watch(QWidget &window, const QStringList &arguments)
    {
        int ends[2];
        if (!arguments.contains(QStringLiteral("--count-frames")) || ::pipe(ends) != 0)
            return;
        signalEnd = ends[1];
        auto *notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, end = ends[0]] {
            char byte = 0;
            if (::read(end, &byte, 1) != 1)
                return;
            const auto *view = window.findChild<vek::OfficeView *>();
            std::printf("frames %d %d\n", view ? view->frames() : -1, view ? view->partialFrames() : -1);
            std::fflush(stdout);
        });
        struct sigaction action {};
        action.sa_handler = [](int) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(signalEnd, &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &action, nullptr);
    }

private:
    static inline int signalEnd = -1;
};

} // namespace vekmora
