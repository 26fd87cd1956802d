#pragma once

// The app's logging categories, one per area. There is no log file. A failure that the
// app passes over on purpose (a refresh whose old data stays, a probe that finds nothing,
// a picture that shows as missing) is written as a debug line of its area, and debug
// lines of these categories are off unless asked for:
//     QT_LOGGING_RULES="vek.*.debug=true" vekmora
// so by default the program prints only its own few diagnostic lines.

#include <QLoggingCategory>

#include <exception>

namespace vek {

Q_DECLARE_LOGGING_CATEGORY(lcEngine)   // vek.engine: the engine client and the engine on this computer
Q_DECLARE_LOGGING_CATEGORY(lcAccount)  // vek.account: sign-in, the office link, voice input
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // vek.store: the live office
Q_DECLARE_LOGGING_CATEGORY(lcPictures) // vek.pictures: pictures fetched from the engine
Q_DECLARE_LOGGING_CATEGORY(lcScreens)  // vek.screens: the pages
Q_DECLARE_LOGGING_CATEGORY(lcShell)    // vek.shell: start-up, the status menu

// Writes "<what>: <the failure>" as a debug line of the category.
void logPassedOver(const QLoggingCategory &category, const char *what, const std::exception_ptr &failure);

} // namespace vek
