#pragma once

// The program's end of the menu channel on a Linux desktop: the app's menu in a tray
// icon, where the desktop has a tray. It also tells the app when the main window shows
// or hides. Without a tray the menu is only kept, and the window reports still go out.

#include "vek_office/core/base/json_read.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vekmora {

class MenuTray final : public QObject {
    Q_OBJECT
public:
    explicit MenuTray(QWidget &window, QObject *parent = nullptr);
    ~MenuTray() override;

    // Brings the window forward.
    void showWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handle(const QString &method, const vek::Json &argument);
    void setMenu(const vek::Json &message);
    void select(const QString &id);
    void reportVisible();

    QWidget &m_window;
    QMenu *m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    bool m_lastVisible = true;
};

} // namespace vekmora
