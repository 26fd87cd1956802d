#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;
class QWidget;

namespace vek {

class VekStore;

// What the program was started with.
struct LaunchOptions {
    bool sample = false; // open the built-in sample office instead of a real one
    QString link;        // a vekmora: link handed over at start
};

// Reads the program's arguments (without the program name): --sample, and a vekmora: link.
LaunchOptions parseLaunchOptions(const QStringList &arguments);

// Lays out a tree not shown yet for its size, every widget that will show with it: a
// hidden widget hears of its size only when it shows, so the layouts inside it would run
// at show, after what was built for the size it had before (the root screen builds the
// docked chat for its width).
void layOutHidden(QWidget &widget);

// The app's entry point: the program makes the application object and the main window and
// hands the window over; the app fills it and starts in its fixed order. The store it
// makes lives until the application object ends.
VekStore &startApp(QMainWindow &window, const LaunchOptions &options);

} // namespace vek
