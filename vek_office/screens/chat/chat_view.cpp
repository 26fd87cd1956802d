#include "vek_office/screens/chat/chat_view.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/chat_chip_row.h"
#include "vek_office/screens/chat/chat_header.h"
#include "vek_office/screens/chat/chat_log.h"
#include "vek_office/screens/chat/chat_parts.h"
#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/dialogs/context_bar.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/screens/inbox/approval_cards.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/file_card.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/settings/setup_request_card.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace vek {

namespace {

constexpr qint64 browserFreshMs = 1'200'000;

const QStringList &busyStatuses()
{
    static const QStringList list{QStringLiteral("working"), QStringLiteral("queued")};
    return list;
}

class Rule final : public QWidget {
public:
    explicit Rule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), VekTheme::vek(this).line);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Building

ChatView::ChatView(VekStore &store, const QString &agentId, bool asPage, bool startVoice, const QStringList &pictures,
                   QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_agentId(agentId)
    , m_startVoice(startVoice)
    , m_asPage(asPage)
    , m_voice(new Voice(this))
{
    setObjectName(QStringLiteral("ChatView"));
    for (const QString &path : pictures) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fitted = Pickers::fitPicture(file.readAll(), pictureWidth, pictureQuality);
        if (!fitted.isEmpty() && m_pics.size() < maxPictures)
            m_pics.append(fitted);
    }

    m_pages = new QStackedWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    m_pages->addWidget(new EmptyState(icons::personCircle, QStringLiteral("Сотрудник не найден"), std::nullopt, nullptr,
                                      m_pages));

    auto *page = new QWidget(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(asPage));
    m_context = new ContextBar(0, {}, page);
    m_rule = new Rule(page);
    column->addWidget(m_context);
    column->addWidget(m_rule);
    column->addWidget(buildLog(page), 1);
    column->addWidget(buildWorkingStrip(page));
    column->addWidget(buildCardShelf(page));
    column->addWidget(buildErrorStrip(page));
    column->addWidget(buildChipRow(page));
    buildBottom(page, column);
    m_pages->addWidget(page);
    followVoice();

    VekTheme::follow(this, [this] {
        m_header->forgetTone();
        refreshComposer();
        refresh();
    });
    followStore(this);
    load();
}

ChatView::~ChatView()
{
    // A playing file falls silent with its chat.
    ChatAudio::one().stop();
    m_voice->onAutoStop = {};
    m_voice->dispose();
    m_photo->dispose();
}

QWidget *ChatView::buildHeader(bool asPage)
{
    m_header = new ChatHeader(store(), m_agentId, asPage, this);
    connect(m_header->menuButton(), &QToolButton::clicked, this, [this] { showMenu(); });
    return m_header;
}

QWidget *ChatView::buildLog(QWidget *page)
{
    m_logArea = new QStackedWidget(page);
    auto *spinBox = new QWidget(m_logArea);
    auto *spinLayout = new QVBoxLayout(spinBox);
    m_spinner = new Spinner(28, 3, std::nullopt, spinBox);
    spinLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_logArea->addWidget(spinBox);
    ChatLog::Hooks hooks;
    hooks.nameOf = [this](const QString &id) { return this->store().nameOf(id); };
    hooks.makePictures = [this](const QStringList &paths, QWidget *parent) -> QWidget * {
        QList<std::optional<EngineImage>> sources;
        for (const QString &path : paths)
            sources.append(chatPicture(this->store().api, path));
        auto *pics = new BubblePics(sources, parent);
        connect(pics, &BubblePics::tapped, this, [this, paths](int i) { zoomPicture(paths.value(i)); });
        return pics;
    };
    hooks.picturesSize = [this](const QStringList &paths, int width) {
        double aspect = 1;
        if (paths.size() == 1)
            if (const auto source = chatPicture(this->store().api, paths.first())) {
                const QImage cached = source->cached();
                if (!cached.isNull() && cached.height() > 0)
                    aspect = double(cached.width()) / cached.height();
            }
        return BubblePics::layoutSize(int(paths.size()), width, aspect);
    };
    hooks.makeFile = [this](const QString &path, bool dark, QWidget *parent) {
        return new FileCard(this->store(), path, dark, parent);
    };
    // A first guess for a card not yet on screen: its name and size line; the card then
    // measures itself (a preview or a timeline makes it taller).
    hooks.fileHeight = [](int) { return 60; };
    m_log = new ChatLog(std::move(hooks), m_logArea);
    m_logArea->addWidget(m_log);
    return m_logArea;
}

QWidget *ChatView::buildWorkingStrip(QWidget *page)
{
    m_working = new ChatStrip(page);
    auto *row = new QHBoxLayout(m_working);
    row->setContentsMargins(14, 6, 8, 6);
    auto *spin = new Spinner(16, 2, std::nullopt, m_working);
    row->addWidget(spin);
    m_workingText = new QLabel(m_working);
    m_workingText->setTextFormat(Qt::PlainText);
    VekTheme::setTextStyle(m_workingText, TextRole::bodySmall);
    row->addWidget(m_workingText, 1);
    auto *stop = new QPushButton(QStringLiteral("Стоп"), m_working);
    setButtonKind(stop, ButtonKind::text);
    connect(stop, &QPushButton::clicked, this, [this] { this->store().stop(m_agentId); });
    row->addWidget(stop);
    return m_working;
}

QWidget *ChatView::buildCardShelf(QWidget *page)
{
    m_cardShelf = new CardShelf(page, 0.45);
    m_cardShelf->setObjectName(QStringLiteral("cardShelf"));
    m_cardsBox = m_cardShelf->column();
    m_cardColumn = new QVBoxLayout(m_cardsBox);
    m_cardColumn->setContentsMargins(14, 6, 14, 0);
    m_cardColumn->setSpacing(6);
    return m_cardShelf;
}

QWidget *ChatView::buildErrorStrip(QWidget *page)
{
    m_errorStrip = new ChatStrip(page);
    auto *row = new QHBoxLayout(m_errorStrip);
    row->setContentsMargins(14, 6, 14, 6);
    auto *again = new QPushButton(QStringLiteral("Повторить задачу"), m_errorStrip);
    again->setIcon(QIcon(AppIcon::pixmap(icons::refresh, 18, VekColors::light().surface)));
    connect(again, &QPushButton::clicked, this, [this] { repeatTask(); });
    row->addWidget(again);
    auto *skip = new QPushButton(QStringLiteral("Не надо"), m_errorStrip);
    setButtonKind(skip, ButtonKind::text);
    connect(skip, &QPushButton::clicked, this, [this] { this->store().clearErrors(m_agentId); });
    row->addWidget(skip);
    row->addStretch(1);
    return m_errorStrip;
}

QWidget *ChatView::buildChipRow(QWidget *page)
{
    // The newest picture of the Pictures folder, offered once per chat as it opens.
    m_photo = new RecentPhoto(&PhotoLibrary::get(), this);
    m_chipRow = new ChatChipRow(m_photo, [this] { addRecent(); }, page);
    m_chipRow->onBrowser = [this] { openBrowser(this, store(), store().staffName(m_agentId)); };
    m_chipRow->onQuick = [this](const QString &prompt, const std::optional<QString> &label) { send(prompt, label); };
    connect(m_photo, &RecentPhoto::changed, this, [this] { showChipRow(); });
    m_photo->start();
    return m_chipRow;
}

void ChatView::buildBottom(QWidget *page, QVBoxLayout *column)
{
    m_firedNote = new QLabel(page);
    m_firedNote->setTextFormat(Qt::PlainText);
    m_firedNote->setWordWrap(true);
    m_firedNote->setContentsMargins(14, 12, 14, 14);
    VekTheme::setTextStyle(m_firedNote, TextRole::bodySmall);
    column->addWidget(m_firedNote);
    m_voiceBar = new VoiceBar(page);
    connect(m_voiceBar, &VoiceBar::cancelled, this, [this] { micCancel(); });
    connect(m_voiceBar, &VoiceBar::paused, this, [this] { micPause(); });
    connect(m_voiceBar, &VoiceBar::sent, this, [this] { micSend(); });
    column->addWidget(m_voiceBar);

    m_composer = new ChatComposer(this);
    m_input = m_composer->field();
    connect(m_composer, &ChatComposer::pictureMarked, this, [this](int i) { markPicture(i); });
    connect(m_composer, &ChatComposer::pictureRemoved, this, [this](int i) { removePicture(i); });
    connect(m_composer, &ChatComposer::fileRemoved, this, [this] {
        m_file.reset();
        refreshComposer();
    });
    connect(m_composer, &ChatComposer::attachClicked, this, [this] { attach(); });
    connect(m_composer, &ChatComposer::sendClicked, this, [this] { send(); });
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { refreshComposer(); });
    connect(m_composer, &ChatComposer::micClicked, this, [this] { micStart(); });
    // A click outside the field takes the focus away from it.
    m_log->viewport()->installEventFilter(this);
    column->addWidget(m_composer);
}

void ChatView::followVoice()
{
    // Dictation: its changes rebuild the bottom; its errors are shown once.
    connect(m_voice, &Voice::changed, this, [this] {
        takeVoiceError();
        refresh();
    });
    connect(m_voice, &Voice::levelChanged, this, [this](double level) { m_voiceBar->dot()->setLevel(level); });
    m_voice->onAutoStop = [self = QPointer<ChatView>(this)](const QString &words) {
        if (!self || words.isEmpty())
            return;
        self->joinWords(words);
    };
}

QPlainTextEdit *ChatView::composer() const
{
    return m_input;
}

RecentPhotoChip *ChatView::photoChip() const
{
    return m_chipRow->photoChip();
}

bool ChatView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_log->viewport() && event->type() == QEvent::MouseButtonPress && m_input->hasFocus())
        m_input->clearFocus();
    return QWidget::eventFilter(watched, event);
}

void ChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_startVoice)
        QMetaObject::invokeMethod(this, [this] { micStart(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------
// Following the store

void ChatView::refresh()
{
    VekStore &s = store();
    const Staff *member = s.staffById(m_agentId);
    if (!member) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    const bool fired = s.isFired(m_agentId);
    const AgentState &state = s.agent(m_agentId);
    refreshHeader(*member, state, fired);
    refreshLog(fired);
    refreshEmpty(*member);
    refreshStrips(*member, state, fired);
    refreshCards(fired);
    refreshChips(state, fired);
    refreshBottom(fired, *member);
}

void ChatView::refreshHeader(const Staff &member, const AgentState &state, bool fired)
{
    m_header->present(member, state, fired);
    const bool memory = state.ctx >= 1 && !fired;
    m_context->setVisible(memory);
    m_rule->setVisible(!memory);
    if (memory)
        m_context->setValues(state.ctx, state.realModel);
}

void ChatView::refreshLog(bool)
{
    VekStore &s = store();
    const quint64 revision = s.logRevision(m_agentId);
    const bool running = busyStatuses().contains(s.agent(m_agentId).status);
    const bool unsaved = s.outboxUnsaved();
    if (revision == m_seenRevision && running == m_seenRunning && unsaved == m_seenUnsaved)
        return;
    m_seenRevision = revision;
    m_seenRunning = running;
    m_seenUnsaved = unsaved;
    const auto it = s.logs.constFind(m_agentId);
    m_log->setQueuedUnsaved(unsaved);
    m_log->setLines(it == s.logs.cend() ? QList<LogEntry>() : *it, running);
}

void ChatView::refreshEmpty(const Staff &member)
{
    if (m_loading) {
        m_logArea->setCurrentIndex(0);
        return;
    }
    if (!m_log->rows().isEmpty()) {
        m_logArea->setCurrentWidget(m_log);
        return;
    }
    const QString title = m_loadError.value_or(QStringLiteral("Пока пусто"));
    const QString signature = title + QLatin1Char('\n') + member.name;
    if (signature != m_emptySignature || !m_empty) {
        m_emptySignature = signature;
        if (m_empty)
            m_empty->deleteLater();
        QPushButton *retry = nullptr;
        std::optional<QString> text;
        if (m_loadError) {
            retry = new QPushButton(QStringLiteral("Повторить"));
            setButtonKind(retry, ButtonKind::outlined);
            connect(retry, &QPushButton::clicked, this, [this] { load(); });
        } else {
            text = QStringLiteral("Напиши задачу или выбери быструю ниже — ") + member.name
                   + QStringLiteral(" начнёт работать в своей папке проекта.");
        }
        m_empty = new EmptyState(icons::chatDots, title, text, retry, m_logArea);
        m_empty->setObjectName(QStringLiteral("ChatEmpty"));
        m_logArea->addWidget(m_empty);
    }
    m_logArea->setCurrentWidget(m_empty);
}

void ChatView::refreshStrips(const Staff &, const AgentState &state, bool fired)
{
    const bool working = !fired && busyStatuses().contains(state.status);
    m_working->setVisible(working);
    if (working)
        m_workingText->setText(state.status == QLatin1String("queued") ? QStringLiteral("в очереди")
                               : state.activity.isEmpty()               ? QStringLiteral("работает…")
                                                                        : state.activity);
    const bool failed = !fired && state.status == QLatin1String("error")
                        && store().lastTask(m_agentId, {QStringLiteral("error")}).has_value();
    m_errorStrip->setVisible(failed);
}

void ChatView::refreshCards(bool fired)
{
    VekStore &s = store();
    const bool all = m_agentId == s.director;
    const auto mine = [&](const QString &agentId) { return all || agentId == m_agentId; };
    struct Card {
        QString key;
        std::function<QWidget *()> make;
    };
    QList<Card> wanted;
    if (!fired) {
        int n = 0;
        for (const PermRequest &r : s.permPending())
            if (mine(r.agentId) && n++ < 2)
                wanted.append({QStringLiteral("perm-") + r.id, [this, r] { return new ChatPerm(store(), r, m_cardsBox); }});
        n = 0;
        for (const Json &r : s.setupPending()) {
            const auto text = [&](const char *key) {
                const auto it = r.find(key);
                return it != r.end() ? textFormOf(*it) : QString();
            };
            if (mine(text("agentId")) && n++ < 1)
                wanted.append({QStringLiteral("setup-") + text("id"),
                               [this, r] { return new SetupRequestCard(store(), r, true, m_cardsBox); }});
        }
        n = 0;
        for (const PayRequest &r : s.payPending())
            if (mine(r.agentId) && n++ < 2)
                wanted.append({QStringLiteral("chat-pay-") + r.id, [this, r] { return new PayCard(store(), r, m_cardsBox); }});
    }
    int n = 0;
    for (const TrashRequest &r : s.trashPending())
        if (mine(r.agentId) && n++ < 2)
            wanted.append({QStringLiteral("trash-") + r.id, [this, r] { return new ChatTrash(store(), r, m_cardsBox); }});

    QStringList order;
    for (const Card &card : wanted)
        order.append(card.key);
    if (order == m_cardOrder) {
        m_cardShelf->setVisible(!order.isEmpty());
        return;
    }
    // Cards keep their own state with their key; the ones that left go.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value())
            it.value()->deleteLater();
        it = m_cards.erase(it);
    }
    for (const Card &card : wanted) {
        QPointer<QWidget> &slot = m_cards[card.key];
        if (!slot) {
            slot = card.make();
            slot->setProperty("cardKey", card.key);
        }
        m_cardColumn->removeWidget(slot);
    }
    for (const Card &card : wanted)
        m_cardColumn->addWidget(m_cards.value(card.key));
    m_cardOrder = order;
    m_cardShelf->setVisible(!order.isEmpty());
}

void ChatView::refreshChips(const AgentState &state, bool fired)
{
    VekStore &s = store();
    QList<QuickAction> quick;
    if (!fired) {
        if (!state.next.isEmpty())
            quick = state.next;
        else if (m_log->rows().isEmpty())
            quick = s.optionsFor(m_agentId).mid(0, 4);
    }
    const bool browser = !fired && state.browserAt > 0 && Clock::get()->nowMs() - state.browserAt < browserFreshMs;
    m_chipsWanted = browser || !quick.isEmpty();
    m_fired = fired;
    showChipRow();
    m_chipRow->setChips(quick, browser);
}

bool ChatView::photoOffered() const
{
    return m_photo->state() != QLatin1String("hidden") && !m_voice->listening() && !m_fired;
}

void ChatView::showChipRow()
{
    m_chipRow->setVisible(m_chipsWanted || photoOffered());
}

void ChatView::refreshBottom(bool fired, const Staff &member)
{
    const bool listening = m_voice->listening();
    m_firedNote->setVisible(fired);
    m_voiceBar->setVisible(!fired && listening);
    m_composer->setVisible(!fired && !listening);
    if (fired)
        m_firedNote->setText(member.name + QStringLiteral(" уволен(а) и не получает задач."));
    if (!fired && listening)
        m_voiceBar->present(*m_voice, m_input->toPlainText().trimmed());
    m_input->setPlaceholderText(QStringLiteral("Задача для: ") + member.name);
}

void ChatView::refreshComposer()
{
    m_composer->present(m_pics, m_file, m_progress, m_busy);
}

// ---------------------------------------------------------------------------------------
// Loading

QCoro::Task<> ChatView::load()
{
    QPointer<ChatView> self(this);
    VekStore &s = store();
    const QString agentId = m_agentId;
    std::optional<QString> error;
    try {
        co_await s.loadLog(agentId);
    } catch (...) {
        if (!self)
            co_return;
        switch (self->store().conn) {
        case Conn::connecting:
            error = QStringLiteral("Подключаюсь к MacBook… Задачу можно написать сейчас — отправлю, как только подключусь");
            break;
        case Conn::online:
            error = QStringLiteral("Не получилось загрузить переписку");
            break;
        case Conn::offline:
        case Conn::setup:
            error = QStringLiteral("Нет связи с MacBook. Задачу можно написать сейчас — отправлю, когда он включится");
            break;
        }
    }
    if (!self)
        co_return;
    m_loadError = error;
    m_loading = false;
    m_emptySignature.clear();
    refresh();
}

// ---------------------------------------------------------------------------------------
// Header menu and strips

QStringList ChatView::menuItems()
{
    VekStore &s = store();
    const AgentState &state = s.agent(m_agentId);
    const bool fired = s.isFired(m_agentId);
    const bool director = m_agentId == s.director;
    QStringList items{QStringLiteral("Офисный браузер")};
    if (state.status == QLatin1String("error") || state.status == QLatin1String("needs"))
        items.append(QStringLiteral("Убрать отметку"));
    items.append(state.ctx >= 1 ? QStringLiteral("Новая сессия (память %1%)").arg(ContextBar::percent(state.ctx, state.realModel))
                                : QStringLiteral("Новая сессия"));
    if (!fired && !director)
        items.append(QStringLiteral("Уволить"));
    if (fired && !director)
        items.append(QStringLiteral("Вернуть в команду"));
    return items;
}

void ChatView::showMenu()
{
    QMenu menu(this);
    for (const QString &item : menuItems()) {
        QAction *action = menu.addAction(item);
        connect(action, &QAction::triggered, this, [this, item] { runMenuItem(item); });
    }
    menu.setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 18px; }"));
    QToolButton *button = m_header->menuButton();
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

void ChatView::runMenuItem(const QString &text)
{
    VekStore &s = store();
    const QString agentId = m_agentId;
    const QString name = s.staffName(agentId);
    if (text == QStringLiteral("Офисный браузер")) {
        openBrowser(this, s, name);
    } else if (text == QStringLiteral("Убрать отметку")) {
        s.clearErrors(agentId, s.agent(agentId).status == QLatin1String("needs"));
    } else if (text.startsWith(QStringLiteral("Новая сессия"))) {
        confirm(QStringLiteral("Начать новую сессию?"),
                name + QStringLiteral(" забудет прошлый разговор. Файлы проекта не меняются."), QStringLiteral("Сбросить"),
                [s = &s, agentId] { s->resetSession(agentId); });
    } else if (text == QStringLiteral("Уволить")) {
        confirm(QStringLiteral("Уволить: ") + name + QStringLiteral("?"),
                QStringLiteral("Задачи отменятся, стол освободится. Папку проекта не трогаем. Вернуть можно в любой момент."),
                QStringLiteral("Уволить"), [s = &s, agentId] { s->fire(agentId); });
    } else if (text == QStringLiteral("Вернуть в команду")) {
        s.hire(agentId);
    }
}

void ChatView::confirm(const QString &title, const QString &text, const QString &confirmLabel,
                       std::function<void()> onYes)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("ChatConfirm"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    auto *head = new QLabel(title, dialog);
    head->setTextFormat(Qt::PlainText);
    VekTheme::setTextStyle(head, TextRole::titleMedium);
    auto *body = new QLabel(text, dialog);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    column->addWidget(head);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    setButtonKind(cancel, ButtonKind::text);
    auto *ok = new QPushButton(confirmLabel, dialog);
    ok->setObjectName(QStringLiteral("confirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Dismissing the dialog changes nothing.
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, [dialog, onYes = std::move(onYes)] {
        dialog->accept();
        onYes();
    });
    dialog->open();
}

void ChatView::repeatTask()
{
    const std::optional<VekTask> task = store().lastTask(m_agentId, {QStringLiteral("error")});
    if (!task)
        return;
    [](QPointer<ChatView> self, VekStore *s, QString agentId, QString text) -> QCoro::Task<> {
        const std::optional<QString> error = co_await s->ask(agentId, text, QStringLiteral("Повтор"));
        if (error && self)
            toast(*error);
    }(this, &store(), m_agentId, task->text);
}

QStringList ChatView::cardKeys() const
{
    return m_cardOrder;
}

QStringList ChatView::chipLabels() const
{
    return m_chipRow->labels();
}

QString ChatView::statusLine() const
{
    return m_header->statusLine();
}

bool ChatView::modelChipShown() const
{
    return m_header->modelChipShown();
}

bool ChatView::workingStripShown() const
{
    return !m_working->isHidden();
}

bool ChatView::errorStripShown() const
{
    return !m_errorStrip->isHidden();
}

QString ChatView::bottom() const
{
    if (!m_firedNote->isHidden())
        return QStringLiteral("fired");
    if (!m_voiceBar->isHidden())
        return QStringLiteral("voice");
    if (!m_composer->isHidden())
        return QStringLiteral("composer");
    return QStringLiteral("none");
}

} // namespace vek
