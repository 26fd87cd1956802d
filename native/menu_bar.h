#pragma once

// The program's end of the menu channel: the status item. It owns a tray icon (or, where
// the desktop has no tray, a "Vekmora" menu in the window's menu bar), builds the menu
// from the descriptions the app sends over "vek/menubar", shows the badge, and reports
// the owner's picks, provider switches and the window's visibility back to the app. The
// app decides the menu's content; this side renders it and adds its fixed entries.

#include "vek_office/core/base/json_read.h"
#include "vek_office/shell/menu_channel.h"

#include <QIcon>
#include <QMenu>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>


class QAction;
class QSystemTrayIcon;

namespace vekmora {

class MainWindow;

// What the shell needs of the desktop; a headless test gives its own.
struct ShellSeams {
    std::function<bool()> trayAvailable; // a tray can show our icon
    std::function<bool()> textOnlyTray;  // the tray draws the menu itself, text only (D-Bus trays)
    std::function<void()> quit;
    std::function<void(const QString &badge)> launcherBadge; // the dock's count, where a dock listens
    // The real desktop's.
    static ShellSeams desktop();
};

// One entry of a menu description, read with typed defaults: a key of another type than
// expected counts as missing.
struct MenuEntry {
    enum class Kind { separator, provider, plain };
    Kind kind = Kind::plain;
    QString id;       // plain: its id; provider: the provider id
    QString title;    // provider: the provider id when missing
    QString subtitle; // provider
    bool on = false;  // provider
    bool enabled = true;
    bool toggle = true; // provider
    bool checked = false;
    bool header = false;

    static QList<MenuEntry> read(const vek::Json &description);
};

class VekMenuBar final : public QObject {
    Q_OBJECT
public:
    // The program's one status item, made at first use.
    static VekMenuBar &shared();
    // Ends the shared one (tests).
    static void resetShared();

    // Before attach: the desktop services to use.
    void setSeams(ShellSeams seams) { m_seams = std::move(seams); }
    // Takes the window, makes the tray icon or the window's menu, applies the empty
    // description and opens the channel's program end.
    void attach(MainWindow *window);

    vek::MenuChannel::Answer handle(const QString &method, const vek::Json &argument);
    // Builds the menu from a description. While the menu is open the new one waits until it
    // closes (the last description wins), so no entry is deleted under the pointer.
    void apply(const vek::Json &description);
    // A chosen entry: "quit" quits and sends nothing; anything else brings the window
    // forward and sends select with the id.
    void pick(const QString &id);
    // A provider's switch was flipped.
    void flip(const QString &providerId, bool on);
    // Reports the window's visibility when it changed.
    void windowChanged(bool closing = false);
    // Brings the window forward.
    void showWindow();

    // The icon of a provider's desktop application where one is installed (the desktop
    // entry ids to try are a setting), else the app's own mark of the provider.
    static QIcon providerIcon(const QString &id);
    // The row of a provider entry, its click and switch wired to this object.
    QWidget *providerRow(const MenuEntry &entry);

    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *tray() const { return m_tray; }
    QString badge() const { return m_badge; }
    // What the tray icon shows of a badge: at most three characters.
    static QString shortBadge(const QString &badge);
    // The tray's picture: our building mark, with the badge when there is one.
    static QIcon trayIcon(const QString &badge);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit VekMenuBar(QObject *parent = nullptr);
    void rebuild();
    void showBadge();

    ShellSeams m_seams;
    QPointer<MainWindow> m_window;
    QSystemTrayIcon *m_tray = nullptr;
    QPointer<QMenu> m_menu;
    QAction *m_quit = nullptr;
    vek::Json m_description = vek::Json::object();
    bool m_waiting = false; // a description waits for the open menu to close
    bool m_textOnly = false;
    QString m_badge;
    std::optional<bool> m_lastVisible;
};

} // namespace vekmora
