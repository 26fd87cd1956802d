#include "vek_office/shell/main.h"

#include "vek_office/shell/app.h"
#include "vek_office/core/account/auth.h"
#include "vek_office/core/account/office_link.h"
#include "vek_office/core/platform/links.h"
#include "vek_office/core/engine/local_office.h"
#include "vek_office/core/store/media_seams.h"
#include "vek_office/office/furniture.h"
#include "vek_office/shell/menubar.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/gui/platform/desktop_browser.h"
#include "vek_office/shell/platform/qt_microphone.h"
#include "vek_office/shell/platform/qt_sound_player.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/platform/qt_media_player.h"
#include "vek_office/widgets/toast.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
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

// The store keeps pictures opaque; the Gui side decodes them, no larger than drawn.
void installPictures()
{
    installPictureDecoder([](const QByteArray &bytes, int maxSide) -> Picture {
        const QImage image = picture::decodeStandIn(bytes, maxSide);
        return image.isNull() ? Picture() : QVariant::fromValue(image);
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

void layOutHidden(QWidget &widget)
{
    if (QLayout *layout = widget.layout())
        layout->activate();
    for (QObject *child : widget.children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            layOutHidden(*w);
    }
}

namespace {

// Reinstalls an installed engine older or newer than this build's, and reconnects after.
QCoro::Task<> updateEngine(VekStore &store)
{
    if (co_await MacOffice::updateIfStale())
        co_await store.resume();
}

// Start-up from the sign-in service on: each step starts after the one before; what is
// not awaited runs on beside the first frames.
QCoro::Task<> runApp(QPointer<QMainWindow> window, VekStore &store, LaunchOptions options)
{
    // The sign-in service: false when it cannot start; the app runs on without it.
    // Deleting the account removes its office link first.
    VekAuth::setBeforeDeletion(&OfficeLink::forget);
    co_await VekAuth::init();
    if (!window)
        co_return;

    // The application view, then the menu-bar client.
    window->setCentralWidget(new VekApp(store));
    // Lay the app out for the window's size now, so its first frame is not a narrow one.
    layOutHidden(*window);
    VekMenuBar::init(store);

    // The engine update check, not awaited.
    updateEngine(store);

    // Connect: the sample office when asked for, else the saved office.
    store.start(options.sample);

    // Link the office to the owner's account whenever someone signs in.
    QObject::connect(VekAuth::changes(), &AuthChanges::userChanged, &store,
                     [&store](const std::optional<AuthUser> &user) {
                         if (user)
                             store.linkOfficeToAccount();
                     });

    if (!options.link.isEmpty())
        IncomingLinks::get().deliver(QUrl(options.link));
}

} // namespace

VekStore &startApp(QMainWindow &window, const LaunchOptions &options)
{
    window.setWindowTitle(QStringLiteral("Vekmora"));

    // The platform pieces the store and the screens reach through seams.
    installPictures();
    static DesktopBrowser browser;
    Browser::install(&browser);
    QtMicrophone::installAsDefault();
    QtSoundPlayer::installAsDefault();
    QtMediaPlayer::selectBackend(); // before the first player picks one
    VekStore::setLocalTokenSource(&MacOffice::localToken);
    Toast::setHost(&window);

    // Preferences, then the one store, for the life of the application object.
    auto *core = new AppCore(qApp);
    VekStore &store = core->store;

    // The scene's pictures decode beside the first frames; the office shows vector
    // shapes until they are there.
    Furn::load();

    runApp(&window, store, options);
    return store;
}

} // namespace vek
