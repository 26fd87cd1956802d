#include "vek_office/screens/settings/setup_page.h"

#include "vek_office/core/store/setup_act.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/settings/setup_request_card.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace vek {

namespace {

const QString kChecking = QStringLiteral("Проверяю, что подключено. Это до минуты…");

class NeedsBox final : public QWidget {
public:
    explicit NeedsBox(QWidget *content)
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(12, 10, 12, 10);
        box->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintNeedsBox(this); }
};

} // namespace

// ---------------------------------------------------------------------------------------

QString SetupPage::stateText(const Json &guide)
{
    const QString status = textOf(guide, "status");
    if (status == QLatin1String("ok"))
        return QStringLiteral("Подключено");
    if (status == QLatin1String("auth"))
        return QStringLiteral("Нужно войти заново");
    if (status == QLatin1String("failed"))
        return QStringLiteral("Не отвечает");
    if (status == QLatin1String("pending"))
        return QStringLiteral("Ждёт подтверждения");
    if (status == QLatin1String("missing"))
        return QStringLiteral("Не подключено");
    return textOf(guide, "summary");
}

Tone SetupPage::stateTone(const Json &guide)
{
    const QString status = textOf(guide, "status");
    if (status == QLatin1String("ok"))
        return Tone::green;
    if (status == QLatin1String("auth") || status == QLatin1String("failed") || status == QLatin1String("pending"))
        return Tone::amber;
    return Tone::muted;
}

SetupPage::SetupPage(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store)
{
    setObjectName(QStringLiteral("SetupPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Сервисы"), FrameLook::form(720));
    m_column = frame.column;
    QPushButton *again = barButton(icons::refresh, QStringLiteral("Проверить снова"), QStringLiteral("refresh"));
    frame.actions->addWidget(again);
    connect(again, &QPushButton::clicked, this, [this] { this->store().loadSetup(true); });
    followStore(this);
    store.loadSetup(true);
}

void SetupPage::refresh()
{
    const std::optional<Json> &doc = store().setup;
    if (m_built && doc == m_shown)
        return;
    m_built = true;
    m_shown = doc;
    clearLayout(m_column);
    if (!doc) {
        m_column->addStretch(1);
        m_column->addWidget(new Spinner(28, 3), 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    m_column->addWidget(textLabel(QStringLiteral("Что сотрудники могут открыть от твоего имени: почта, календарь, "
                                                  "документы, соцсети. Подключаешь ты сам, входом в свой аккаунт. Пароли "
                                                  "офис не видит."),
                                   14.5, 600, Tone::muted));
    if (trueAt(*doc, "checking")) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new Spinner(16, 2));
        QLabel *text = textLabel(kChecking, 14, 600, Tone::muted);
        text->setObjectName(QStringLiteral("checking"));
        line->addWidget(text, 1);
        m_column->addLayout(line);
    }
    const Json *error = member(*doc, "error");
    if (error && error->is_string() && !error->get<std::string>().empty()) {
        QLabel *failed = textLabel(QStringLiteral("Проверка не удалась: ") + textFormOf(*error), 14, 700, Tone::red);
        failed->setObjectName(QStringLiteral("error"));
        m_column->addWidget(failed);
    }
    const QList<Json> pending = store().setupPending();
    if (!pending.isEmpty()) {
        m_column->addWidget(sectionHeader(QStringLiteral("Просят подключить")));
        for (const Json &request : pending)
            m_column->addWidget(new SetupRequestCard(store(), request, false));
    }
    m_column->addWidget(sectionHeader(QStringLiteral("Все сервисы")));
    QList<QWidget *> rows;
    for (const Json &guide : mapsOf(*doc, "guides")) {
        if (trueAt(guide, "hidden"))
            continue;
        const QString id = textOf(guide, "id");
        auto *row = new TitledRow(icons::plug, textOf(guide, "title"), QString(), [this, id] {
            showSetupGuide(this, store(), id);
        });
        row->setObjectName(QStringLiteral("guide-") + id);
        row->setSubtitle(stateText(guide), stateTone(guide));
        rows << row;
    }
    if (rows.isEmpty()) {
        QLabel *none = textLabel(QStringLiteral("Сервисов пока нет: офис ещё не знает, что можно подключить."), 14, 600,
                                 Tone::muted);
        none->setObjectName(QStringLiteral("noGuides"));
        m_column->addWidget(none);
    } else {
        m_column->addWidget(rowsCard(rows));
    }
    m_column->addStretch(1);
}

// ---------------------------------------------------------------------------------------

QCoro::Task<> showSetupGuide(QWidget *context, VekStore &store, QString guideId, std::optional<Json> request)
{
    QPointer<QWidget> alive(context);
    std::optional<Json> guide = store.guide(guideId);
    if (!guide)
        co_await store.loadSetup();
    if (!alive)
        co_return;
    guide = store.guide(guideId);
    if (!guide) {
        toast(QStringLiteral("Не нашёл инструкцию. Обнови приложение"));
        co_return;
    }
    BottomSheet::Options options;
    options.maxShare = 0.88;
    BottomSheet *sheet = BottomSheet::open(context, new GuideSheet(store, *guide, request), options);
    co_await sheet->result();
}

GuideSheet::GuideSheet(VekStore &store, Json guide, std::optional<Json> request, QWidget *parent)
    : QWidget(parent), m_store(store), m_guide(std::move(guide)), m_request(std::move(request))
{
    setObjectName(QStringLiteral("GuideSheet"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    redraw();
}

QString GuideSheet::requester(bool sentenceStart) const
{
    return m_request ? setupStaffName(m_store, textOf(*m_request, "agentId"), sentenceStart) : QString();
}

void GuideSheet::redraw()
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = build();
    m_box->addWidget(m_body);
}

QWidget *GuideSheet::build()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(titleLabel(QStringLiteral("Подключить: ") + textOf(m_guide, "title"), 22));
    if (const QString summary = textOf(m_guide, "summary"); !summary.isEmpty())
        column->addWidget(textLabel(summary, 14, 600, Tone::muted));

    if (m_request) {
        QLabel *asks = textLabel(requester(true) + QStringLiteral(": ") + textOf(*m_request, "why"), 14, 700);
        asks->setObjectName(QStringLiteral("asks"));
        column->addWidget(new NeedsBox(asks));
        auto *chromeButton = new BusyButton(QStringLiteral("Пусть %1 сделает сам в Chrome").arg(requester(false)));
        chromeButton->setObjectName(QStringLiteral("chrome"));
        chromeButton->setAllowed(!m_busy);
        connect(chromeButton, &QPushButton::clicked, this, [this] { chrome(); });
        column->addWidget(chromeButton);
        column->addWidget(textLabel(QStringLiteral("Или по шагам сам:"), 13, 600, Tone::muted));
    }

    bool helperStep = false;
    const QList<Json> steps = mapsOf(m_guide, "steps");
    for (int i = 0; i < steps.size(); ++i) {
        const Json &step = steps[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("step%1").arg(i + 1));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(12);
        line->addWidget(new StepBadge(i + 1, false), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        const QString where = textOf(step, "where");
        if (where == QLatin1String("computer") || where == QLatin1String("phone"))
            texts->addWidget(textLabel(where == QLatin1String("computer") ? QStringLiteral("На компьютере")
                                                                           : QStringLiteral("На телефоне"),
                                        12.5, 700, Tone::muted));
        texts->addWidget(textLabel(textOf(step, "text"), 14.5, 600));
        const Json *action = member(step, "action");
        if (action && action->is_object()) {
            const QString type = textOf(*action, "type");
            helperStep = helperStep || type == QLatin1String("helper");
            QString label = textOf(*action, "label");
            if (label.isEmpty())
                label = QStringLiteral("Открыть на компьютере");
            auto *buttons = new WrapRow;
            auto *act = new BusyButton(label,
                                        type == QLatin1String("helper") ? icons::chatDots
                                        : type == QLatin1String("keys") ? icons::key
                                                                        : icons::link,
                                        ButtonKind::outlined);
            act->setObjectName(QStringLiteral("act"));
            act->setAllowed(!m_busy);
            if (type == QLatin1String("keys"))
                connect(act, &QPushButton::clicked, this, [this] {
                    if (Navigator *nav = Navigator::of(parentWidget() ? parentWidget() : this))
                        nav->push(new KeysPage(m_store));
                    else if (Navigator *app = Navigator::app())
                        app->push(new KeysPage(m_store));
                });
            else if (type == QLatin1String("helper"))
                connect(act, &QPushButton::clicked, this, [this] { this->act(SetupStep(QStringLiteral("helper"))); });
            else
                connect(act, &QPushButton::clicked, this, [this, i] { this->act(SetupStep(i)); });
            buttons->add(act);
            if (type == QLatin1String("url")) {
                const QString url = textOf(*action, "url");
                auto *phone = new BusyButton(QStringLiteral("Открыть на телефоне"), std::nullopt, ButtonKind::text);
                phone->setObjectName(QStringLiteral("phone"));
                connect(phone, &QPushButton::clicked, this, [url] {
                    if (!openAddress(url))
                        toast(QStringLiteral("Эту ссылку не открыть: нужен адрес http или https"));
                });
                buttons->add(phone);
            }
            texts->addWidget(buttons);
        }
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
    if (!helperStep) {
        auto *helper = new BusyButton(QStringLiteral("Не получается? Чат-помощник на компьютере"), icons::chatDots, ButtonKind::outlined);
        helper->setObjectName(QStringLiteral("helper"));
        helper->setAllowed(!m_busy);
        connect(helper, &QPushButton::clicked, this, [this] { act(SetupStep(QStringLiteral("helper"))); });
        column->addWidget(helper);
    }
    if (m_message) {
        QLabel *said = textLabel(*m_message, 14, 700, m_success ? Tone::ink : Tone::red);
        said->setObjectName(QStringLiteral("message"));
        column->addWidget(said);
    }
    auto *checkButton = new BusyButton(QStringLiteral("Проверить"), std::nullopt, ButtonKind::filled, 52);
    checkButton->setObjectName(QStringLiteral("check"));
    checkButton->setBusy(m_busy);
    connect(checkButton, &QPushButton::clicked, this, [this] { check(); });
    column->addWidget(checkButton);
    if (m_request) {
        auto *no = new BusyButton(QStringLiteral("Не нужно, справимся без него"), std::nullopt, ButtonKind::text);
        no->setObjectName(QStringLiteral("dismiss"));
        connect(no, &QPushButton::clicked, this, [this] { dismiss(); });
        column->addWidget(no);
    }
    return body;
}

void GuideSheet::close(const QVariant &value)
{
    finishLayerOf(this, value);
}

QCoro::Task<> GuideSheet::act(SetupStep step)
{
    if (m_busy)
        co_return;
    QPointer<GuideSheet> self(this);
    m_busy = true;
    redraw();
    std::optional<QString> requestId;
    if (m_request)
        requestId = textOf(*m_request, "id");
    const QString guideId = textOf(m_guide, "id");
    const SetupActReply reply = co_await setupActReply(m_store, guideId, step, requestId);
    if (!self)
        co_return;
    m_busy = false;
    m_message = reply.text;
    // An answer reads as done unless its words say otherwise; a time-out or a refusal
    // never does.
    m_success = reply.answered && !reply.text.startsWith(QStringLiteral("Нет связи"))
                && !reply.text.contains(QStringLiteral("ошиб"), Qt::CaseInsensitive);
    redraw();
}

QCoro::Task<> GuideSheet::chrome()
{
    if (m_busy || !m_request)
        co_return;
    QPointer<GuideSheet> self(this);
    m_busy = true;
    redraw();
    const QString guideId = textOf(m_guide, "id");
    const SetupStep step(QStringLiteral("chrome"));
    const std::optional<QString> requestId = textOf(*m_request, "id");
    const SetupActReply reply = co_await setupActReply(m_store, guideId, step, requestId);
    if (!self)
        co_return;
    m_busy = false;
    m_message = reply.text;
    m_success = reply.answered && reply.text.contains(QStringLiteral("сам откроет"));
    if (m_success) {
        toast(reply.text);
        close(true);
        co_return;
    }
    redraw();
}

QCoro::Task<> GuideSheet::check(bool force)
{
    if (m_busy)
        co_return;
    QPointer<GuideSheet> self(this);
    m_busy = true;
    m_message = kChecking;
    m_success = true;
    redraw();
    std::optional<QString> requestId;
    if (m_request)
        requestId = textOf(*m_request, "id");
    const QString guideId = textOf(m_guide, "id");
    const Json reply = co_await m_store.setupCheck(guideId, force, requestId);
    if (!self)
        co_return;
    const QString name = m_request ? requester(true) : QString();
    const QString status = textOf(reply, "status");
    if (status == QLatin1String("unknown") && !force && m_request) {
        m_busy = false;
        redraw();
        const QString title = QStringLiteral("Подключил?");
        QWidget *body = AlertDialog::paragraphs(
            {QStringLiteral("Офис не умеет сам проверить этот сервис. Если ты его подключил, %1 продолжит задачу.").arg(name)});
        const QList<AlertAction> actions{{QStringLiteral("Ещё нет"), AlertAction::text, false},
                                         {QStringLiteral("Да, подключил"), AlertAction::filled, true}};
        const bool yes = co_await AlertDialog::ask(this, title, body, actions);
        if (yes && self)
            co_await check(true);
        co_return;
    }
    m_busy = false;
    const bool resumed = member(reply, "resumed") != nullptr;
    m_success = status == QLatin1String("ok") || resumed;
    if (member(reply, "error") && status.isEmpty())
        m_message = textOf(reply, "error");
    else if (resumed)
        m_message = QStringLiteral("Подключено. %1 продолжает задачу.").arg(name);
    else if (status == QLatin1String("ok"))
        m_message = QStringLiteral("Подключено.");
    else if (status == QLatin1String("auth"))
        m_message = QStringLiteral("Сервис добавлен, но вход устарел. Открой страницу коннекторов и нажми «Подключить» у "
                                   "этого сервиса ещё раз.");
    else if (status == QLatin1String("failed"))
        m_message = QStringLiteral("Сервис добавлен, но не отвечает. Попробуй отключить и подключить его снова.");
    else
        m_message = QStringLiteral("Пока не вижу подключения. Проверь, что в браузере открыт тот же аккаунт Claude, в "
                                   "который вошёл компьютер, и нажми «Проверить» ещё раз.");
    if (resumed) {
        toast(*m_message);
        close(true);
        co_return;
    }
    redraw();
}

QCoro::Task<> GuideSheet::dismiss()
{
    if (!m_request)
        co_return;
    QPointer<GuideSheet> self(this);
    const QString requestId = textOf(*m_request, "id");
    co_await m_store.setupDismiss(requestId);
    if (self)
        close(true);
}

} // namespace vek
