#include "vek_office/shell/menu_channel.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vek {

MenuChannel &MenuChannel::get()
{
    static MenuChannel *channel = new MenuChannel(QCoreApplication::instance());
    return *channel;
}

void MenuChannel::toShell(const QString &method, Json argument, Reply onAnswer)
{
    deliver(&MenuChannel::m_shell, method, std::move(argument), std::move(onAnswer));
}

void MenuChannel::toApp(const QString &method, Json argument, Reply onAnswer)
{
    deliver(&MenuChannel::m_app, method, std::move(argument), std::move(onAnswer));
}

void MenuChannel::deliver(Handler MenuChannel::*end, const QString &method, Json argument, Reply onAnswer)
{
    // The handler is looked up when the call arrives, so an end installed or replaced
    // meanwhile gets it, and a missing end answers that nothing took the call.
    QMetaObject::invokeMethod(
        this,
        [this, end, method, argument = std::move(argument), onAnswer = std::move(onAnswer)] {
            // A copy: the handler may replace itself while it runs.
            const Handler handler = this->*end;
            const Answer answer = handler ? handler(method, argument) : Answer::notImplemented;
            if (onAnswer)
                QMetaObject::invokeMethod(this, [onAnswer, answer] { onAnswer(answer); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace vek
