#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;

namespace vek {

class VekStore;

// What the program was started with.
struct LaunchOptions {
    bool sample = false; // open the built-in sample office instead of a real one
    QString link;        // a vekmora: link handed over at start
};

// Reads the program's arguments (without the program name): --sample, and a vekmora: link.
LaunchOptions parseLaunchOptions(const QStringList &arguments);

// The app's entry point: the program makes the application object and the main window and
// hands the window over; the app fills it and starts in its fixed order. The store it
// makes lives until the application object ends.
VekStore &startApp(QMainWindow &window, const LaunchOptions &options);

} // namespace vek
