#include "menu_tray.h"

#include "vek_office/shell/menu_channel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

namespace vekmora {

namespace {

using vek::Json;

QString textOf(const Json &item, const char *key)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? vek::toQString(it->get<std::string>()) : QString();
}

bool flagOf(const Json &item, const char *key, bool missing)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_boolean() ? it->get<bool>() : missing;
}

// A plain round mark for the tray; the app has no picture of its own for it yet.
QIcon trayIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE8, 0xB4, 0x4A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 56, 56));
    p.setPen(QColor(0x1D, 0x1B, 0x18));
    QFont font = p.font();
    font.setPixelSize(36);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return QIcon(pixmap);
}

} // namespace

MenuTray::MenuTray(QWidget &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_menu(new QMenu)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(trayIcon(), this);
        m_tray->setToolTip(QStringLiteral("Vekmora"));
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                showWindow();
        });
        m_tray->show();
    }
    setMenu(Json{{"badge", ""}, {"items", Json::array()}});
    window.installEventFilter(this);
    vek::MenuChannel::get().setShellHandler([this](const QString &method, const Json &argument) {
        handle(method, argument);
    });
}

MenuTray::~MenuTray()
{
    vek::MenuChannel::get().setShellHandler({});
    delete m_menu;
}

void MenuTray::handle(const QString &method, const Json &argument)
{
    if (method == QLatin1String("setMenu") && argument.is_object())
        setMenu(argument);
    else if (method == QLatin1String("show"))
        showWindow();
}

void MenuTray::setMenu(const Json &message)
{
    m_menu->clear();
    const auto items = message.find("items");
    const bool empty = items == message.end() || !items->is_array() || items->empty();
    if (empty) {
        m_menu->addAction(QStringLiteral("Открыть Vekmora"), this, [this] { select(QStringLiteral("open")); });
    } else {
        for (const Json &item : *items) {
            if (!item.is_object())
                continue;
            if (flagOf(item, "separator", false)) {
                m_menu->addSeparator();
            } else if (item.contains("provider")) {
                // A provider row: its name and state; a click leads to the connections page.
                QString title = textOf(item, "title");
                const QString subtitle = textOf(item, "subtitle");
                if (!subtitle.isEmpty())
                    title += QStringLiteral(" — ") + subtitle;
                QAction *row = m_menu->addAction(title, this, [this] { select(QStringLiteral("connections")); });
                if (flagOf(item, "toggle", false)) {
                    row->setCheckable(true);
                    row->setChecked(flagOf(item, "on", false));
                }
            } else if (flagOf(item, "header", false)) {
                m_menu->addSection(textOf(item, "title"));
            } else {
                const QString id = textOf(item, "id");
                QAction *action = m_menu->addAction(textOf(item, "title"));
                action->setEnabled(!id.isEmpty() && flagOf(item, "enabled", true));
                if (item.contains("checked")) {
                    action->setCheckable(true);
                    action->setChecked(flagOf(item, "checked", false));
                }
                if (!id.isEmpty())
                    connect(action, &QAction::triggered, this, [this, id] { select(id); });
            }
        }
    }
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Выйти из Vekmora"), qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    const QString badge = textOf(message, "badge");
    if (m_tray)
        m_tray->setToolTip(badge.isEmpty() ? QStringLiteral("Vekmora") : QStringLiteral("Vekmora · ") + badge);
}

void MenuTray::select(const QString &id)
{
    showWindow();
    vek::MenuChannel::get().toApp(QStringLiteral("select"), vek::toStd(id));
}

void MenuTray::showWindow()
{
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

bool MenuTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::Close:
        case QEvent::WindowActivate:
            reportVisible();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuTray::reportVisible()
{
    const bool visible = m_window.isVisible() && !m_window.isMinimized();
    if (visible == m_lastVisible)
        return;
    m_lastVisible = visible;
    vek::MenuChannel::get().toApp(QStringLiteral("visible"), visible);
}

} // namespace vekmora
