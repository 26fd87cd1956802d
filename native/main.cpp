#include "main_window.h"
#include "menu_tray.h"

#include "vek_office/links.h"
#include "vek_office/main.h"
#include "vek_office/platform/single_instance.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// Without a display Qt would abort with a cryptic message; say what to do instead.
bool haveDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// "--screenshot=PATH[,MS]": a developer option that saves the window as a picture after
// MS milliseconds (default 2000) and quits; the start-up test and look reviews use it.
void scheduleScreenshot(QWidget &window, const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        if (!arg.startsWith(QLatin1String("--screenshot=")))
            continue;
        const QStringList parts = arg.mid(13).split(QLatin1Char(','));
        const QString path = parts.value(0);
        const int delayMs = parts.size() > 1 ? parts[1].toInt() : 2000;
        QTimer::singleShot(delayMs, &window, [&window, path] {
            const bool saved = window.grab().save(path);
            QCoreApplication::exit(saved ? 0 : 3);
        });
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (!haveDisplay()) {
        std::fputs("vekmora: нет дисплея (не заданы DISPLAY и WAYLAND_DISPLAY).\n"
                   "Запусти под виртуальным дисплеем, например:\n"
                   "  xvfb-run -a build/release/native/vekmora --sample\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vekmora"));
    QApplication::setOrganizationName(QStringLiteral("Vekmora"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const vek::LaunchOptions options = vek::parseLaunchOptions(app.arguments().mid(1));

    // One Vekmora per user: a later start hands its link to the running one. The
    // developer screenshot runs stand alone, so a test never talks to the owner's app.
    const bool standalone = app.arguments().filter(QStringLiteral("--screenshot=")).size() > 0;
    vek::SingleInstance instance;
    if (!standalone) {
        if (instance.handOver(options.link))
            return 0;
        instance.listen();
    }

    vekmora::MainWindow window;
    vek::startApp(window, options);
    vekmora::MenuTray tray(window);
    QObject::connect(&instance, &vek::SingleInstance::activated, &tray, &vekmora::MenuTray::showWindow);
    QObject::connect(&instance, &vek::SingleInstance::linkReceived, &app,
                     [](const QUrl &link) { vek::IncomingLinks::get().deliver(link); });
    window.show();
    scheduleScreenshot(window, app.arguments());
    return app.exec();
}
