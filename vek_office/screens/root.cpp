#include "vek_office/screens/root.h"

#include "vek_office/core/platform/links.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/chat/desk_chat_panel.h"
#include "vek_office/screens/inbox/inbox_tab.h"
#include "vek_office/screens/office/furnish_items.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/setup/onboarding_page.h"
#include "vek_office/screens/partners/partners_page.h"
#include "vek_office/screens/root_nav.h"
#include "vek_office/screens/studio/studio_tab.h"
#include "vek_office/screens/studio/video_page.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_logo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vek {

std::function<void()> Root::showNeeds;
std::function<void(const Json &)> Root::onPushOpen;
bool Root::deskDocked = false;
bool Root::deskShown = false;

namespace {

QWidget *verticalLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setObjectName(QStringLiteral("line"));
    line->setAutoFillBackground(true);
    VekTheme::follow(line, [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, VekTheme::vek(line).line);
        line->setPalette(pal);
    });
    return line;
}

std::optional<QString> optionalText(const Json &data, const char *key)
{
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get<std::string>());
}

} // namespace

Root::Layout Root::layoutFor(int width)
{
    if (width < 900)
        return {Navigation::bottomBar, false, 0};
    if (width < 1180)
        return {Navigation::compactRail, false, 0};
    if (width < 1360)
        return {Navigation::compactRail, true, 440};
    if (width < 1500)
        return {Navigation::extendedRail, true, 440};
    return {Navigation::extendedRail, true, 520};
}

Root::Root(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_screens(new PageStack)
{
    setObjectName(QStringLiteral("Root"));
    // The furnishing sheet's department items and seat screen tabs.
    registerFurnishTabs();
    m_inboxFilter.value = QStringLiteral("needs");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_screens);
    // The bundled fonts before any text is measured (adding one later empties Qt's
    // font cache).
    loadFonts();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &Root::onAppState);
    // Links that arrived before the root screen (the one the program was started with)
    // come in first, in order.
    IncomingLinks::get().listen(this, [this](const QUrl &link) { openLink(link); });

    QPointer<Root> self(this);
    onPushOpen = [self](const Json &payload) {
        if (self)
            self->openFromPush(payload);
    };
    showNeeds = [self] {
        if (!self)
            return;
        self->m_inboxFilter.set(QStringLiteral("needs"));
        self->go(inboxTab);
    };
    followStore(this);
}

Root::~Root() = default;

QWidget *Root::buildLoading()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("loading"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *logo = new VekLogo(26);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0); // busy: an endless run
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 4);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto *text = new QLabel(QStringLiteral("Открываю офис…"));
    text->setObjectName(QStringLiteral("loadingText"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    VekTheme::follow(text, [text] {
        text->setFont(nunito(15, 700));
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, VekTheme::vek(text).muted);
        text->setPalette(pal);
    });
    return page;
}

QWidget *Root::buildTabs()
{
    // Every widget is made in its final parent: a tree built alone and added later is
    // polished once more, whole, when it is given its parent.
    auto *page = new QWidget(m_screens);
    page->setObjectName(QStringLiteral("tabs"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    m_rail = new NavBar(true, page);
    m_railLine = verticalLine(page);
    m_tabs = new PageStack(page);
    m_sideLine = verticalLine(page);
    m_side = new DeskChatPanel(store(), page);
    row->addWidget(m_rail);
    row->addWidget(m_railLine);
    row->addWidget(m_tabs, 1);
    row->addWidget(m_sideLine);
    row->addWidget(m_side);
    m_bottom = new NavBar(false, page);
    column->addWidget(m_bottom);
    for (NavBar *bar : {m_rail, m_bottom})
        connect(bar, &NavBar::chosen, this, &Root::go);

    m_office = new OfficeTab(
        store(),
        [this](const QString &filter) {
            m_inboxFilter.set(filter);
            go(inboxTab);
        },
        [this](int section) {
            m_studioSection.set(section);
            go(studioTab);
        },
        m_tabs);
    m_tabs->addWidget(m_office);
    return page;
}

void Root::showScreen(Screen screen)
{
    m_screen = screen;
    // Onboarding belongs to one office's first run: a later one starts afresh.
    if (screen != Screen::onboarding && m_onboarding) {
        m_screens->removeWidget(m_onboarding);
        m_onboarding->deleteLater();
        m_onboarding = nullptr;
    }
    QWidget *page = nullptr;
    switch (screen) {
    case Screen::connect:
        if (!m_connect) {
            m_connect = new ConnectPage(store());
            m_screens->addWidget(m_connect);
        }
        page = m_connect;
        break;
    case Screen::onboarding:
        if (!m_onboarding) {
            m_onboarding = new OnboardingPage(store());
            m_screens->addWidget(m_onboarding);
        }
        page = m_onboarding;
        break;
    case Screen::tabs:
        if (!m_tabsPage) {
            m_tabsPage = buildTabs();
            m_screens->addWidget(m_tabsPage);
        }
        page = m_tabsPage;
        break;
    case Screen::loading:
        // The page that waits is made once it can be seen: a start that has the office
        // before the window shows never lays it out.
        if (!m_loading && isVisible()) {
            m_loading = buildLoading();
            m_screens->addWidget(m_loading);
        }
        page = m_loading;
        break;
    }
    if (page)
        m_screens->setCurrentWidget(page);
}

void Root::refresh()
{
    const VekStore &s = store();
    if (s.conn == Conn::setup)
        showScreen(Screen::connect);
    else if (!s.staff.isEmpty() && s.starter)
        showScreen(Screen::onboarding);
    else if (!s.staff.isEmpty())
        showScreen(Screen::tabs);
    else
        showScreen(Screen::loading);
    if (m_screen == Screen::tabs)
        refreshTabs();
}

void Root::refreshTabs()
{
    const VekStore &s = store();
    const bool studio = s.hasStudio();
    if (!studio && m_tab > directorTab)
        m_tab = officeTab;

    // The other tabs are built when first chosen: the first frame shows the office. A new
    // director id gets a fresh chat; so does the studio when it is switched on.
    if (m_director && m_director->agentId() != s.director) {
        m_tabs->removeWidget(m_director);
        m_director->deleteLater();
        m_director = nullptr;
    }
    if (!m_director && m_tab == directorTab) {
        m_director = new ChatView(store(), s.director);
        m_tabs->addWidget(m_director);
    }
    if (!m_inbox && m_tab == inboxTab) {
        m_inbox = new InboxTab(store(), m_inboxFilter);
        m_tabs->addWidget(m_inbox);
    }
    if (studio && !m_studio && m_tab == studioTab) {
        m_studio = new StudioTab(store(), m_studioSection);
        m_tabs->addWidget(m_studio);
    } else if (!studio && m_studio) {
        m_tabs->removeWidget(m_studio);
        m_studio->deleteLater();
    }
    m_tabs->setCurrentWidget(tabWidget(m_tab));
    m_office->setAnimating(m_tab == officeTab);

    m_layout = layoutFor(width());
    deskDocked = m_layout.docked;
    const bool rail = m_layout.navigation != Navigation::bottomBar;
    m_rail->setVisible(rail);
    m_railLine->setVisible(rail);
    m_bottom->setVisible(!rail);
    m_rail->setExtended(m_layout.navigation == Navigation::extendedRail);
    m_rail->setTitle(s.shortName);

    const int inbox = s.inboxCount();
    const int studioBadge = studio ? store().pendingVideos() + store().openHookSets() : 0;
    for (NavBar *bar : {m_rail, m_bottom}) {
        bar->setCurrent(m_tab);
        bar->setStudioShown(studio);
        bar->setBadge(inboxTab, inbox);
        bar->setBadge(studioTab, studioBadge);
    }

    const bool side = m_layout.docked && m_tab != directorTab;
    deskShown = side;
    m_sideLine->setVisible(side);
    m_side->setVisible(side);
    if (side) {
        m_side->setFixedWidth(m_layout.sideChatWidth);
        m_side->refresh();
    }
}

int Root::sideChatWidth() const
{
    return m_side && !m_side->isHidden() ? m_layout.sideChatWidth : 0;
}

QWidget *Root::tabWidget(int index) const
{
    switch (index) {
    case officeTab: return m_office;
    case inboxTab: return m_inbox;
    case directorTab: return m_director;
    case studioTab: return m_studio;
    default: return nullptr;
    }
}

void Root::go(int index)
{
    m_tab = index;
    refresh();
}

void Root::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a width that crosses a breakpoint changes anything.
    if (m_screen == Screen::tabs && layoutFor(width()) != m_layout)
        refreshTabs();
}

void Root::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_screen == Screen::loading && !m_loading) {
        showScreen(Screen::loading);
        // Laid out now, before the frame that shows it.
        m_screens->layout()->activate();
    }
}

void Root::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), VekTheme::vek(this).bg);
}

void Root::onAppState(Qt::ApplicationState state)
{
    // Coming back to the foreground reloads the office; the first activation at start
    // is not a return.
    if (state != Qt::ApplicationActive) {
        m_leftActive = m_wasActive;
        return;
    }
    const bool returning = m_leftActive;
    m_wasActive = true;
    m_leftActive = false;
    if (returning)
        store().resume();
}

Navigator *Root::navigator() const
{
    if (Navigator *nav = Navigator::of(this))
        return nav;
    return Navigator::app();
}

void Root::whenReady(std::function<void()> action)
{
    if (!store().staff.isEmpty()) {
        action();
        return;
    }
    // Each waiting action listens on its own; Qt calls listeners in the order they were
    // connected, so actions run in arrival order.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&store(), &VekStore::changed, this, [this, connection, action = std::move(action)] {
        if (store().staff.isEmpty())
            return;
        disconnect(*connection);
        action();
    });
}

void Root::openLink(const QUrl &uri)
{
    const std::optional<QString> code = partnerCode(uri);
    if (!code)
        return;
    QPointer<Root> self(this);
    whenReady([self, code] {
        if (!self)
            return;
        if (Navigator *nav = self->navigator()) {
            nav->popToFirst();
            nav->push(new PartnersPage(self->store(), code));
        }
    });
}

void Root::openFromPush(const Json &data)
{
    QString kind;
    if (data.is_object()) {
        const auto it = data.find("kind");
        if (it != data.end() && !it->is_null())
            kind = textFormOf(*it);
    }
    const std::optional<QString> agentId = data.is_object() ? optionalText(data, "agentId") : std::nullopt;
    const std::optional<QString> file = data.is_object() ? optionalText(data, "f") : std::nullopt;

    QPointer<Root> self(this);
    whenReady([self, kind, agentId, file] {
        if (!self)
            return;
        Root &root = *self;
        VekStore &s = root.store();
        if (Navigator *nav = root.navigator())
            nav->popToFirst();
        const auto openAgent = [&](const QString &id) {
            if (id == s.director) {
                root.go(directorTab);
            } else {
                root.go(officeTab);
                openChat(&root, s, id);
            }
        };
        const auto openNeeds = [&] {
            root.m_inboxFilter.set(QStringLiteral("needs"));
            root.go(inboxTab);
        };
        if (kind == QLatin1String("video")) {
            if (!s.hasStudio())
                return;
            root.m_studioSection.set(0);
            root.go(studioTab);
            if (file)
                root.openVideo(*file);
        } else if (kind == QLatin1String("needs") || kind == QLatin1String("perm") || kind == QLatin1String("setup")) {
            if (agentId && s.staffById(*agentId))
                openAgent(*agentId);
            else
                openNeeds();
        } else if (kind == QLatin1String("trash") || kind == QLatin1String("human") || kind == QLatin1String("pay")) {
            openNeeds();
        } else if (kind == QLatin1String("done") || kind == QLatin1String("error")) {
            if (agentId)
                openAgent(*agentId);
        }
    });
}

QCoro::Task<> Root::openVideo(QString file)
{
    QPointer<Root> self(this);
    const auto find = [&]() -> std::optional<VideoItem> {
        for (const VideoItem &item : std::as_const(self->store().videos)) {
            if (item.file == file)
                return item;
        }
        return std::nullopt;
    };
    if (!find()) {
        co_await store().loadVideos(); // reports nothing; a failed load keeps the list
        if (!self)
            co_return;
    }
    if (const std::optional<VideoItem> item = find()) {
        if (Navigator *nav = self->navigator())
            nav->push(new VideoPage(self->store(), *item));
    }
}

} // namespace vek
