#include "vek_office/shell/menu_channel.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vek {

MenuChannel &MenuChannel::get()
{
    static MenuChannel *channel = new MenuChannel(QCoreApplication::instance());
    return *channel;
}

void MenuChannel::toShell(const QString &method, Json argument)
{
    deliver(&MenuChannel::m_shell, method, std::move(argument));
}

void MenuChannel::toApp(const QString &method, Json argument)
{
    deliver(&MenuChannel::m_app, method, std::move(argument));
}

void MenuChannel::deliver(Handler MenuChannel::*end, const QString &method, Json argument)
{
    // The handler is looked up when the call arrives, so an end installed or replaced
    // meanwhile gets it, and a missing end drops it.
    QMetaObject::invokeMethod(
        this,
        [this, end, method, argument = std::move(argument)] {
            // A copy: the handler may replace itself while it runs.
            if (const Handler handler = this->*end)
                handler(method, argument);
        },
        Qt::QueuedConnection);
}

} // namespace vek
