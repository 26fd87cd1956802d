#include "main_window.h"
#include "program_style.h"
#include "first_frame.h"
#include "frame_count.h"
#include "menu_bar.h"

#include "vek_office/core/platform/links.h"
#include "vek_office/shell/main.h"
#include "vek_office/shell/platform/single_instance.h"
#include "vek_office/screens/office/office_view.h"
#include "vek_office/screens/root.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// Without a display Qt would abort with a cryptic message; say what to do instead.
bool haveDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

const char *rootScreenName(vek::Root::Screen screen)
{
    switch (screen) {
    case vek::Root::Screen::connect: return "connect";
    case vek::Root::Screen::loading: return "loading";
    case vek::Root::Screen::onboarding: return "onboarding";
    case vek::Root::Screen::tabs: return "tabs";
    }
    return "?";
}

// "--size=WxH": a developer option that gives the window that size at start, for looking
// at narrow and wide layouts. It sets the minimum too, so a narrow window stays narrow.
void applySize(QWidget &window, const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        if (!arg.startsWith(QLatin1String("--size=")))
            continue;
        const QStringList parts = arg.mid(7).split(QLatin1Char('x'));
        const int w = parts.value(0).toInt();
        const int h = parts.value(1).toInt();
        if (w > 0 && h > 0) {
            window.setMinimumSize(w, h);
            window.resize(w, h);
        }
    }
}

// Whether a part of a picture is drawn: it holds more than a handful of colours.
bool manyColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size() > 40;
}

// Whether the painted office shows in a screenshot.
bool officeDrawn(const QWidget &window, const QPixmap &shot)
{
    const auto *view = window.findChild<vek::OfficeView *>();
    if (!view || !view->isVisible())
        return false;
    const QRect area(view->mapTo(&window, QPoint(0, 0)) * shot.devicePixelRatio(), view->size() * shot.devicePixelRatio());
    return manyColours(shot.toImage().copy(area));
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
            const QPixmap shot = window.grab();
            const bool saved = shot.save(path);
            // What the root screen showed, for the start-up test to check.
            if (const auto *root = window.findChild<vek::Root *>(); root && saved)
                std::printf("vekmora: root screen %s\n", rootScreenName(root->screen()));
            if (saved && officeDrawn(window, shot))
                std::printf("vekmora: office scene drawn\n");
            QCoreApplication::exit(saved ? 0 : 3);
        });
    }
}

// "--help" and "--version": what the program takes, or its version, printed before any
// window is built. Returns the exit code when one of them was asked for.
std::optional<int> answerHelpOrVersion(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("показать эту справку"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("показать версию"));
    parser.addOption(help);
    parser.addOption(version);
    // Everything else is read where it is used; Qt's own options pass through.
    parser.parse(arguments);
    if (parser.isSet(version)) {
        std::printf("vekmora %s\n", VEKMORA_VERSION);
        return 0;
    }
    if (!parser.isSet(help))
        return std::nullopt;
    std::fputs("Использование: vekmora [параметры] [vekmora:ссылка]\n"
               "\n"
               "Vekmora показывает офис ИИ-сотрудников: подключается к сохранённому офису\n"
               "или открывает страницу подключения.\n"
               "\n"
               "Параметры:\n"
               "  --sample                   открыть пример офиса\n"
               "  vekmora:ссылка             открыть ссылку (в уже запущенной Vekmora, если она есть)\n"
               "  --size=ШxВ                 начать с окна этого размера (он же наименьший)\n"
               "  --screenshot=ПУТЬ[,МС]     сохранить окно картинкой через МС миллисекунд\n"
               "                             (по умолчанию 2000) и выйти\n"
               "  --quit-after-first-frame   выйти, как только показан первый кадр\n"
               "  --first-frame=ПУТЬ         с --quit-after-first-frame: сначала сохранить этот кадр\n"
               "  --count-frames             по сигналу SIGUSR1 печатать кадры сцены офиса\n"
               "  -h, --help                 показать эту справку\n"
               "  -v, --version              показать версию\n",
               stdout);
    return 0;
}

// What the first frame shown held, for the start-up test: the office and the docked chat
// where the window as laid out now has them (the office's picture alike but for what
// moves), and the chat drawn.
void judgeFirstFrame(QWidget &window, const QImage &shown)
{
    const QImage laidOut = window.grab().toImage();
    if (const auto *view = window.findChild<vek::OfficeView *>(); view && view->isVisible()) {
        const QRect area(view->mapTo(&window, QPoint(0, 0)), view->size());
        std::printf("vekmora: office in the first frame %.1f %% unlike the window laid out\n",
                    vekmora::FirstFrameQuit::differingShare(shown.copy(area), laidOut.copy(area)));
    }
    const auto *chat = window.findChild<QWidget *>(QStringLiteral("sideChat"));
    if (!chat || !chat->isVisible())
        return;
    const QRect area(chat->mapTo(&window, QPoint(0, 0)), chat->size());
    if (manyColours(shown.copy(area)))
        std::printf("vekmora: docked chat drawn in the first frame\n");
    std::printf("vekmora: docked chat in the first frame %.1f %% unlike the window laid out\n",
                vekmora::FirstFrameQuit::differingShare(shown.copy(area), laidOut.copy(area)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = answerHelpOrVersion(argc, argv))
        return *code;
    if (!haveDisplay()) {
        std::fputs("vekmora: нет дисплея (не заданы DISPLAY и WAYLAND_DISPLAY).\n"
                   "Запусти под виртуальным дисплеем, например:\n"
                   "  xvfb-run -a build/release/native/vekmora --sample\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    // Before any widget is made, so that none is polished twice.
    QApplication::setStyle(new vekmora::ProgramStyle);
    // The icon's resources live in the program's static shell library: pull them in.
    Q_INIT_RESOURCE(icons);
    QApplication::setApplicationName(QStringLiteral("Vekmora"));
    QApplication::setOrganizationName(QStringLiteral("Vekmora"));
    // The desktop entry's name ties the window to the launcher and the dock's badge.
    QGuiApplication::setDesktopFileName(QStringLiteral("vekmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/vekmora.svg")));
    // Closing the window hides it while the tray can bring it back; the shell decides.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const vek::LaunchOptions options = vek::parseLaunchOptions(app.arguments().mid(1));

    // One Vekmora per user: a later start hands its link to the running one. The
    // developer screenshot and timing runs stand alone, so a test never talks to the
    // owner's app.
    const bool standalone = !app.arguments().filter(QStringLiteral("--screenshot=")).isEmpty()
        || app.arguments().contains(QStringLiteral("--quit-after-first-frame"));
    vek::SingleInstance instance;
    if (!standalone) {
        if (instance.handOver(options.link))
            return 0;
        instance.listen();
    }

    // The window has its final size before the app builds into it, so its first frame is
    // laid out for that size.
    vekmora::MainWindow window;
    applySize(window, app.arguments());
    vekmora::VekMenuBar &menuBar = vekmora::VekMenuBar::shared();
    menuBar.attach(&window);
    vek::startApp(window, options);
    QObject::connect(&instance, &vek::SingleInstance::activated, &menuBar, &vekmora::VekMenuBar::showWindow);
    QObject::connect(&instance, &vek::SingleInstance::linkReceived, &app,
                     [](const QUrl &link) { vek::IncomingLinks::get().deliver(link); });
    // The window is shown once what start-up queued has run (the first pages built, added
    // and laid out): shown at once, the window system would ask for a frame of the pages at
    // their sizes from before, the docked chat missing, and the next frame would move
    // everything.
    QTimer::singleShot(0, &window, [&window, arguments = app.arguments()] {
        window.show();
        // Showing asks for layouts (a widget shown with its page asks its parent again);
        // they run now, before the window system's first expose is painted, or that
        // frame would show the pages as they were before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A frame is complete once it shows a page of the app, not the one that waits.
        vekmora::FirstFrameQuit::watch(
            window, arguments,
            [&window] {
                const auto *root = window.findChild<vek::Root *>();
                return root && root->screen() != vek::Root::Screen::loading;
            },
            [&window](const QImage &shown) { judgeFirstFrame(window, shown); });
        vekmora::FrameCount::watch(window, arguments);
    });
    scheduleScreenshot(window, app.arguments());
    return app.exec();
}
