#include "vek_office/core/platform/wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vek {

namespace {

// The freedesktop screen-saver inhibition over the session bus. Without a session bus or
// the service it does nothing; calls are asynchronous so the UI never waits on the bus.
class ScreenSaverLock final : public WakeLock {
public:
    void hold(bool on) override
    {
        m_wanted = on;
        if (on && !m_cookie && !m_asking)
            inhibit();
        else if (!on && m_cookie)
            release();
    }

private:
    static QDBusMessage call(const QString &method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), method);
    }

    void inhibit()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        m_asking = true;
        QDBusMessage message = call(QStringLiteral("Inhibit"));
        message << QCoreApplication::applicationName() << QStringLiteral("Диктовка");
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            m_asking = false;
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError())
                return;
            m_cookie = reply.value();
            if (!m_wanted)
                release();
        });
    }

    void release()
    {
        QDBusMessage message = call(QStringLiteral("UnInhibit"));
        message << m_cookie;
        QDBusConnection::sessionBus().asyncCall(message);
        m_cookie = 0;
    }

    uint m_cookie = 0;
    bool m_asking = false;
    bool m_wanted = false;
};

WakeLock *g_installedWakeLock = nullptr;

} // namespace

WakeLock *WakeLock::get()
{
    if (g_installedWakeLock)
        return g_installedWakeLock;
    static ScreenSaverLock screenSaver;
    return &screenSaver;
}

void WakeLock::install(WakeLock *lock)
{
    g_installedWakeLock = lock;
}

} // namespace vek
