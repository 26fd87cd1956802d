#include "menu_bar.h"

#include "main_window.h"
#include "provider_row.h"

#include "vek_office/gui/icons.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidgetAction>

namespace vekmora {

using vek::Json;
using vek::MenuChannel;

namespace {

std::optional<QString> textAt(const Json &item, const char *key)
{
    const Json *v = vek::member(item, key);
    return v && v->is_string() ? std::optional<QString>(vek::toQString(v->get<std::string>())) : std::nullopt;
}

bool flagAt(const Json &item, const char *key, bool missing)
{
    const Json *v = vek::member(item, key);
    return v && v->is_boolean() ? v->get<bool>() : missing;
}

// The dock's count through the launcher-entry signal that docks and panels listen to.
void sendLauncherEntry(const QString &badge)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bool number = false;
    const qint64 count = badge.toLongLong(&number);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/vekmora"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), number ? count : 0);
    properties.insert(QStringLiteral("count-visible"), number && count > 0);
    signal << QStringLiteral("application://vekmora.desktop") << properties;
    bus.send(signal);
}

// Qt draws the tray through the desktop's status-notifier service when one runs; that
// service draws the menu itself, text only.
bool statusNotifierRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

QPixmap markPixmap(vek::IconData icon, const QColor &back, const QColor &line, int size = 64)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), size * 0.22, size * 0.22);
    vek::paintIcon(p, icon, QRectF(size * 0.18, size * 0.18, size * 0.64, size * 0.64), line, 2.2);
    return pixmap;
}

// The icon named in a desktop entry, or a null icon.
QIcon desktopEntryIcon(const QString &entryId)
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("applications/") + entryId + QStringLiteral(".desktop"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("Icon=")))
            continue;
        const QString name = line.mid(5);
        if (name.startsWith(QLatin1Char('/')))
            return QFile::exists(name) ? QIcon(name) : QIcon();
        return QIcon::fromTheme(name);
    }
    return {};
}

} // namespace

ShellSeams ShellSeams::desktop()
{
    return ShellSeams{
        [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        &statusNotifierRuns,
        [] { QCoreApplication::quit(); },
        &sendLauncherEntry,
    };
}

QList<MenuEntry> MenuEntry::read(const Json &description)
{
    QList<MenuEntry> out;
    const Json *items = vek::member(description, "items");
    if (!items || !items->is_array())
        return out;
    // A list with an entry that is not a map counts as empty.
    for (const Json &item : *items)
        if (!item.is_object())
            return out;
    for (const Json &item : *items) {
        MenuEntry e;
        if (flagAt(item, "separator", false)) {
            e.kind = Kind::separator;
        } else if (const std::optional<QString> provider = textAt(item, "provider")) {
            e.kind = Kind::provider;
            e.id = *provider;
            e.title = textAt(item, "title").value_or(*provider);
            e.subtitle = textAt(item, "subtitle").value_or(QString());
            e.on = flagAt(item, "on", false);
            e.enabled = flagAt(item, "enabled", false);
            e.toggle = flagAt(item, "toggle", true);
        } else {
            e.title = textAt(item, "title").value_or(QString());
            e.id = textAt(item, "id").value_or(QString());
            e.enabled = flagAt(item, "enabled", true);
            e.checked = flagAt(item, "checked", false);
            e.header = flagAt(item, "header", false);
        }
        out.append(e);
    }
    return out;
}

namespace {
VekMenuBar *&sharedBar()
{
    static VekMenuBar *bar = nullptr;
    return bar;
}
} // namespace

VekMenuBar &VekMenuBar::shared()
{
    if (!sharedBar())
        sharedBar() = new VekMenuBar(qApp);
    return *sharedBar();
}

void VekMenuBar::resetShared()
{
    MenuChannel::get().setShellHandler({});
    delete sharedBar();
    sharedBar() = nullptr;
}

VekMenuBar::VekMenuBar(QObject *parent)
    : QObject(parent)
    , m_seams(ShellSeams::desktop())
{
}

void VekMenuBar::attach(MainWindow *window)
{
    m_window = window;
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("VekmoraMenu"));
    connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        // The menu is still inside its own hide: build the waiting one afterwards.
        QTimer::singleShot(0, this, [this] {
            if (m_waiting && m_menu && !m_menu->isVisible())
                rebuild();
        });
    });
    if (m_seams.trayAvailable && m_seams.trayAvailable()) {
        m_textOnly = m_seams.textOnlyTray && m_seams.textOnlyTray();
        m_tray = new QSystemTrayIcon(trayIcon({}), this);
        m_tray->setToolTip(QStringLiteral("Vekmora"));
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                showWindow();
        });
        m_tray->show();
    } else if (window) {
        // No tray: the same menu in the window's own menu bar.
        m_menu->setTitle(QStringLiteral("Vekmora"));
        // The bar keeps the desktop's menu font. Made before the app sets its own font, it
        // would otherwise take that font at the first restyle (a live theme switch) only.
        QMenuBar *bar = window->menuBar();
        QFont font = QApplication::font(bar);
        font.setResolveMask(QFont::AllPropertiesResolved);
        bar->setFont(font);
        bar->addMenu(m_menu);
    }
    // One quit entry, in the menu and on the window: its Ctrl+Q works wherever the menu
    // lives, and the window keeps it while the menu is the tray's.
    m_quit = new QAction(QStringLiteral("Выйти из Vekmora"), this);
    m_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(m_quit, &QAction::triggered, this, [this] { pick(QStringLiteral("quit")); });
    if (window) {
        window->addAction(m_quit);
        // Closing only hides while the tray can bring the window back.
        window->setCloseHides(m_tray != nullptr);
        window->setOnQuit(m_seams.quit);
        window->installEventFilter(this);
    }
    apply(Json{{"items", Json::array()}});
    MenuChannel::get().setShellHandler([this](const QString &method, const Json &argument) {
        return handle(method, argument);
    });
}

MenuChannel::Answer VekMenuBar::handle(const QString &method, const Json &argument)
{
    if (method == QLatin1String("setMenu")) {
        if (!argument.is_object())
            return MenuChannel::Answer::notImplemented;
        apply(argument);
        return MenuChannel::Answer::success;
    }
    if (method == QLatin1String("show")) {
        showWindow();
        return MenuChannel::Answer::success;
    }
    return MenuChannel::Answer::notImplemented;
}

void VekMenuBar::apply(const Json &description)
{
    m_description = description;
    m_badge = textAt(description, "badge").value_or(QString());
    showBadge();
    if (m_menu && m_menu->isVisible()) {
        m_waiting = true;
        return;
    }
    rebuild();
}

void VekMenuBar::rebuild()
{
    m_waiting = false;
    if (!m_menu)
        return;
    // Old entries go later: one of them may be the sender of what led here.
    for (QAction *old : m_menu->actions()) {
        m_menu->removeAction(old);
        if (old != m_quit)
            old->deleteLater();
    }
    const QList<MenuEntry> entries = MenuEntry::read(m_description);
    for (const MenuEntry &e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::separator:
            m_menu->addSeparator();
            break;
        case MenuEntry::Kind::provider:
            if (m_textOnly) {
                const QString text = e.subtitle.isEmpty() ? e.title : e.title + QStringLiteral(" — ") + e.subtitle;
                QAction *row = m_menu->addAction(text);
                row->setCheckable(true);
                row->setChecked(e.on);
                connect(row, &QAction::triggered, this, [this] { pick(QStringLiteral("connections")); });
            } else {
                auto *row = new QWidgetAction(m_menu);
                row->setDefaultWidget(providerRow(e));
                m_menu->addAction(row);
            }
            break;
        case MenuEntry::Kind::plain: {
            QAction *action = m_menu->addAction(e.title);
            action->setEnabled(!e.id.isEmpty() && e.enabled);
            if (e.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (e.header) {
                QFont font = m_menu->font();
                font.setPointSizeF(font.pointSizeF() * 0.85);
                font.setWeight(QFont::DemiBold);
                action->setFont(font);
            }
            if (!e.id.isEmpty()) {
                const QString id = e.id;
                connect(action, &QAction::triggered, this, [this, id] { pick(id); });
            }
            break;
        }
        }
    }
    if (entries.isEmpty()) {
        QAction *open = m_menu->addAction(QStringLiteral("Открыть Vekmora"));
        connect(open, &QAction::triggered, this, [this] { pick(QStringLiteral("open")); });
    }
    m_menu->addSeparator();
    m_menu->addAction(m_quit);
}

QString VekMenuBar::shortBadge(const QString &badge)
{
    if (badge.size() <= 3)
        return badge;
    bool number = false;
    badge.toLongLong(&number);
    return number ? QStringLiteral("99+") : badge.left(2) + QChar(0x2026);
}

QIcon VekMenuBar::trayIcon(const QString &badge)
{
    // Gold with a dark building reads on light and dark panels alike.
    QPixmap pixmap = markPixmap(vek::icons::building, QColor(0xE8, 0xB4, 0x4A), QColor(0x1D, 0x1B, 0x18));
    if (!badge.isEmpty()) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QString text = shortBadge(badge);
        QFont font = QApplication::font();
        font.setPixelSize(text.size() > 2 ? 18 : 22);
        font.setBold(true);
        p.setFont(font);
        const qreal w = std::max<qreal>(30, QFontMetricsF(font).horizontalAdvance(text) + 10);
        const QRectF disc(64 - w, 0, w, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x48, 0x4D));
        p.drawRoundedRect(disc, 15, 15);
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, text);
    }
    return QIcon(pixmap);
}

void VekMenuBar::showBadge()
{
    if (m_tray) {
        m_tray->setIcon(trayIcon(m_badge));
        m_tray->setToolTip(m_badge.isEmpty() ? QStringLiteral("Vekmora") : QStringLiteral("Vekmora · ") + m_badge);
    } else if (m_window) {
        m_window->setWindowTitle(m_badge.isEmpty() ? QStringLiteral("Vekmora")
                                                   : QStringLiteral("Vekmora (") + m_badge + QLatin1Char(')'));
    }
    if (m_seams.launcherBadge)
        m_seams.launcherBadge(m_badge);
}

void VekMenuBar::pick(const QString &id)
{
    if (id == QLatin1String("quit")) {
        if (m_seams.quit)
            m_seams.quit();
        return;
    }
    showWindow();
    MenuChannel::get().toApp(QStringLiteral("select"), vek::toStd(id));
}

void VekMenuBar::flip(const QString &providerId, bool on)
{
    MenuChannel::get().toApp(QStringLiteral("toggle"), Json{{"id", vek::toStd(providerId)}, {"on", on}});
}

void VekMenuBar::showWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void VekMenuBar::windowChanged(bool closing)
{
    if (!m_window)
        return;
    const bool visible = !closing && m_window->isVisible() && !m_window->isMinimized();
    if (m_lastVisible == visible)
        return;
    m_lastVisible = visible;
    MenuChannel::get().toApp(QStringLiteral("visible"), visible);
}

bool VekMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::WindowActivate:
        case QEvent::Expose:
            windowChanged();
            break;
        case QEvent::Close:
            // A close the window refuses (it hides instead) still ends in a hide.
            windowChanged(true);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QIcon VekMenuBar::providerIcon(const QString &id)
{
    const bool chatgpt = id == QLatin1String("chatgpt");
    const QStringList fallback = chatgpt ? QStringList{QStringLiteral("codex"), QStringLiteral("chatgpt")}
                                         : QStringList{QStringLiteral("claude"), QStringLiteral("claude-desktop")};
    const QStringList entries =
        QSettings().value(QStringLiteral("shell/providerApps/") + id, fallback).toStringList();
    for (const QString &entry : entries) {
        const QIcon icon = desktopEntryIcon(entry);
        if (!icon.isNull())
            return icon;
    }
    return QIcon(markPixmap(chatgpt ? vek::icons::chatgpt : vek::icons::claude, QColor(0xF2, 0xEE, 0xE6),
                            chatgpt ? QColor(0x10, 0xA3, 0x7F) : QColor(0xD9, 0x77, 0x57)));
}

QWidget *VekMenuBar::providerRow(const MenuEntry &entry)
{
    auto *row = new ProviderRow(providerIcon(entry.id), entry.title, entry.subtitle, entry.toggle, entry.on,
                                entry.enabled);
    QPointer<VekMenuBar> self(this);
    row->onClick = [self] {
        if (!self)
            return;
        if (self->m_menu)
            self->m_menu->hide();
        self->pick(QStringLiteral("connections"));
    };
    if (VekToggle *toggle = row->toggle()) {
        const QString id = entry.id;
        connect(toggle, &VekToggle::flipped, this, [this, id](bool on) { flip(id, on); });
    }
    return row;
}

} // namespace vekmora
