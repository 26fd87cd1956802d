#include "vek_office/main.h"

#include "vek_office/app.h"
#include "vek_office/links.h"
#include "vek_office/media_seams.h"
#include "vek_office/menubar.h"
#include "vek_office/platform/desktop_browser.h"
#include "vek_office/prefs.h"
#include "vek_office/store.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QUrl>

namespace vek {

namespace {

// The preferences and the one store, for the life of the application object. The store
// is declared last so that it goes first.
class AppCore final : public QObject {
public:
    using QObject::QObject;
    Prefs prefs;
    VekStore store{prefs};
};

// The store keeps pictures opaque; the Gui side decodes them.
void installPictures()
{
    installPictureDecoder([](const QByteArray &bytes, int targetWidth) -> Picture {
        QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return {};
        if (targetWidth > 0 && image.width() > targetWidth)
            image = image.scaledToWidth(targetWidth, Qt::SmoothTransformation);
        return QVariant::fromValue(image);
    });
}

} // namespace

LaunchOptions parseLaunchOptions(const QStringList &arguments)
{
    LaunchOptions options;
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("--sample"))
            options.sample = true;
        else if (arg.startsWith(QLatin1String("vekmora:")))
            options.link = arg;
    }
    return options;
}

VekStore &startApp(QMainWindow &window, const LaunchOptions &options)
{
    // The platform pieces the store and the screens reach through seams.
    installPictures();
    static DesktopBrowser browser;
    Browser::install(&browser);

    // Preferences, then the one store.
    auto *core = new AppCore(qApp);
    VekStore &store = core->store;

    // The application view, then the menu-bar client.
    window.setWindowTitle(QStringLiteral("Vekmora"));
    window.setCentralWidget(new VekApp(store));
    VekMenuBar::init(store);

    // Connect: the sample office when asked for, else the saved office.
    if (options.sample)
        store.enterDemo();
    else
        store.boot();

    if (!options.link.isEmpty())
        IncomingLinks::get().deliver(QUrl(options.link));
    return store;
}

} // namespace vek
