#include "main_window.h"

#include "vek_office/main.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

namespace {

// Without a display Qt would abort with a cryptic message; say what to do instead.
bool haveDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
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
    vekmora::MainWindow window;
    vek::startApp(window, options);
    window.show();
    return app.exec();
}
