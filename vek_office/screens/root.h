#pragma once

// The root screen: on every change of the store and of the window's width it chooses what
// the owner sees (the connect page, the loading screen, onboarding or the tabs Office,
// Inbox, Director and Studio), lays the tabs out for the width, and turns outside
// requests (partner links, opened notifications) into navigation once the office has
// staff.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/notifiers.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/store_view.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QStackedWidget;

namespace vek {

class DeskChatPanel;
class NavBar;
class Navigator;
class OfficeTab;

class Root final : public QWidget, public StoreView {
    Q_OBJECT
public:
    enum class Screen { connect, loading, onboarding, tabs };
    enum class Navigation { bottomBar, compactRail, extendedRail };
    enum Tab { officeTab = 0, inboxTab = 1, directorTab = 2, studioTab = 3 };

    // How a window of a width (in points) lays out the tabs.
    struct Layout {
        Navigation navigation;
        bool docked;       // the side chat is part of the layout
        int sideChatWidth; // its width, 0 when not docked
        friend bool operator==(const Layout &, const Layout &) = default;
    };
    static Layout layoutFor(int width);

    explicit Root(VekStore &store, QWidget *parent = nullptr);
    ~Root() override;

    // App-wide hooks, set by the root screen; both do nothing once it is gone.
    // Shows the inbox at the filter "needs" (the menu's "inbox" item).
    static std::function<void()> showNeeds;
    // Opens what a push notification points at.
    static std::function<void(const Json &payload)> onPushOpen;
    // The current layout docks a side chat; openChat reads it. Kept while no tabs show.
    static bool deskDocked;
    // The side chat is on screen: docked and not on the Director tab. openChat reads it.
    static bool deskShown;

    // Switches to a tab (0 Office, 1 Inbox, 2 Director, 3 Studio).
    void go(int index);

    Screen screen() const { return m_screen; }
    int tab() const { return m_tab; }
    Navigation navigation() const { return m_layout.navigation; }
    // The side chat's width while it shows, else 0.
    int sideChatWidth() const;
    TextNotifier &inboxFilter() { return m_inboxFilter; }
    IntNotifier &studioSection() { return m_studioSection; }
    // The widget of a tab, or nullptr: a tab is built when it is first chosen (and the
    // studio's only while the studio is on).
    QWidget *tabWidget(int index) const;
    // The director's tab's chat, once that tab was chosen.
    ChatView *directorChat() const { return m_director; }
    DeskChatPanel *sidePanel() const { return m_side; }
    NavBar *bottomBar() const { return m_bottom; }
    NavBar *sideRail() const { return m_rail; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildLoading();
    QWidget *buildTabs();
    void showScreen(Screen screen);
    void refreshTabs();
    void onAppState(Qt::ApplicationState state);

    // Outside requests
    void openLink(const QUrl &uri);
    void openFromPush(const Json &data);
    QCoro::Task<> openVideo(QString file);
    // Runs action now when the office has staff, else on the first change that brings them.
    void whenReady(std::function<void()> action);
    Navigator *navigator() const;

    Screen m_screen = Screen::loading;
    int m_tab = officeTab;
    Layout m_layout = layoutFor(0);
    TextNotifier m_inboxFilter;
    IntNotifier m_studioSection;
    bool m_wasActive = false;
    bool m_leftActive = false;

    QStackedWidget *m_screens;
    QWidget *m_loading = nullptr;
    QPointer<QWidget> m_connect;
    QPointer<QWidget> m_onboarding;
    QWidget *m_tabsPage = nullptr;

    NavBar *m_rail = nullptr;
    NavBar *m_bottom = nullptr;
    QWidget *m_railLine = nullptr;
    QWidget *m_sideLine = nullptr;
    QStackedWidget *m_tabs = nullptr;
    OfficeTab *m_office = nullptr;
    QWidget *m_inbox = nullptr;
    QPointer<ChatView> m_director;
    QPointer<QWidget> m_studio;
    DeskChatPanel *m_side = nullptr;
};

} // namespace vek
