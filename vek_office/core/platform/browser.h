#pragma once

#include <QUrl>

namespace vek {

// Opens an address in the system's web browser (Google sign-in's consent page). The app
// installs the desktop one at start; tests install one that follows the redirect itself.
class Browser {
public:
    virtual ~Browser() = default;
    // False when no browser could be started.
    virtual bool open(const QUrl &url) = 0;

    // The installed browser, or null when none is (a build without a desktop).
    static Browser *get();
    static void install(Browser *browser);
};

} // namespace vek
