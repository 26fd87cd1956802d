#pragma once

// The system browser: opens an address in an outside application. Screens go through
// Browser::get() so that tests can install their own and see what would be opened.

#include <QUrl>

namespace vek {

class Browser {
public:
    virtual ~Browser() = default;
    // True when the address was handed to an application.
    virtual bool open(const QUrl &url) = 0;

    // The process-wide browser: the desktop's unless a test installed another.
    static Browser *get();
    // Installs a browser (nullptr returns to the desktop's). The caller keeps ownership.
    static void install(Browser *browser);
};

} // namespace vek
