#include "vek_office/screens/setup/connect_start.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/setup/local_office_ops.h"
#include "vek_office/core/base/log.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"
#include "vek_office/widgets/vek_logo.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

namespace {

const QString kNodePage = QStringLiteral("https://nodejs.org/en/download");
const QString kClaudePage = QStringLiteral("https://www.anthropic.com/claude-code");

bool flagAt(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_boolean() && value->get<bool>();
}

QString startText(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value ? textFormOf(*value) : QString();
}

} // namespace

ConnectStart::ConnectStart(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_probing(new Spinner(28, 3))
    , m_body(new QWidget)
    , m_installPart(new QWidget)
    , m_installTitle(titleLabel(QString(), 24))
    , m_installText(textLabel(QString(), 15.5, 600, Tone::muted))
    , m_nodeManual(new BusyButton(QStringLiteral("Скачать Node.js вручную"), icons::link, ButtonKind::outlined, 44))
    , m_claudeButton(new BusyButton(QStringLiteral("Поставить Claude Code"), icons::download, ButtonKind::outlined, 44,
                                     BusyButton::Busy::icon))
    , m_claudeNote(textLabel(QStringLiteral("Это займёт минуту-две. Окно можно не закрывать."), 13.5, 600, Tone::muted))
    , m_claudeErrorLine(textLabel(QString(), 14, 700, Tone::red))
    , m_claudeManual(new BusyButton(QStringLiteral("Как поставить вручную"), icons::link, ButtonKind::text))
    , m_runYourself(textLabel(QString(), 14.5, 600, Tone::ink))
    , m_again(new BusyButton(QStringLiteral("Проверить снова"), icons::refresh, ButtonKind::text))
    , m_installButton(new BusyButton(QStringLiteral("Поставить офис"), icons::download, ButtonKind::filled, 52))
    , m_localPart(new QWidget)
    , m_localButton(new BusyButton(QStringLiteral("Подключиться к офису"), icons::building, ButtonKind::filled, 52))
    , m_stepRow(new QWidget)
    , m_stepText(textLabel(QString(), 14, 700, Tone::muted))
    , m_errorLine(textLabel(QString(), 14.5, 700, Tone::red))
    , m_sample(new BusyButton(QStringLiteral("Посмотреть пример офиса"), icons::coffee, ButtonKind::text))
    , m_remoteLink(new BusyButton(QStringLiteral("Офис на другом компьютере: ввести адрес"), icons::globe, ButtonKind::text))
{
    setObjectName(QStringLiteral("ConnectStart"));
    m_column = buildPageFrame(this, QString(), FrameLook::bare(480)).column;

    m_column->addWidget(new VekLogo(30), 0, Qt::AlignLeft);
    m_column->addSpacing(8);
    m_probing->setObjectName(QStringLiteral("probing"));
    m_column->addWidget(m_probing, 0, Qt::AlignHCenter);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    m_column->addWidget(m_body);

    // Installing here: heading, the requirement card, the main button.
    auto *installBox = new QVBoxLayout(m_installPart);
    installBox->setContentsMargins(0, 0, 0, 0);
    installBox->setSpacing(12);
    m_installTitle->setObjectName(QStringLiteral("installTitle"));
    installBox->addWidget(m_installTitle);
    installBox->addWidget(m_installText);

    auto *cardBody = new QWidget;
    auto *card = new QVBoxLayout(cardBody);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(14);
    m_nodeManual->setObjectName(QStringLiteral("nodeManual"));
    connect(m_nodeManual, &QPushButton::clicked, this, [] { openAddress(kNodePage); });
    card->addWidget(requirementLine(m_nodeIcon, m_nodeTitle, m_nodeText, m_nodeManual));
    m_nodeTitle->setObjectName(QStringLiteral("nodeTitle"));

    auto *claudeControl = new QWidget;
    auto *claudeBox = new QVBoxLayout(claudeControl);
    claudeBox->setContentsMargins(0, 0, 0, 0);
    claudeBox->setSpacing(6);
    m_claudeButton->setObjectName(QStringLiteral("installClaude"));
    claudeBox->addWidget(m_claudeButton, 0, Qt::AlignLeft);
    claudeBox->addWidget(m_claudeNote);
    m_claudeErrorLine->setObjectName(QStringLiteral("claudeError"));
    claudeBox->addWidget(m_claudeErrorLine);
    m_claudeManual->setObjectName(QStringLiteral("claudeManual"));
    claudeBox->addWidget(m_claudeManual, 0, Qt::AlignLeft);
    connect(m_claudeButton, &QPushButton::clicked, this, [this] { installClaude(); });
    connect(m_claudeManual, &QPushButton::clicked, this, [] { openAddress(kClaudePage); });
    card->addWidget(requirementLine(m_claudeIcon, m_claudeTitle, m_claudeText, claudeControl));
    m_claudeTitle->setObjectName(QStringLiteral("claudeTitle"));
    m_claudeText->setObjectName(QStringLiteral("claudeText"));

    m_runYourself->setObjectName(QStringLiteral("runYourself"));
    m_runYourself->setText(QStringLiteral(
        "В этой сборке нет самого офиса, поэтому запусти его сам: поставь Node.js 20 или новее и в папке офиса "
        "выполни node server.mjs. Офис напишет в терминале свой адрес и токен. Потом нажми «Проверить снова» — "
        "или введи адрес и токен ниже."));
    card->addWidget(m_runYourself);
    m_again->setObjectName(QStringLiteral("again"));
    connect(m_again, &QPushButton::clicked, this, [this] { check(); });
    card->addWidget(m_again, 0, Qt::AlignLeft);
    installBox->addWidget(new VekCard(cardBody));

    m_installButton->setObjectName(QStringLiteral("install"));
    connect(m_installButton, &QPushButton::clicked, this, [this] { install(); });
    installBox->addWidget(m_installButton);
    body->addWidget(m_installPart);

    // The office that already answers here.
    auto *local = new QVBoxLayout(m_localPart);
    local->setContentsMargins(0, 0, 0, 0);
    local->setSpacing(12);
    local->addWidget(titleLabel(QStringLiteral("На этом компьютере уже есть офис"), 24));
    local->addWidget(textLabel(
        QStringLiteral("Офис работает на этом компьютере. Подключись к нему, а потом подключи телефон по QR-коду."), 15.5,
        600, Tone::muted));
    m_localButton->setObjectName(QStringLiteral("useLocal"));
    connect(m_localButton, &QPushButton::clicked, this, [this] {
        if (m_state.port)
            useLocal(*m_state.port);
    });
    local->addWidget(m_localButton);
    body->addWidget(m_localPart);

    // Status lines.
    auto *stepRow = new QHBoxLayout(m_stepRow);
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->setSpacing(10);
    stepRow->addWidget(new Spinner(16, 2), 0, Qt::AlignVCenter);
    m_stepText->setObjectName(QStringLiteral("step"));
    stepRow->addWidget(m_stepText, 1);
    body->addWidget(m_stepRow);
    m_errorLine->setObjectName(QStringLiteral("error"));
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_errorLine);

    m_sample->setObjectName(QStringLiteral("sample"));
    connect(m_sample, &QPushButton::clicked, this, [this] { showSample(); });
    body->addWidget(m_sample, 0, Qt::AlignLeft);
    m_remoteLink->setObjectName(QStringLiteral("remote"));
    connect(m_remoteLink, &QPushButton::clicked, this, [this] { chooseRemote(); });
    body->addWidget(m_remoteLink, 0, Qt::AlignLeft);
    m_column->addStretch(1);

    VekTheme::follow(this, [this] { render(); });
    render();
    check();
}

QWidget *ConnectStart::requirementLine(AppIcon *&icon, QLabel *&title, QLabel *&text, QWidget *control)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    icon = new AppIcon(icons::checkCircle, 22);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    title = textLabel(QString(), 15.5, 800);
    text = textLabel(QString(), 13.5, 600, Tone::muted);
    column->addWidget(title);
    column->addWidget(text);
    if (control)
        column->addWidget(control);
    row->addLayout(column, 1);
    return line;
}

void ConnectStart::setLine(AppIcon *icon, bool ok, bool soon)
{
    icon->setIcon(ok ? icons::checkCircle : soon ? icons::download : icons::alert);
    icon->setProperty("look", ok ? 0 : soon ? 1 : 2);
    const VekColors &c = VekTheme::vek(icon);
    icon->setColor(ok ? c.green : soon ? c.muted : c.amber);
}

QString ConnectStart::stepLine(const QString &step)
{
    if (step.isEmpty())
        return step;
    return step.left(1).toUpper() + step.mid(1) + QChar(0x2026);
}

void ConnectStart::render()
{
    const State &s = m_state;
    MacOfficeOps &ops = MacOfficeOps::get();
    m_probing->setVisible(!s.probed);
    m_body->setVisible(s.probed);
    if (!s.probed)
        return;

    const bool here = !s.port;
    const bool engine = ops.hasEngine();
    m_installPart->setVisible(here);
    m_localPart->setVisible(!here);
    m_localButton->setAllowed(!s.busy);
    m_localButton->setBusy(s.busy && !here);

    if (engine) {
        m_installTitle->setText(QStringLiteral("Поставь офис на этот компьютер"));
        m_installText->setText(QStringLiteral(
            "Офис будет работать на этом компьютере: здесь живут сотрудники, файлы и задачи. Он запускается сам при "
            "включении компьютера, телефон подключается к нему по QR-коду."));
    } else {
        m_installTitle->setText(QStringLiteral("Запусти офис на этом компьютере"));
        m_installText->setText(QStringLiteral(
            "Офис работает на этом компьютере: здесь живут сотрудники, файлы и задачи. Телефон подключается к нему по "
            "QR-коду."));
    }

    // Node.js: found; fetched with the office; or only by hand (a failed download, or a
    // build that cannot fetch it here).
    const bool nodeOk = s.nodeLabel.has_value();
    const bool fetchable = engine && ops.canFetchNode();
    const bool nodeSoon = !nodeOk && !s.nodeFailed && fetchable;
    setLine(m_nodeIcon, nodeOk, nodeSoon);
    if (nodeOk) {
        m_nodeTitle->setText(*s.nodeLabel);
        m_nodeText->setText(QStringLiteral("На нём работает офис."));
    } else if (nodeSoon) {
        m_nodeTitle->setText(QStringLiteral("Node.js поставится сам"));
        m_nodeText->setText(QStringLiteral("Бесплатная программа, на которой работает офис. Приложение скачает её само "
                                           "вместе с офисом: около 50 МБ с сайта %1.")
                                .arg(ops.nodeSiteHost()));
    } else if (s.nodeFailed) {
        m_nodeTitle->setText(QStringLiteral("Node.js не скачался"));
        m_nodeText->setText(QStringLiteral("Бесплатная программа, на которой работает офис. Нажми «Поставить офис» ещё раз. "
                                           "Не выходит — поставь её вручную (версию LTS) и нажми «Проверить снова»."));
    } else {
        m_nodeTitle->setText(QStringLiteral("Нужен Node.js"));
        m_nodeText->setText(QStringLiteral("Бесплатная программа, на которой работает офис. Поставь её вручную "
                                           "(версию LTS, 20 или новее) и нажми «Проверить снова»."));
    }
    m_nodeManual->setVisible(!nodeOk && !nodeSoon);

    // A build that does not know where to fetch Claude Code offers only the manual way.
    const bool claudeOk = s.claudePath.has_value();
    const bool claudeHere = ops.canInstallClaude();
    setLine(m_claudeIcon, claudeOk, false);
    m_claudeTitle->setText(claudeOk ? QStringLiteral("Claude Code") : QStringLiteral("Нужен Claude Code"));
    m_claudeText->setText(claudeOk ? QStringLiteral("На нём работают сотрудники.")
                          : claudeHere
                              ? QStringLiteral("На нём работают сотрудники. Офис можно поставить и без него, но задачи "
                                               "выполняться не будут. Для работы нужна платная подписка Claude: Pro или Max.")
                              : QStringLiteral("На нём работают сотрудники. Эта сборка не умеет ставить Claude Code сама: "
                                               "поставь его вручную и нажми «Проверить снова». Для работы нужна платная "
                                               "подписка Claude: Pro или Max."));
    m_claudeButton->parentWidget()->setVisible(!claudeOk);
    m_claudeButton->setVisible(claudeHere);
    m_claudeButton->setLabel(s.installingClaude ? QStringLiteral("Ставлю Claude Code…") : QStringLiteral("Поставить Claude Code"));
    m_claudeButton->setBusy(s.installingClaude);
    m_claudeButton->setAllowed(!s.busy && !s.installingClaude);
    m_claudeNote->setVisible(s.installingClaude);
    m_claudeErrorLine->setVisible(s.claudeError.has_value());
    m_claudeManual->setVisible(s.claudeError.has_value() || !claudeHere);
    if (s.claudeError)
        m_claudeErrorLine->setText(*s.claudeError);

    m_runYourself->setVisible(!engine);
    m_again->setVisible(!engine || !nodeOk || !claudeOk);
    m_again->setAllowed(!s.busy && !s.installingClaude);
    m_installButton->setVisible(engine);
    m_installButton->setBusy(s.busy && here);
    m_installButton->setAllowed(!s.busy && !s.installingClaude);

    m_stepRow->setVisible(s.step.has_value());
    if (s.step)
        m_stepText->setText(stepLine(*s.step));
    m_errorLine->setVisible(s.error.has_value());
    if (s.error)
        m_errorLine->setText(*s.error);

    m_sample->setEnabled(!s.busy);
    m_remoteLink->setVisible(!s.remote);
}

void ConnectStart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after the store came back to setup: look at this computer afresh.
    if (m_shownOnce && m_state.probed && !m_state.busy)
        check();
    m_shownOnce = true;
}

QCoro::Task<> ConnectStart::check()
{
    QPointer<ConnectStart> self(this);
    MacOfficeOps &ops = MacOfficeOps::get();
    const int run = ++m_checking;
    std::optional<MacOffice::NodeFound> node;
    std::optional<QString> claude;
    std::optional<int> port;
    try {
        node = co_await ops.node();
        if (!self)
            co_return;
        claude = co_await ops.claude();
        if (!self)
            co_return;
        port = co_await ops.runningPort();
    } catch (...) {
        // A probe that fails finds nothing.
        logPassedOver(lcScreens(), "a look at this computer failed", std::current_exception());
    }
    if (!self || run != m_checking)
        co_return;
    m_state.probed = true;
    if (node) {
        m_state.nodeLabel = QStringLiteral("Node.js ") + node->version;
        m_state.nodeFailed = false;
    } else {
        m_state.nodeLabel.reset();
    }
    m_state.claudePath = claude;
    if (claude)
        m_state.claudeError.reset();
    m_state.port = port;
    render();
}

QCoro::Task<> ConnectStart::install()
{
    if (m_state.busy || m_state.installingClaude)
        co_return;
    // The pairing page goes on the app's page stack even when the root has replaced this
    // screen by the time the office answers.
    QPointer<Navigator> nav = Navigator::of(this);
    if (!nav)
        nav = Navigator::app();
    QPointer<ConnectStart> self(this);
    VekStore &store = m_store;
    m_state.busy = true;
    m_state.error.reset();
    render();

    const MacOffice::Step step = [self](const QString &text) {
        if (!self)
            return;
        self->m_state.step = text;
        self->render();
    };
    Json result;
    std::optional<QString> raised;
    try {
        result = co_await MacOfficeOps::get().install(step);
    } catch (...) {
        raised = shownText(std::current_exception());
    }
    if (!self)
        co_return;
    if (raised) {
        // The installer could not even run: say why, give the buttons back, look again.
        m_state.busy = false;
        m_state.step.reset();
        m_state.error = *raised;
        render();
        co_await check();
        co_return;
    }
    if (flagAt(result, "ok")) {
        m_state.step = QStringLiteral("подключаюсь");
        render();
        const QString url = startText(result, "url");
        const QString token = startText(result, "token");
        const std::optional<QString> refused = co_await store.saveServer(url, token);
        const bool online = store.conn == Conn::online;
        if (self) {
            m_state.busy = false;
            m_state.step.reset();
            if (!online)
                m_state.error = refused ? *refused : store.connError.value_or(QStringLiteral("офис поставлен, но не отвечает"));
            render();
        }
        if (online && nav)
            nav->push(new PairQrPage(store, true));
        co_return;
    }
    m_state.busy = false;
    m_state.step.reset();
    const QString error = startText(result, "error");
    m_state.error = error.isEmpty() ? QStringLiteral("не получилось") : error;
    m_state.nodeFailed = flagAt(result, "needNode");
    render();
    co_await check();
}

QCoro::Task<> ConnectStart::useLocal(int port)
{
    if (m_state.busy)
        co_return;
    QPointer<ConnectStart> self(this);
    m_state.busy = true;
    render();
    const QString token = MacOfficeOps::get().localToken(port);
    const QString address = QStringLiteral("http://localhost:%1").arg(port);
    co_await m_store.saveServer(address, token);
    if (!self)
        co_return;
    m_state.busy = false;
    render();
}

QCoro::Task<> ConnectStart::installClaude()
{
    if (m_state.busy || m_state.installingClaude)
        co_return;
    QPointer<ConnectStart> self(this);
    MacOfficeOps &ops = MacOfficeOps::get();
    m_state.installingClaude = true;
    m_state.claudeError.reset();
    render();
    std::optional<QString> message;
    std::optional<QString> path;
    try {
        message = co_await ops.installClaude();
        if (self)
            path = co_await ops.claude();
    } catch (...) {
        message = QStringLiteral("Claude Code не поставился: ") + shownText(std::current_exception());
    }
    if (!self)
        co_return;
    m_state.installingClaude = false;
    m_state.claudePath = path;
    if (path)
        m_state.claudeError.reset();
    else
        m_state.claudeError = message.value_or(QStringLiteral("Claude Code не поставился. Попробуй ещё раз."));
    render();
}

QCoro::Task<> ConnectStart::showSample()
{
    if (m_state.busy)
        co_return;
    co_await m_store.enterDemo();
}

void ConnectStart::chooseRemote()
{
    if (m_state.remote)
        return;
    m_state.remote = true;
    m_form = new ServerForm(m_store);
    // The form takes the link's place for as long as this screen lives.
    auto *body = static_cast<QVBoxLayout *>(m_body->layout());
    body->insertWidget(body->indexOf(m_remoteLink), m_form);
    render();
    // The link that opened the form is gone: the address is what comes next, so a
    // keyboard stays in the form instead of starting over at the top.
    m_form->show();
    m_form->urlField()->setFocus(Qt::OtherFocusReason);
}

} // namespace vek
