#pragma once

// The menu channel "vek/menubar": the one line between the app's code and the program
// that owns the status item (on this desktop, a tray icon). The app's side sends
// "setMenu" and "show"; the program's side sends "select", "toggle" and "visible".
//
// Both ends live in one process. A call is never delivered inside the caller's own stack:
// it is queued and reaches the other end from the event loop, as it would from another
// process. Each call is answered, success or not implemented, and the answer is queued
// back to a sender that asked for it; a call to an end that has no handler is answered
// not implemented.

#include "vek_office/core/base/json_read.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vek {

class MenuChannel final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *name = "vek/menubar";

    enum class Answer { success, notImplemented };
    // Handles one call: a method name and its argument (null when it has none).
    using Handler = std::function<Answer(const QString &method, const Json &argument)>;
    // Takes the answer of a call.
    using Reply = std::function<void(Answer)>;

    // The process's one channel.
    static MenuChannel &get();

    // The app's end: calls coming from the program.
    void setAppHandler(Handler handler) { m_app = std::move(handler); }
    // The program's end: calls coming from the app. A test installs its fake end here.
    void setShellHandler(Handler handler) { m_shell = std::move(handler); }
    bool hasShell() const { return bool(m_shell); }

    // Queues a call to the program's end; onAnswer, when given, gets its answer later.
    void toShell(const QString &method, Json argument = nullptr, Reply onAnswer = {});
    // Queues a call to the app's end.
    void toApp(const QString &method, Json argument = nullptr, Reply onAnswer = {});

private:
    using QObject::QObject;
    void deliver(Handler MenuChannel::*end, const QString &method, Json argument, Reply onAnswer);

    Handler m_app;
    Handler m_shell;
};

} // namespace vek
