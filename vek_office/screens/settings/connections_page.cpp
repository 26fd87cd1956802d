#include "vek_office/screens/settings/connections_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/engine/local_office.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/open_settings.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/setup/ai_setup.h"
#include "vek_office/screens/setup/local_office_ops.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

namespace vek {

namespace {

const QString kChatgptId = QStringLiteral("chatgpt");
const QString kClaude = QStringLiteral("claude");

// The provider's mark on the soft fill of a 48-point tile.
class MarkTile final : public QWidget {
public:
    explicit MarkTile(IconData mark)
        : m_mark(mark)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const VekColors &c = VekTheme::vek(this);
        p.setPen(Qt::NoPen);
        p.setBrush(c.surface2);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        p.drawPixmap(QPointF(12, 12), AppIcon::pixmap(m_mark, 24, c.ink, 1.8, devicePixelRatioF()));
    }

private:
    IconData m_mark;
};

QString idOf(const Json &provider)
{
    return textOf(provider, "id");
}

// One step of the sheet: badge, title, hint and the step's controls under them.
QWidget *stepRow(int number, bool done, const QString &title, const QString &hint, const QList<QWidget *> &controls)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("step%1").arg(number));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    line->addWidget(new StepBadge(number, done), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    QLabel *heading = textLabel(title, 15.5, 800, done ? Tone::muted : Tone::ink);
    heading->setObjectName(QStringLiteral("stepTitle"));
    column->addWidget(heading);
    if (!hint.isEmpty()) {
        QLabel *under = textLabel(hint, 14, 600, Tone::muted);
        under->setObjectName(QStringLiteral("stepHint"));
        column->addWidget(under);
    }
    for (QWidget *control : controls)
        column->addWidget(control, 0, Qt::AlignLeft);
    line->addLayout(column, 1);
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------

bool ConnectionsPage::ready(const Json &provider)
{
    return trueAt(provider, "installed") && trueAt(provider, "signedIn");
}

ConnectionsPage::Status ConnectionsPage::status(const Json &provider, const Json &reply, const VekStore &store)
{
    if (!trueAt(provider, "installed"))
        return {QStringLiteral("Не установлен на этом компьютере"), Tone::muted};
    const Json *signedIn = member(provider, "signedIn");
    if (signedIn && signedIn->is_boolean() && !signedIn->get<bool>())
        return {QStringLiteral("Установлен, но вход не выполнен"), Tone::amber};
    if (!trueAt(provider, "runs"))
        return {QStringLiteral("Вход выполнен. Сотрудники через него пока не работают"), Tone::amber};
    QString line = QStringLiteral("Подключён");
    const QString plan = textOf(provider, "plan");
    if (!plan.isEmpty())
        line += QStringLiteral(" · тариф ") + plan;
    if (idOf(provider) == kChatgptId) {
        QStringList names;
        const Json *ids = member(reply, "onChatgpt");
        if (ids && ids->is_array())
            for (const Json &id : *ids) {
                const QString text = textFormOf(id);
                const Staff *staff = store.staffById(text);
                names << (staff ? staff->name : text);
            }
        line += names.isEmpty() ? QStringLiteral(" · пока ни у кого из сотрудников")
                                : QStringLiteral(" · на нём: ") + names.join(QStringLiteral(", "));
    } else {
        line += QStringLiteral(" · основной для сотрудников");
    }
    return {line, Tone::green};
}

ConnectionsPage::Control ConnectionsPage::control(const Json &provider, const Json &reply)
{
    if (!ready(provider))
        return Control::connect;
    if (!trueAt(provider, "runs"))
        return Control::details;
    const QString id = idOf(provider);
    if (id != kClaude || textOf(reply, "active") == id)
        return Control::done;
    return Control::backToClaude;
}

QString ConnectionsPage::noteText(const QString &note)
{
    return capitalised(note) + QLatin1Char('.');
}

ConnectionsPage::ConnectionsPage(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("ConnectionsPage"));
    const LoadedFrame frame = loadedFrame(
        this, QStringLiteral("Подключения"),
        QStringLiteral("Сотрудники работают на твоём ИИ и на твоём компьютере. Ты входишь в свою программу сам, офис её "
                       "только запускает: паролей и ключей он не видит.\n\nClaude — основной. ChatGPT можно подключить "
                       "дополнительно и дать отдельным сотрудникам: открой сотрудника и нажми на его модель."));
    m_refresh = barButton(icons::refresh, QStringLiteral("Проверить снова"), QStringLiteral("refresh"));
    frame.actions->addWidget(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, [this] { load(); });

    QVBoxLayout *list = frame.list;
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    list->addLayout(m_cards);
    m_error = textLabel(QString(), 14, 700, Tone::red);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    list->addWidget(m_error);
    m_view = frame.view;
    connect(m_view, &LoadView::retry, this, [this] { load(); });
    load();
}

QCoro::Task<> ConnectionsPage::load()
{
    QPointer<ConnectionsPage> self(this);
    m_loading = true;
    m_refresh->setEnabled(false);
    const VekApi api = m_store.api;
    std::optional<QString> failure;
    Json reply;
    try {
        const QString path = QStringLiteral("/api/providers");
        const Query query;
        reply = co_await api.get(path, query, 25'000);
    } catch (...) {
        failure = shownText(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    m_refresh->setEnabled(true);
    if (failure) {
        if (m_data) {
            m_error->setText(*failure);
            m_error->show();
        } else {
            m_view->showFailure(*failure);
        }
        co_return;
    }
    m_data = reply.is_object() ? reply : Json::object();
    m_error->hide();
    show(*m_data);
}

void ConnectionsPage::show(const Json &reply)
{
    clearLayout(m_cards);
    for (const Json &provider : mapsOf(reply, "providers"))
        m_cards->addWidget(card(provider, reply));
    m_view->showContent();
}

QWidget *ConnectionsPage::card(const Json &provider, const Json &reply)
{
    const QString id = idOf(provider);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("provider-") + id);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new MarkTile(id == kChatgptId ? icons::chatgpt : icons::claude));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(textLabel(textOf(provider, "name"), 19, 800));
    QString app = textOf(provider, "app");
    const QString version = textOf(provider, "version");
    if (!version.isEmpty())
        app += QLatin1Char(' ') + version;
    names->addWidget(textLabel(app, 13.5, 600, Tone::muted));
    top->addLayout(names, 1);

    QWidget *control = nullptr;
    switch (ConnectionsPage::control(provider, reply)) {
    case Control::done:
        control = new ToneMark(icons::checkCircle, 26, Tone::green);
        break;
    case Control::backToClaude: {
        auto *button = new BusyButton(QStringLiteral("Вернуть на Claude"), std::nullopt, ButtonKind::outlined);
        connect(button, &QPushButton::clicked, this, [this, id] { backToClaude(id); });
        control = button;
        break;
    }
    case Control::details:
    case Control::connect: {
        auto *button = new BusyButton(ConnectionsPage::control(provider, reply) == Control::details
                                           ? QStringLiteral("Подробнее")
                                           : QStringLiteral("Подключить"));
        connect(button, &QPushButton::clicked, this, [this, provider] { openSheet(provider); });
        control = button;
        break;
    }
    }
    control->setObjectName(QStringLiteral("control"));
    top->addWidget(control, 0, Qt::AlignVCenter);
    column->addLayout(top);

    const Status state = status(provider, reply, m_store);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(new ToneMark(std::nullopt, 8, state.tone), 0, Qt::AlignVCenter);
    QLabel *line = textLabel(state.line, 14.5, 800);
    line->setObjectName(QStringLiteral("status"));
    statusRow->addWidget(line, 1);
    column->addLayout(statusRow);
    const QString note = textOf(provider, "note");
    if (!note.isEmpty()) {
        QLabel *shown = textLabel(noteText(note), 13.5, 600, Tone::muted);
        shown->setObjectName(QStringLiteral("note"));
        column->addWidget(shown);
    }
    return new VekCard(inner, QMargins(16, 16, 16, 16));
}

QCoro::Task<> ConnectionsPage::backToClaude(QString id)
{
    QPointer<ConnectionsPage> self(this);
    const VekApi api = m_store.api;
    try {
        Json body{{"id", toStd(id)}};
        co_await api.post(QStringLiteral("/api/providers/active"), body);
    } catch (...) {
        if (self)
            toast(shownText(std::current_exception()));
        co_return;
    }
    if (self)
        co_await load();
}

QCoro::Task<> ConnectionsPage::openSheet(Json provider)
{
    QPointer<ConnectionsPage> self(this);
    BottomSheet *sheet = BottomSheet::open(this, new ConnectSheet(m_store, provider));
    co_await sheet->result();
    if (self)
        co_await load();
}

// ---------------------------------------------------------------------------------------

ConnectSheet::ConnectSheet(VekStore &store, Json provider, QWidget *parent)
    : QWidget(parent), m_store(store), m_provider(std::move(provider)), m_here(MacOffice::isHere(store.api.base()))
{
    setObjectName(QStringLiteral("ConnectSheet"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    redraw();
    armPoll();
}

QString ConnectSheet::loginName() const
{
    if (!m_here)
        return QStringLiteral("Открыть вход на компьютере");
    return idOf(m_provider) == kClaude ? QStringLiteral("Войти в Claude Code") : QStringLiteral("Войти в ChatGPT");
}

void ConnectSheet::armPoll()
{
    m_poll = Clock::get()->alarm(pollMs, this);
    connect(m_poll, &Alarm::rang, this, [this] {
        armPoll();
        check(true);
    });
}

void ConnectSheet::redraw()
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = build();
    m_box->addWidget(m_body);
}

QWidget *ConnectSheet::links() const
{
    const QString address = textOf(m_provider, "install");
    if (address.isEmpty())
        return nullptr;
    auto *box = new WrapRow;
    auto *how = new BusyButton(QStringLiteral("Как поставить"), icons::link, ButtonKind::outlined);
    connect(how, &QPushButton::clicked, box, [address] {
        if (!openAddress(address))
            toast(QStringLiteral("Эту ссылку не открыть: нужен адрес http или https"));
    });
    auto *copy = new BusyButton(QStringLiteral("Скопировать ссылку"), icons::copy, ButtonKind::outlined);
    connect(copy, &QPushButton::clicked, box, [address] {
        QGuiApplication::clipboard()->setText(address);
        toast(QStringLiteral("Ссылка скопирована"));
    });
    box->add(how);
    box->add(copy);
    return box;
}

QWidget *ConnectSheet::build()
{
    const QString id = idOf(m_provider);
    const bool claude = id == kClaude;
    const QString name = textOf(m_provider, "name");
    const QString app = textOf(m_provider, "app");
    const bool installed = trueAt(m_provider, "installed");
    const bool signedIn = trueAt(m_provider, "signedIn");
    const bool isReady = installed && signedIn;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(titleLabel(QStringLiteral("Подключить ") + name, 22));

    // 1. Install.
    QList<QWidget *> controls;
    if (installed) {
        column->addWidget(stepRow(1, true, app + QStringLiteral(" установлен"), QString(), {}));
    } else if (claude && m_here && !MacOfficeOps::get().canInstallClaude()) {
        // This build does not know where to fetch Claude Code: only the manual way.
        if (QWidget *more = links())
            controls << more;
        column->addWidget(stepRow(1, false, QStringLiteral("Поставь Claude Code на этот компьютер"),
                                  QStringLiteral("Эта сборка не умеет ставить Claude Code сама. Поставь его вручную, "
                                                 "здесь всё обновится само."),
                                  controls));
    } else if (claude && m_here) {
        auto *install = new BusyButton(m_installing ? QStringLiteral("Ставлю…") : QStringLiteral("Поставить Claude Code"),
                                        icons::download, ButtonKind::filled, 0, BusyButton::Busy::icon);
        install->setObjectName(QStringLiteral("install"));
        install->setBusy(m_installing);
        connect(install, &QPushButton::clicked, this, [this] { installHere(); });
        controls << install;
        if (m_installFailed)
            if (QWidget *more = links())
                controls << more;
        column->addWidget(stepRow(1, false, QStringLiteral("Поставь Claude Code на этот компьютер"),
                                  m_installing && m_installStep
                                      ? *m_installStep
                                      : QStringLiteral("Нажми кнопку: приложение само скачает и поставит его. Это бесплатно."),
                                  controls));
    } else {
        if (QWidget *more = links())
            controls << more;
        column->addWidget(stepRow(1, false, QStringLiteral("Поставь %1 на компьютер, где работает офис").arg(app),
                                  claude ? QStringLiteral("Проще всего так: открой Vekmora на том компьютере, там есть "
                                                          "кнопка «Поставить Claude Code».")
                                         : QString(),
                                  controls));
    }

    // 2. Sign in.
    const QString remoteHint =
        m_remoteOpened ? QStringLiteral("На компьютере открылось окно входа. Войди там в %1, здесь всё обновится само.").arg(name)
        : m_here       ? QStringLiteral("Нажми кнопку: откроется окно входа и страница %1 в браузере.").arg(name)
                       : QStringLiteral("Вход делается на компьютере офиса. Нажми кнопку: там откроется окно входа.");
    const auto loginButton = [&] {
        auto *button = new BusyButton(m_remoteOpened ? QStringLiteral("Открыть вход ещё раз") : loginName(),
                                       claude ? icons::claude : icons::chatgpt, ButtonKind::filled, 0, BusyButton::Busy::icon);
        button->setObjectName(QStringLiteral("login"));
        button->setBusy(m_remoteBusy);
        connect(button, &QPushButton::clicked, this, [this] { loginOnOffice(); });
        return button;
    };
    if (claude) {
        if (signedIn) {
            column->addWidget(stepRow(2, true, QStringLiteral("Вход в Claude Code выполнен"), QString(), {}));
        } else if (!installed) {
            column->addWidget(stepRow(2, false, QStringLiteral("Войди в Claude Code"),
                                      QStringLiteral("Сначала поставь Claude Code: кнопка входа появится здесь."), {}));
        } else if (m_here) {
            auto *button = new BusyButton(m_loginStarted ? QStringLiteral("Открыть вход ещё раз") : loginName(), icons::claude);
            button->setObjectName(QStringLiteral("login"));
            connect(button, &QPushButton::clicked, this, [this] { loginHere(); });
            column->addWidget(stepRow(
                2, false, QStringLiteral("Войди в Claude Code"),
                m_loginStarted ? QStringLiteral("Открылись терминал и браузер. Войди в браузере в свой аккаунт Claude — это "
                                                "окно само увидит вход.")
                               : QStringLiteral("Вход в приложение Claude не подходит: нужен вход именно в Claude Code. "
                                                "Нажми кнопку — откроется браузер со входом."),
                {button}));
        } else {
            column->addWidget(stepRow(2, false, QStringLiteral("Войди в Claude Code"), remoteHint, {loginButton()}));
        }
    } else {
        const QString title = QStringLiteral("Войди: ключом API OpenAI или аккаунтом ChatGPT");
        if (signedIn)
            column->addWidget(stepRow(2, true, QStringLiteral("Вход выполнен"), QString(), {}));
        else if (!installed)
            column->addWidget(stepRow(2, false, title, QString(), {}));
        else
            column->addWidget(stepRow(2, false, title,
                                      remoteHint + QStringLiteral("\n\nДля работы в фоне OpenAI советует входить ключом API, а "
                                                                  "не подпиской ChatGPT: условия подписки такой запуск "
                                                                  "прямо не описывают."),
                                      {loginButton()}));
    }

    if (!claude && isReady)
        column->addWidget(textLabel(QStringLiteral("Дальше открой сотрудника, нажми на его модель и выбери ChatGPT. "
                                                    "Остальные останутся на Claude."),
                                     14.5, 800));
    if (claude && !signedIn)
        column->addWidget(textLabel(QStringLiteral("Чтобы сотрудники работали, нужна платная подписка Claude: Pro или Max."),
                                    14, 600, Tone::muted));
    if (isReady || m_message) {
        QLabel *said = textLabel(isReady ? QStringLiteral("Готово, %1 подключён.").arg(name) : *m_message, 14.5, 800,
                                 isReady ? Tone::green : Tone::amber);
        said->setObjectName(QStringLiteral("message"));
        column->addWidget(said);
    }
    if (!trueAt(m_provider, "runs"))
        column->addWidget(textLabel(QStringLiteral("Сейчас офис запускает сотрудников только через Claude. Подключение %1 "
                                                    "пригодится, когда появится запуск через него.")
                                         .arg(name),
                                     14, 600, Tone::muted));
    auto *checkButton = new BusyButton(QStringLiteral("Проверить"), std::nullopt, ButtonKind::filled, 52);
    checkButton->setObjectName(QStringLiteral("check"));
    checkButton->setBusy(m_checking);
    connect(checkButton, &QPushButton::clicked, this, [this] { check(false); });
    column->addWidget(checkButton);
    return body;
}

QCoro::Task<> ConnectSheet::check(bool quiet)
{
    if (m_checking || m_installing)
        co_return;
    QPointer<ConnectSheet> self(this);
    if (!quiet) {
        m_checking = true;
        redraw();
    }
    const VekApi api = m_store.api;
    const QString id = idOf(m_provider);
    std::optional<Json> fresh;
    std::optional<QString> failure;
    try {
        const QString path = QStringLiteral("/api/providers");
        const Query query;
        const Json reply = co_await api.get(path, query, 25'000);
        for (const Json &provider : mapsOf(reply, "providers"))
            if (idOf(provider) == id) {
                fresh = provider;
                break;
            }
    } catch (...) {
        failure = shownText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!quiet)
        m_checking = false;
    if (failure) {
        if (!quiet)
            m_message = QStringLiteral("Не получилось спросить офис: ") + *failure;
        redraw();
        co_return;
    }
    if (fresh) {
        m_provider = *fresh;
        if (ConnectionsPage::ready(m_provider)) {
            m_message.reset();
        } else if (!quiet) {
            if (!trueAt(m_provider, "installed"))
                m_message = QStringLiteral("Пока не вижу %1 на компьютере офиса. Если только что поставил — подожди минуту "
                                           "и проверь ещё раз.")
                                .arg(textOf(m_provider, "app"));
            else if (id == kClaude)
                m_message = QStringLiteral("Пока не вижу входа в Claude Code. Вход в приложение Claude не считается: нажми "
                                           "«%1» и войди в окне браузера.")
                                .arg(loginName());
            else
                m_message = QStringLiteral("Пока не вижу входа в ChatGPT. Нажми «%1» и войди в окне на компьютере.")
                                .arg(loginName());
        }
    }
    redraw();
    if (fresh && ConnectionsPage::ready(m_provider)) {
        delete m_poll;
        co_await Clock::get()->sleep(closeMs);
        if (self)
            close();
    }
}

void ConnectSheet::close()
{
    finishLayerOf(this, true);
}

QCoro::Task<> ConnectSheet::installHere()
{
    QPointer<ConnectSheet> self(this);
    m_installing = true;
    m_installFailed = false;
    m_message.reset();
    redraw();
    MacOffice::Step step = [self](const QString &text) {
        if (!self)
            return;
        self->m_installStep = text;
        self->redraw();
    };
    const std::optional<QString> failed = co_await installClaudeHere(m_store, step);
    if (!self)
        co_return;
    m_installing = false;
    m_installStep.reset();
    m_installFailed = failed.has_value();
    m_message = failed;
    redraw();
    if (!failed)
        co_await check(true);
}

QCoro::Task<> ConnectSheet::loginHere()
{
    QPointer<ConnectSheet> self(this);
    const bool opened = co_await MacOfficeOps::get().openClaudeLogin();
    if (!self)
        co_return;
    m_loginStarted = opened;
    if (opened)
        m_message.reset();
    else
        m_message = QStringLiteral("Claude Code не найден на этом компьютере. Поставь его и нажми «Проверить».");
    redraw();
}

QCoro::Task<> ConnectSheet::loginOnOffice()
{
    QPointer<ConnectSheet> self(this);
    m_remoteBusy = true;
    m_message.reset();
    redraw();
    const QString guide = idOf(m_provider) == kClaude ? QStringLiteral("claude-login") : QStringLiteral("codex-login");
    const std::optional<QString> failed = co_await openLoginOnOffice(m_store, guide);
    if (!self)
        co_return;
    m_remoteBusy = false;
    m_remoteOpened = !failed;
    m_message = failed;
    redraw();
}

void openConnections(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new ConnectionsPage(store));
}

} // namespace vek
