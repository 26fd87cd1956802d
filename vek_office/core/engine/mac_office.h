#pragma once

// The local office engine on this computer, as far as the app reads it: the engine's home
// folder and the access token in its config.json, which the engine side writes and the
// app never does.

#include <QString>

namespace vek {

class MacOffice {
public:
    // The engine's home: the app's data folder ("" when the desktop gives none).
    static QString home();
    // The token in "<home>/config.json" when that file's port (4777 when missing) equals
    // port; "" otherwise, and on a missing or broken file. A port written as text never
    // equals a number.
    static QString localToken(int port);
};

} // namespace vek
