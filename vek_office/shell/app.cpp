#include "vek_office/shell/app.h"

#include "vek_office/shell/menubar.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/root.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyleHints>
#include <QTranslator>
#include <QVBoxLayout>

namespace vek {

namespace {

// Qt's own texts (standard buttons, dialogs, context menus) in Russian, once.
void installQtTranslations()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto *translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// The desktop's own choice for the "system" mode: a dark window colour in the platform's
// palette means a dark desktop. Read before the app installs its own palette.
bool systemIsDark()
{
    static const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark;
}

} // namespace

VekApp::VekApp(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_nav(new Navigator(new AuthGate(store)))
{
    setObjectName(QStringLiteral("VekApp"));
    setWindowTitle(QStringLiteral("Vekmora"));
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    installQtTranslations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_nav);
    m_nav->addObserver(&NativeTabBar::observer());
    Navigator::setApp(m_nav);

    applyTheme(false);
    connect(&store.theme(), &ThemeNotifier::changed, this, [this] { applyTheme(true); });
}

void VekApp::applyTheme(bool animated)
{
    const ThemeMode mode = m_store.theme().value;
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && systemIsDark());
    if (animated)
        VekTheme::get()->animateTo(dark);
    else
        VekTheme::get()->apply(dark);
}

AuthGate::AuthGate(VekStore &store, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthGate"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Root(store));
}

} // namespace vek
