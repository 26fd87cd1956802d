#include "vek_office/screens/setup/onboarding_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/engine/local_office.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/open_settings.h"
#include "vek_office/screens/setup/local_office_ops.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/setup/ai_setup.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_logo.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>

namespace vek {

namespace {

// A button whose label wraps: as tall as its label needs at the width the button gets.
class WrapButton final : public QPushButton {
public:
    WrapButton()
    {
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return layout() != nullptr; }
    int heightForWidth(int width) const override
    {
        return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
    }
    QSize sizeHint() const override
    {
        QSize hint = QPushButton::sizeHint();
        if (layout())
            hint.setHeight(heightForWidth(width() > 0 ? width() : hint.width()));
        return hint;
    }
};

const QString kClaudeDownload = QStringLiteral("https://www.anthropic.com/claude-code");

bool isTrue(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool isFalse(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_boolean() && !value->get<bool>();
}

QString textOr(const Json &map, const char *key, const QString &fallback)
{
    const Json *value = member(map, key);
    return value ? textFormOf(*value) : fallback;
}

} // namespace

OnboardingPage::OnboardingPage(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_phases(new QStackedWidget)
{
    setObjectName(QStringLiteral("OnboardingPage"));
    fillWithPageColour(this);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_phases);
    m_waiting = buildWaiting();
    m_intro = buildIntro();
    m_login = buildLogin();
    m_team = buildTeamPage();
    m_phases->addWidget(m_waiting);
    m_phases->addWidget(m_intro);
    m_phases->addWidget(m_login);
    m_phases->addWidget(m_team);
    render();
    // Both start at once; neither waits for the other.
    refresh();
    checkAi();
}

OnboardingPage::~OnboardingPage()
{
    delete m_pollTimer;
    delete m_aiTimer;
}

// ----- Phases -----------------------------------------------------------------------------

OnboardingPage::Phase OnboardingPage::phase() const
{
    if (m_status == QLatin1String("thinking"))
        return Phase::thinking;
    if (m_status == QLatin1String("installing"))
        return Phase::installing;
    if (m_status == QLatin1String("ready") && m_proposal)
        return Phase::review;
    if (!m_aiReady)
        return Phase::checking;
    return *m_aiReady ? Phase::intro : Phase::login;
}

QWidget *OnboardingPage::buildWaiting()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    // Centred between stretches rather than by an alignment: an aligned box gets the width
    // of its size hint, narrower than the one its wrapped texts were measured at.
    auto *inner = new QWidget;
    inner->setMaximumWidth(560);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(inner);
    column->setSpacing(14);
    column->addWidget(new Spinner(34, 3), 0, Qt::AlignHCenter);
    m_waitTitle = titleLabel(QString(), 24);
    m_waitTitle->setObjectName(QStringLiteral("waitTitle"));
    m_waitTitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_waitTitle);
    m_waitText = textLabel(QString(), 15.5, 600, Tone::muted);
    m_waitText->setObjectName(QStringLiteral("waitText"));
    m_waitText->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_waitText);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(inner, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    return page;
}

void OnboardingPage::render()
{
    const Phase now = phase();
    switch (now) {
    case Phase::thinking:
        m_waitTitle->setText(QStringLiteral("Директор собирает команду…"));
        m_waitText->setText(m_fromChats
                                ? QStringLiteral("Смотрит, чем ты уже занимался со своим ИИ на этом компьютере, и думает, "
                                                 "кто тебе нужен. Это займёт около минуты.")
                                : QStringLiteral("Читает твой рассказ и думает, кто тебе нужен. Это займёт около минуты."));
        m_phases->setCurrentWidget(m_waiting);
        break;
    case Phase::installing:
        m_waitTitle->setText(QStringLiteral("Обустраиваю офис…"));
        m_waitText->setText(QStringLiteral("Расставляю столы, завожу папки и кладу инструкции отделов. Инструменты докачаются "
                                           "в фоне: Настройки → Готовые отделы."));
        m_phases->setCurrentWidget(m_waiting);
        break;
    case Phase::checking:
        m_waitTitle->setText(QStringLiteral("Проверяю офис…"));
        m_waitText->setText(QStringLiteral("Смотрю, подключён ли твой ИИ на компьютере."));
        m_phases->setCurrentWidget(m_waiting);
        break;
    case Phase::review:
        renderTeam();
        m_phases->setCurrentWidget(m_team);
        break;
    case Phase::intro:
        renderIntro();
        m_phases->setCurrentWidget(m_intro);
        break;
    case Phase::login:
        renderLogin();
        m_phases->setCurrentWidget(m_login);
        break;
    }
}

void OnboardingPage::armPoll(qint64 ms)
{
    delete m_pollTimer;
    m_pollTimer = Clock::get()->alarm(ms, this);
    connect(m_pollTimer, &Alarm::rang, this, [this] {
        // Never deleted inside its own signal: let it go first.
        if (Alarm *rung = m_pollTimer) {
            m_pollTimer = nullptr;
            rung->deleteLater();
        }
        refresh();
    });
}

void OnboardingPage::armAi(qint64 ms)
{
    delete m_aiTimer;
    m_aiTimer = Clock::get()->alarm(ms, this);
    connect(m_aiTimer, &Alarm::rang, this, [this] {
        if (Alarm *rung = m_aiTimer) {
            m_aiTimer = nullptr;
            rung->deleteLater();
        }
        checkAi();
    });
}

// ----- Provider check and onboarding poll --------------------------------------------------

QCoro::Task<> OnboardingPage::checkAi()
{
    delete m_aiTimer;
    QPointer<OnboardingPage> self(this);
    const VekApi api = m_store.api;
    Json reply;
    bool failed = false;
    try {
        reply = co_await api.get(QStringLiteral("/api/providers"));
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // An engine without a provider list lets onboarding go on; while the AI step shows,
        // keep asking.
        if (!m_aiReady) {
            m_aiReady = true;
            render();
        } else if (!*m_aiReady) {
            armAi(3000);
        }
        co_return;
    }
    QList<Json> entries;
    if (const Json *list = member(reply, "providers"); list && list->is_array())
        for (const Json &entry : *list)
            if (entry.is_object())
                entries << entry;
    Json chosen = Json::object();
    const Json *active = member(reply, "active");
    for (const Json &entry : entries)
        if (active && member(entry, "id") && *member(entry, "id") == *active) {
            chosen = entry;
            break;
        }
    if (chosen.empty() && !entries.isEmpty())
        chosen = entries.first();
    const bool ready = chosen.empty() || (isTrue(chosen, "installed") && !isFalse(chosen, "signedIn"));
    m_provider = chosen;
    m_aiReady = ready;
    render();
    if (!ready)
        armAi(3000);
}

qint64 OnboardingPage::pollBackoffMs(int failures)
{
    qint64 ms = 2000;
    for (int i = 1; i < failures && ms < 30000; ++i)
        ms *= 2;
    return std::min<qint64>(ms, 30000);
}

QCoro::Task<> OnboardingPage::refresh()
{
    QPointer<OnboardingPage> self(this);
    const VekApi api = m_store.api;
    const int turn = m_statusTurn;
    Json reply;
    bool failed = false;
    try {
        reply = co_await api.get(QStringLiteral("/api/onboard"));
    } catch (...) {
        failed = true;
    }
    // The owner started something while the answer was on its way: it tells of before.
    if (!self || turn != m_statusTurn)
        co_return;
    if (failed || !reply.is_object()) {
        // While the engine thinks, a lost poll must not leave the waiting screen up for
        // good: ask again, less and less often.
        if (m_status == QLatin1String("thinking"))
            armPoll(pollBackoffMs(++m_pollFailures));
        co_return;
    }
    m_pollFailures = 0;
    std::optional<QString> error;
    if (const Json *value = member(reply, "error"))
        error = textFormOf(*value);
    static const QRegularExpression loggedOut(QStringLiteral("not logged in|/login|войди"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (error && loggedOut.match(*error).hasMatch())
        checkAi();
    const Json *status = member(reply, "status");
    m_status = status ? textFormOf(*status) : QStringLiteral("null");
    m_error = error;
    const Json *proposal = member(reply, "proposal");
    m_proposal = proposal && proposal->is_object() ? std::optional<Json>(*proposal) : std::nullopt;
    const Json *history = member(reply, "history");
    m_history = history && history->is_object() ? std::optional<Json>(*history) : std::nullopt;
    render();
    delete m_pollTimer;
    if (m_status == QLatin1String("thinking"))
        armPoll(2000);
}

// ----- Description step --------------------------------------------------------------------

QWidget *OnboardingPage::buildIntro()
{
    auto *step = new QWidget;
    QVBoxLayout *column = buildPageFrame(step, QString(), FrameLook::bare(560)).column;
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->addStretch(1);
    header->addWidget(new VekLogo(30), 0, Qt::AlignVCenter);
    header->addStretch(1);
    QPushButton *connections = barButton(icons::plug, QStringLiteral("Подключения"), QStringLiteral("connections"));
    connect(connections, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::app())
            openConnections(nav, m_store);
    });
    header->addWidget(connections);
    column->addLayout(header);

    column->addWidget(titleLabel(QStringLiteral("Привет! Расскажи про свой бизнес"), 26));
    column->addWidget(textLabel(QStringLiteral("Чем занимаешься, кто твои клиенты и что хочется поручить команде. Директор "
                                                "подберёт сотрудников под твоё дело — лишних уберёшь сам."),
                                 15.5, 600, Tone::muted));
    m_about = new VoiceTextField(QStringLiteral("Например: у меня небольшая пекарня в Алматы…"), 5, 10);
    m_about->setObjectName(QStringLiteral("about"));
    column->addWidget(m_about);

    const QStringList examples{
        QStringLiteral("Кофейня у дома: хочу больше постоянных гостей по утрам и регулярный Instagram"),
        QStringLiteral("Интернет-магазин одежды: карточки товаров, реклама, ответы покупателям"),
        QStringLiteral("Студия маникюра: записи в будни, соцсети, отзывы и учёт денег"),
    };
    for (const QString &example : examples) {
        auto *chip = new WrapButton;
        chip->setObjectName(QStringLiteral("example"));
        setButtonKind(chip, ButtonKind::outlined);
        chip->setCursor(Qt::PointingHandCursor);
        // The rule names the button: a bare declaration would pad the label inside too.
        chip->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 14px; min-height: 24px; }"));
        auto *label = textLabel(example, 13.5, 700);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *box = new QHBoxLayout(chip);
        box->setContentsMargins(14, 8, 14, 8);
        box->addWidget(label);
        connect(chip, &QPushButton::clicked, this, [this, example] { m_about->setText(example); });
        column->addWidget(chip);
    }
    m_introError = textLabel(QString(), 14.5, 700, Tone::red);
    m_introError->setObjectName(QStringLiteral("introError"));
    column->addWidget(m_introError);

    auto *team = new BusyButton(QStringLiteral("Подобрать команду"), icons::personPlus, ButtonKind::filled, 54);
    team->setObjectName(QStringLiteral("propose"));
    connect(team, &QPushButton::clicked, this, [this] { propose(false); });
    column->addWidget(team);
    auto *chats = new BusyButton(QStringLiteral("Посмотри мои чаты и предложи сам"), icons::clock, ButtonKind::outlined, 54);
    chats->setObjectName(QStringLiteral("fromChats"));
    connect(chats, &QPushButton::clicked, this, [this] { propose(true); });
    column->addWidget(chats);
    auto *note = textLabel(QStringLiteral("Офис прочитает на компьютере начало твоих чатов с ИИ (папки и первые фразы запросов) "
                                           "и предложит команду под то, чем ты уже занимаешься. Это уходит только в твой же ИИ."),
                            13, 600, Tone::muted);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
    column->addStretch(1);
    return step;
}

void OnboardingPage::renderIntro()
{
    m_introError->setVisible(m_error.has_value());
    if (m_error)
        m_introError->setText(*m_error);
}

QCoro::Task<> OnboardingPage::propose(bool fromChats)
{
    const QString about = m_about->text().trimmed();
    if (!fromChats && about.size() < 20) {
        m_error = QStringLiteral("Расскажи чуть подробнее: чем занимаешься и что хочешь поручить команде.");
        render();
        co_return;
    }
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    m_status = QStringLiteral("thinking");
    ++m_statusTurn;
    m_fromChats = fromChats;
    m_error.reset();
    m_removed.clear();
    m_extras.clear();
    m_pollFailures = 0;
    render();
    QPointer<OnboardingPage> self(this);
    const VekApi api = m_store.api;
    Json body = Json::object();
    body["about"] = toStd(about);
    if (fromChats)
        body["fromChats"] = true;
    std::optional<QString> failure;
    try {
        co_await api.post(QStringLiteral("/api/onboard/propose"), body);
    } catch (...) {
        failure = shownText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_status = QStringLiteral("error");
        m_error = failure;
        render();
        co_return;
    }
    armPoll(2000);
}

// ----- AI step -----------------------------------------------------------------------------

bool OnboardingPage::isHere() const
{
    return MacOffice::isHere(m_store.api.base());
}

bool OnboardingPage::isClaude() const
{
    return textOr(m_provider, "id", QStringLiteral("claude")) == QLatin1String("claude");
}

QString OnboardingPage::providerName() const
{
    return textOr(m_provider, "name", QStringLiteral("Claude"));
}

QString OnboardingPage::toolTitle() const
{
    return textOr(m_provider, "app", QStringLiteral("Claude Code"));
}

OnboardingPage::AiCase OnboardingPage::aiCase() const
{
    const bool installed = isTrue(m_provider, "installed");
    const bool here = isHere();
    const bool claude = isClaude();
    if (installed)
        return here && claude ? AiCase::loginHere : AiCase::loginThere;
    if (!here)
        return AiCase::goThere;
    return claude ? AiCase::installHere : AiCase::download;
}

QString OnboardingPage::aiTitle() const
{
    return isTrue(m_provider, "installed") ? QStringLiteral("Войди в %1").arg(providerName())
                                           : QStringLiteral("Поставь %1").arg(toolTitle());
}

QString OnboardingPage::aiText() const
{
    if (isTrue(m_provider, "installed"))
        return QStringLiteral("Сотрудники работают на твоём аккаунте %1. Войди в него один раз, и директор подберёт тебе команду. "
                              "Пароль вводишь ты сам в браузере, офис его не видит.")
            .arg(providerName());
    if (isHere())
        return QStringLiteral("Сотрудники работают через %1 на этом компьютере. Поставь его одной кнопкой, потом войди в свой "
                              "аккаунт %2.")
            .arg(toolTitle(), providerName());
    return QStringLiteral("Сотрудники работают через %1 на компьютере офиса. Его нужно один раз поставить там и войти в свой "
                          "аккаунт %2.")
        .arg(toolTitle(), providerName());
}

QString OnboardingPage::aiActionLabel() const
{
    switch (aiCase()) {
    case AiCase::loginHere:
        return m_loginOpened ? QStringLiteral("Открыть вход ещё раз") : QStringLiteral("Войти в %1").arg(providerName());
    case AiCase::loginThere:
        if (m_loginOpenedThere)
            return QStringLiteral("Открыть вход ещё раз");
        return isHere() ? QStringLiteral("Войти в %1").arg(providerName()) : QStringLiteral("Открыть вход на компьютере");
    case AiCase::goThere:
        return {};
    case AiCase::download:
        return QStringLiteral("Скачать %1").arg(toolTitle());
    case AiCase::installHere:
        return m_aiInstalling ? QStringLiteral("Ставлю %1…").arg(toolTitle()) : QStringLiteral("Поставить %1").arg(toolTitle());
    }
    return {};
}

QWidget *OnboardingPage::buildLogin()
{
    auto *step = new QWidget;
    QVBoxLayout *column = buildPageFrame(step, QString(), FrameLook::bare(560)).column;
    column->setSpacing(12);
    column->addWidget(new VekLogo(30), 0, Qt::AlignHCenter);
    auto *stepLabel = textLabel(QStringLiteral("Шаг 1 из 2"), 13.5, 900, Tone::muted);
    QFont spaced = stepLabel->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    stepLabel->setFont(spaced);
    column->addWidget(stepLabel);
    m_loginTitle = titleLabel(QString(), 26);
    m_loginTitle->setObjectName(QStringLiteral("aiTitle"));
    column->addWidget(m_loginTitle);
    m_loginText = textLabel(QString(), 15.5, 600, Tone::muted);
    m_loginText->setObjectName(QStringLiteral("aiText"));
    column->addWidget(m_loginText);
    m_claudeNote = textLabel(QStringLiteral("Чтобы сотрудники работали, нужна платная подписка Claude: Pro или Max."), 14.5,
                             800, Tone::muted);
    column->addWidget(m_claudeNote);

    m_aiAction = new BusyButton(QString(), icons::claude, ButtonKind::filled, 54, BusyButton::Busy::icon);
    m_aiAction->setObjectName(QStringLiteral("aiAction"));
    connect(m_aiAction, &QPushButton::clicked, this, [this] {
        switch (aiCase()) {
        case AiCase::loginHere:
            openLogin();
            break;
        case AiCase::loginThere:
            openLoginThere();
            break;
        case AiCase::download:
            openAddress(textOr(m_provider, "install", kClaudeDownload));
            break;
        case AiCase::installHere:
            installClaude();
            break;
        case AiCase::goThere:
            break;
        }
    });
    column->addWidget(m_aiAction);
    m_goThere = textLabel(QString(), 15, 800);
    m_goThere->setObjectName(QStringLiteral("goThere"));
    column->addWidget(m_goThere);
    m_aiErrorLine = textLabel(QString(), 14.5, 700, Tone::red);
    m_aiErrorLine->setObjectName(QStringLiteral("aiError"));
    column->addWidget(m_aiErrorLine);
    m_manual = new BusyButton(QStringLiteral("Как поставить вручную"), icons::link, ButtonKind::text);
    m_manual->setObjectName(QStringLiteral("manual"));
    connect(m_manual, &QPushButton::clicked, this, [this] { openAddress(textOr(m_provider, "install", kClaudeDownload)); });
    column->addWidget(m_manual, 0, Qt::AlignLeft);

    auto *status = new QHBoxLayout;
    status->setSpacing(10);
    status->addWidget(new Spinner(18, 2), 0, Qt::AlignVCenter);
    m_aiStatus = textLabel(QString(), 14, 800, Tone::muted);
    m_aiStatus->setObjectName(QStringLiteral("aiStatus"));
    status->addWidget(m_aiStatus, 1);
    column->addLayout(status);
    auto *again = new BusyButton(QStringLiteral("Проверить снова"), icons::refresh, ButtonKind::text);
    again->setObjectName(QStringLiteral("aiAgain"));
    connect(again, &QPushButton::clicked, this, [this] { checkAi(); });
    column->addWidget(again, 0, Qt::AlignLeft);
    column->addStretch(1);
    return step;
}

void OnboardingPage::renderLogin()
{
    const AiCase now = aiCase();
    const bool claude = isClaude();
    m_loginTitle->setText(aiTitle());
    m_loginText->setText(aiText());
    m_claudeNote->setVisible(claude);

    m_aiAction->setVisible(now != AiCase::goThere);
    m_aiAction->setLabel(aiActionLabel());
    std::optional<IconData> icon;
    switch (now) {
    case AiCase::loginHere:
        icon = icons::claude;
        break;
    case AiCase::loginThere:
        icon = claude ? icons::claude : icons::chatgpt;
        break;
    case AiCase::download:
        icon = icons::link;
        break;
    case AiCase::installHere:
        icon = icons::download;
        break;
    case AiCase::goThere:
        break;
    }
    m_aiAction->setIconData(icon);
    m_aiAction->setBusy((now == AiCase::loginThere && m_loginBusy) || (now == AiCase::installHere && m_aiInstalling));

    m_goThere->setVisible(now == AiCase::goThere);
    m_goThere->setText(claude ? QStringLiteral("Открой Vekmora на компьютере, где работает офис, и нажми там «Поставить %1». "
                                               "Больше ничего ставить не нужно.")
                                    .arg(toolTitle())
                              : QStringLiteral("Поставь %1 на компьютер, где работает офис.").arg(toolTitle()));
    std::optional<QString> error;
    if (now == AiCase::loginThere)
        error = m_loginError;
    else if (now == AiCase::installHere)
        error = m_aiError;
    m_aiErrorLine->setVisible(error.has_value());
    if (error)
        m_aiErrorLine->setText(*error);
    m_manual->setVisible(now == AiCase::goThere || (now == AiCase::installHere && m_aiError));

    QString status;
    if (m_aiInstalling)
        status = m_aiStep.value_or(QStringLiteral("Ставлю %1…").arg(toolTitle()));
    else if (m_loginOpened)
        status = QStringLiteral("Открылся терминал и браузер. Войди в аккаунт — этот экран сам перейдёт дальше.");
    else if (m_loginOpenedThere)
        status = QStringLiteral("На компьютере открылось окно входа. Войди там в %1, здесь всё обновится само.").arg(providerName());
    else if (isTrue(m_provider, "installed"))
        status = QStringLiteral("Жду входа — экран сам перейдёт дальше.");
    else
        status = QStringLiteral("Жду, когда появится %1. Экран сам перейдёт дальше.").arg(toolTitle());
    m_aiStatus->setText(status);
}

QCoro::Task<> OnboardingPage::openLogin()
{
    QPointer<OnboardingPage> self(this);
    bool opened = false;
    try {
        opened = co_await MacOfficeOps::get().openClaudeLogin();
    } catch (...) {
        opened = false;
    }
    if (!self)
        co_return;
    m_loginOpened = opened;
    if (!opened)
        toast(QStringLiteral("Claude Code не найден на этом компьютере. Поставь его и вернись сюда."));
    render();
    co_await checkAi();
}

QCoro::Task<> OnboardingPage::openLoginThere()
{
    if (m_loginBusy)
        co_return;
    QPointer<OnboardingPage> self(this);
    m_loginBusy = true;
    m_loginError.reset();
    render();
    const QString guide = textOr(m_provider, "id", QStringLiteral("claude")) == QLatin1String("chatgpt")
                              ? QStringLiteral("codex-login")
                              : QStringLiteral("claude-login");
    const std::optional<QString> error = co_await openLoginOnOffice(m_store, guide);
    if (!self)
        co_return;
    m_loginBusy = false;
    m_loginOpenedThere = !error;
    m_loginError = error;
    render();
    co_await checkAi();
}

QCoro::Task<> OnboardingPage::installClaude()
{
    if (m_aiInstalling)
        co_return;
    QPointer<OnboardingPage> self(this);
    m_aiInstalling = true;
    m_aiError.reset();
    render();
    const MacOffice::Step step = [self](const QString &text) {
        if (!self)
            return;
        self->m_aiStep = text;
        self->render();
    };
    const std::optional<QString> error = co_await installClaudeHere(m_store, step);
    if (!self)
        co_return;
    m_aiInstalling = false;
    m_aiStep.reset();
    m_aiError = error;
    render();
    co_await checkAi();
}

} // namespace vek
