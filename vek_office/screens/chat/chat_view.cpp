#include "vek_office/screens/chat/chat_view.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/records/status_word.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/chat_log.h"
#include "vek_office/screens/chat/chat_parts.h"
#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/dialogs/context_bar.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/dialogs/pic_strip.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/screens/inbox/approval_cards.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/file_card.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/screens/media/result_page.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/settings/setup_request_card.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>

namespace vek {

namespace {

constexpr qint64 browserFreshMs = 1'200'000;

const QStringList &busyStatuses()
{
    static const QStringList list{QStringLiteral("working"), QStringLiteral("queued")};
    return list;
}

QString statusWord(const QString &status, const QString &role)
{
    // The role while free or in an unknown state, else the app's word for the status.
    if (status == QLatin1String("idle"))
        return role;
    return vek::statusWord(status).value_or(role);
}

// The stored file's path from an upload reply; a path that would break its marker is
// refused.
QString storedPath(const Json &reply)
{
    const auto it = reply.is_object() ? reply.find("path") : reply.end();
    if (it == reply.end() || !it->is_string())
        throw VekApiError(QStringLiteral("офис не назвал сохранённый файл"));
    const QString path = toQString(it->get<std::string>());
    if (!markerSafe(path))
        throw VekApiError(QStringLiteral("офис назвал файл непонятно"));
    return path;
}

QToolButton *iconButton(IconData icon, const QString &tip, QWidget *parent, int size = 40)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(size, size);
    button->setAutoRaise(true);
    VekTheme::follow(button, [button, icon] {
        // A disabled button (while a send uploads) shows its icon faint, not in ink.
        const VekColors &c = VekTheme::vek(button);
        QIcon shown(AppIcon::pixmap(icon, 22, c.ink));
        shown.addPixmap(AppIcon::pixmap(icon, 22, lerp(c.muted, c.surface, 0.35)), QIcon::Disabled);
        button->setIcon(shown);
    });
    return button;
}

// A quick chip, 36 pixels high with its border, in a look of its own (colours, border)
// over the outlined button's. The height goes in the chip's own sheet: the theme's
// minimum button height would otherwise win over a fixed height at every polish.
QPushButton *chipButton(const QString &label, QWidget *parent, const QString &look = {})
{
    auto *chip = new QPushButton(label, parent);
    setButtonKind(chip, ButtonKind::outlined);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 34px; max-height: 34px; border-width: 1px; %1 }").arg(look));
    return chip;
}

// A strip on the raised surface.
class Strip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), VekTheme::vek(this).surface2);
    }
};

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
    column->addWidget(m_logArea, 1);

    // The working strip.
    m_working = new Strip(page);
    {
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
    }
    column->addWidget(m_working);

    m_cardShelf = new CardShelf(page, 0.45);
    m_cardShelf->setObjectName(QStringLiteral("cardShelf"));
    m_cardsBox = m_cardShelf->column();
    m_cardColumn = new QVBoxLayout(m_cardsBox);
    m_cardColumn->setContentsMargins(14, 6, 14, 0);
    m_cardColumn->setSpacing(6);
    column->addWidget(m_cardShelf);

    // The error strip.
    m_errorStrip = new Strip(page);
    {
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
    }
    column->addWidget(m_errorStrip);

    // The quick chips.
    m_chipScroll = new QScrollArea(page);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setFixedHeight(52);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chipScroll->setWidgetResizable(true);
    auto *chips = new QWidget(m_chipScroll);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(14, 8, 14, 8);
    m_chipRow->setSpacing(8);
    m_chipScroll->setWidget(chips);
    column->addWidget(m_chipScroll);
    // The newest picture of the Pictures folder, offered once per chat as it opens.
    m_photo = new RecentPhoto(&PhotoLibrary::get(), this);
    m_photoChip = new RecentPhotoChip(m_photo, [this] { addRecent(); }, chips);
    m_chipRow->addWidget(m_photoChip);
    connect(m_photo, &RecentPhoto::changed, this, [this] { showChipRow(); });
    m_photo->start();

    // The bottom.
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
    column->addWidget(buildComposer());
    m_pages->addWidget(page);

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

    VekTheme::follow(this, [this] {
        m_statusTone = QColor();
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
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("ChatHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(asPage ? 6 : 14, 8, 8, 8);
    row->setSpacing(10);
    if (asPage) {
        auto *back = iconButton(icons::arrowLeft, QStringLiteral("Назад"), header);
        connect(back, &QToolButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        });
        row->addWidget(back);
        m_headerBack = back;
    }
    Staff none;
    none.id = m_agentId;
    none.name = m_agentId;
    m_avatar = new StaffAvatar(&store().staffDirectory(), none, 40, false, header);
    row->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_name = new QLabel(header);
    m_name->setTextFormat(Qt::PlainText);
    VekTheme::setTextStyle(m_name, TextRole::titleMedium);
    m_name->setMinimumWidth(40);
    m_status = new QLabel(header);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(nunito(13, 700));
    names->addWidget(m_name);
    names->addWidget(m_status);
    row->addLayout(names, 1);
    m_modelChip = new ModelChip(store(), m_agentId, header);
    row->addWidget(m_modelChip);
    m_menuButton = iconButton(icons::dots, QStringLiteral("Ещё"), header);
    connect(m_menuButton, &QToolButton::clicked, this, [this] { showMenu(); });
    row->addWidget(m_menuButton);
    return header;
}

QWidget *ChatView::buildComposer()
{
    m_composerBox = new QWidget(this);
    m_composerBox->setObjectName(QStringLiteral("ChatComposerBox"));
    auto *column = new QVBoxLayout(m_composerBox);
    column->setContentsMargins(10, 4, 10, 10);
    column->setSpacing(6);

    m_picStrip = new PicStrip({}, false, [this](int i) { markPicture(i); }, [this](int i) { removePicture(i); },
                              m_composerBox);
    column->addWidget(m_picStrip);

    m_fileChip = new Strip(m_composerBox);
    m_fileChip->setObjectName(QStringLiteral("FileChip"));
    {
        auto *row = new QHBoxLayout(m_fileChip);
        row->setContentsMargins(12, 6, 6, 6);
        row->addWidget(new AppIcon(icons::clip, 20, std::nullopt, 1.8, m_fileChip));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_fileName = new QLabel(m_fileChip);
        m_fileName->setTextFormat(Qt::PlainText);
        VekTheme::setTextStyle(m_fileName, TextRole::labelMedium);
        m_fileSize = new QLabel(m_fileChip);
        VekTheme::setTextStyle(m_fileSize, TextRole::bodySmall);
        m_fileProgress = new QProgressBar(m_fileChip);
        m_fileProgress->setTextVisible(false);
        m_fileProgress->setFixedHeight(4);
        m_fileProgress->setRange(0, 1000);
        texts->addWidget(m_fileName);
        texts->addWidget(m_fileSize);
        texts->addWidget(m_fileProgress);
        row->addLayout(texts, 1);
        m_fileRemove = iconButton(icons::close, QStringLiteral("Убрать файл"), m_fileChip, 32);
        connect(m_fileRemove, &QToolButton::clicked, this, [this] {
            m_file.reset();
            refreshComposer();
        });
        row->addWidget(m_fileRemove);
    }
    column->addWidget(m_fileChip);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_attachButton = iconButton(icons::clip, QStringLiteral("Прикрепить картинку или файл"), m_composerBox, 44);
    connect(m_attachButton, &QToolButton::clicked, this, [this] { attach(); });
    row->addWidget(m_attachButton, 0, Qt::AlignBottom);
    m_input = new ComposerField(m_composerBox);
    connect(m_input, &ComposerField::sendRequested, this, [this] { send(); });
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { refreshComposer(); });
    row->addWidget(m_input, 1, Qt::AlignBottom);
    m_micButton = iconButton(icons::mic, QStringLiteral("Сказать голосом"), m_composerBox, 44);
    connect(m_micButton, &QToolButton::clicked, this, [this] { micStart(); });
    row->addWidget(m_micButton, 0, Qt::AlignBottom);
    m_sendButton = iconButton(icons::arrowUp, QStringLiteral("Отправить"), m_composerBox, 44);
    connect(m_sendButton, &QToolButton::clicked, this, [this] { send(); });
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
    column->addLayout(row);
    // A click outside the field takes the focus away from it.
    m_log->viewport()->installEventFilter(this);
    return m_composerBox;
}

QPlainTextEdit *ChatView::composer() const
{
    return m_input;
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
    const QString who = member.id + QLatin1Char('\x1f') + member.name + QLatin1Char('\x1f') + member.dept
                        + QLatin1Char('\x1f') + member.icon.value_or(QString()) + QLatin1Char('\x1f')
                        + member.badge.value_or(QString());
    if (who != m_shownStaff) {
        m_shownStaff = who;
        m_avatar->setStaff(member);
    }
    m_name->setText(member.name);
    const QString line = fired ? QStringLiteral("уволен(а)") : statusWord(state.status, member.role);
    m_status->setText(line);
    const bool quiet = fired || state.status == QLatin1String("idle") || line == member.role;
    const VekColors &c = VekTheme::vek(this);
    const QColor tone = quiet ? c.muted : c.status(state.status);
    if (tone != m_statusTone) {
        m_statusTone = tone;
        VekTheme::setTextColor(m_status, tone);
    }
    m_modelChip->setVisible(!fired);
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
    QString signature = browser ? QStringLiteral("b|") : QStringLiteral("-|");
    for (const QuickAction &a : quick)
        signature += a.kind + QLatin1Char('\x1f') + a.label + QLatin1Char('\x1f') + a.prompt + QLatin1Char('\x1e');
    m_chipsWanted = browser || !quick.isEmpty();
    m_fired = fired;
    showChipRow();
    if (signature == m_chipSignature)
        return;
    m_chipSignature = signature;
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        if (item->widget() && item->widget() != m_photoChip)
            item->widget()->deleteLater();
        delete item;
    }
    const VekColors &c = VekTheme::vek(this);
    if (browser) {
        auto *chip = chipButton(QStringLiteral("Смотреть браузер"), m_chipRow->parentWidget(),
                                QStringLiteral("color: %1;").arg(c.accent.name()));
        chip->setIcon(QIcon(AppIcon::pixmap(icons::eye, 18, c.accent)));
        const QString name = s.staffName(m_agentId);
        connect(chip, &QPushButton::clicked, this, [this, name] { openBrowser(this, store(), name); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addWidget(m_photoChip);
    for (const QuickAction &a : quick) {
        const bool next = a.kind == QLatin1String("next");
        auto *chip = chipButton(a.label, m_chipRow->parentWidget(),
                                next ? QStringLiteral("background: %1; color: %2; border-color: %1;")
                                           .arg(c.accent.name(), c.onAccent.name())
                                     : QString());
        if (next)
            chip->setIcon(QIcon(AppIcon::pixmap(icons::arrowRight, 18, c.onAccent)));
        const std::optional<QString> label = next ? std::nullopt : std::optional<QString>(a.label);
        connect(chip, &QPushButton::clicked, this, [this, prompt = a.prompt, label] { send(prompt, label); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
}

bool ChatView::photoOffered() const
{
    return m_photo->state() != QLatin1String("hidden") && !m_voice->listening() && !m_fired;
}

void ChatView::showChipRow()
{
    m_chipScroll->setVisible(m_chipsWanted || photoOffered());
}

void ChatView::refreshBottom(bool fired, const Staff &member)
{
    const bool listening = m_voice->listening();
    m_firedNote->setVisible(fired);
    m_voiceBar->setVisible(!fired && listening);
    m_composerBox->setVisible(!fired && !listening);
    if (fired)
        m_firedNote->setText(member.name + QStringLiteral(" уволен(а) и не получает задач."));
    if (!fired && listening)
        m_voiceBar->present(*m_voice, m_input->toPlainText().trimmed());
    m_input->setPlaceholderText(QStringLiteral("Задача для: ") + member.name);
}

void ChatView::refreshComposer()
{
    const bool text = !m_input->toPlainText().trimmed().isEmpty();
    m_attachButton->setEnabled(!m_busy);
    m_micButton->setEnabled(!m_busy);
    m_micButton->setToolTip(text ? QStringLiteral("Продолжить голосом") : QStringLiteral("Сказать голосом"));
    m_sendButton->setVisible(text || !m_pics.isEmpty() || m_file);
    m_sendButton->setEnabled(!m_busy);
    m_picStrip->setVisible(!m_pics.isEmpty());
    if (!m_pics.isEmpty()) {
        m_picStrip->setPictures(m_pics);
        m_picStrip->setSending(m_busy);
    }
    m_fileChip->setVisible(m_file.has_value());
    if (m_file) {
        m_fileName->setText(m_file->name);
        m_fileSize->setText(fileSize(m_file->size));
        m_fileSize->setVisible(!m_progress);
        m_fileProgress->setVisible(m_progress.has_value());
        if (m_progress) {
            // Indeterminate until the first bytes went up.
            if (*m_progress > 0) {
                m_fileProgress->setRange(0, 1000);
                m_fileProgress->setValue(int(*m_progress * 1000));
            } else {
                m_fileProgress->setRange(0, 0);
            }
        }
        m_fileRemove->setEnabled(!m_busy);
    }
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
    menu.exec(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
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
    QStringList out;
    for (int i = 0; i < m_chipRow->count(); ++i)
        if (auto *chip = qobject_cast<QPushButton *>(m_chipRow->itemAt(i)->widget()))
            out.append(chip->text());
    return out;
}

QString ChatView::statusLine() const
{
    return m_status->text();
}

bool ChatView::modelChipShown() const
{
    return !m_modelChip->isHidden();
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
    if (!m_composerBox->isHidden())
        return QStringLiteral("composer");
    return QStringLiteral("none");
}

// ---------------------------------------------------------------------------------------
// Attachments

void ChatView::attachFile(const PickedFile &picked)
{
    if (picked.path.isEmpty()) {
        toast(QStringLiteral("Не получилось открыть файл"));
        return;
    }
    const qint64 size = picked.size ? *picked.size : QFileInfo(picked.path).size();
    m_file = AttachedFile{picked.name, picked.path, size};
    refreshComposer();
}

void ChatView::addPictures(const QList<QByteArray> &pictures)
{
    const int room = maxPictures - int(m_pics.size());
    const QList<QByteArray> taken = pictures.mid(0, room);
    m_pics.append(taken);
    if (pictures.size() > room)
        toast(QStringLiteral("Взял первые %1: в сообщении не больше %2 картинок").arg(room).arg(maxPictures));
    refreshComposer();
    if (taken.size() == 1)
        markPicture(int(m_pics.size()) - 1);
}

QCoro::Task<> ChatView::attach()
{
    QPointer<ChatView> self(this);
    QMenu sheet(this);
    QAction *pictures = sheet.addAction(QIcon(AppIcon::pixmap(icons::picture, 20, VekTheme::vek(this).ink)),
                                        QStringLiteral("Картинки (до 10)"));
    QAction *anyFile = sheet.addAction(QIcon(AppIcon::pixmap(icons::clip, 20, VekTheme::vek(this).ink)),
                                       QStringLiteral("Любой файл: документ, видео, архив"));
    QAction *chosen = sheet.exec(m_attachButton->mapToGlobal(QPoint(0, -sheet.sizeHint().height())));
    if (!self || !chosen)
        co_return;
    if (chosen == pictures) {
        co_await addFromPicker();
        co_return;
    }
    Q_UNUSED(anyFile)
    const std::optional<PickedFile> picked = co_await Pickers::get().file(this);
    if (!self || !picked)
        co_return;
    attachFile(*picked);
}

QCoro::Task<> ChatView::addFromPicker()
{
    if (m_pics.size() >= maxPictures) {
        toast(QStringLiteral("Уже 10 картинок: это предел одного сообщения"));
        co_return;
    }
    QPointer<ChatView> self(this);
    const int room = maxPictures - int(m_pics.size());
    const QList<QByteArray> picked = co_await Pickers::get().pictures(this, room, pictureWidth, pictureQuality);
    if (!self || picked.isEmpty())
        co_return;
    addPictures(picked);
}

QCoro::Task<> ChatView::addRecent()
{
    if (m_busy)
        co_return;
    if (m_pics.size() >= maxPictures) {
        toast(QStringLiteral("Уже 10 картинок: это предел одного сообщения"));
        co_return;
    }
    QPointer<ChatView> self(this);
    const std::optional<QByteArray> photo = co_await m_photo->take();
    if (!self)
        co_return;
    if (!photo) {
        if (m_photo->state() == QLatin1String("hidden"))
            toast(QStringLiteral("Не нашёл картинку в папке «Изображения»"));
        co_return;
    }
    m_pics.append(*photo);
    refreshComposer();
    co_await markPicture(int(m_pics.size()) - 1);
}

QCoro::Task<> ChatView::markPicture(int index)
{
    if (index < 0 || index >= m_pics.size())
        co_return;
    QPointer<ChatView> self(this);
    const QByteArray before = m_pics.at(index);
    Navigator *nav = navigatorFor(this);
    if (!nav)
        co_return;
    const std::optional<QByteArray> marked = co_await pushForResult(*nav, new MarkupPage(before));
    if (!self || !marked)
        co_return;
    // The picture may have moved or gone meanwhile.
    const qsizetype at = m_pics.indexOf(before);
    if (at < 0)
        co_return;
    m_pics[at] = *marked;
    refreshComposer();
}

void ChatView::zoomPicture(const QString &markerPath)
{
    Navigator *nav = navigatorFor(this);
    const std::optional<EngineImage> source = chatPicture(store().api, markerPath);
    if (nav && source)
        nav->push(new ImageZoomPage(*source, QString()));
}

void ChatView::removePicture(int index)
{
    if (index < 0 || index >= m_pics.size() || m_busy)
        return;
    m_pics.removeAt(index);
    refreshComposer();
}

// ---------------------------------------------------------------------------------------
// Sending

QCoro::Task<> ChatView::send(std::optional<QString> text, std::optional<QString> label)
{
    if (m_sending)
        co_return;
    m_sending = true;
    QPointer<ChatView> self(this);
    try {
        co_await sendNow(std::move(text), std::move(label));
    } catch (...) {
        // sendNow tells of every failure it expects; one it does not is told here, so
        // that a message never goes missing without a word.
        if (self)
            toast(QStringLiteral("Сообщение не отправилось: ") + failureText(std::current_exception()));
    }
    if (self)
        self->m_sending = false;
}

QCoro::Task<> ChatView::sendNow(std::optional<QString> text, std::optional<QString> label)
{
    QPointer<ChatView> self(this);
    VekStore *s = &store();
    const QString agentId = m_agentId;
    const bool fromComposer = !text;
    const QString body = fromComposer ? m_input->toPlainText().trimmed() : text->trimmed();
    const QList<QByteArray> pics = fromComposer ? m_pics : QList<QByteArray>();
    const std::optional<AttachedFile> file = fromComposer ? m_file : std::nullopt;
    if (body.isEmpty() && pics.isEmpty() && !file)
        co_return;
    const QString placeholder = body.isEmpty() ? bareHead(file.has_value(), int(pics.size())) : body;
    const LogEntry line = s->addPending(agentId, placeholder);
    if (fromComposer)
        m_input->clear();
    // Takes the line away and gives the text back to an empty composer.
    const auto undo = [&] {
        s->dropPending(agentId, line);
        if (self && fromComposer && self->m_input->toPlainText().trimmed().isEmpty())
            self->m_input->setPlainText(body);
    };
    const VekApi api = s->api;

    std::optional<QString> filePath;
    if (file) {
        m_busy = true;
        m_progress = 0;
        refreshComposer();
        std::exception_ptr failure;
        // A named callback: GCC 12 destroys a temporary handed to a coroutine inside
        // co_await twice, and this one holds a guarded pointer.
        const VekApi::Progress progress = [self](double fraction) {
            if (!self)
                return;
            self->m_progress = fraction;
            self->refreshComposer();
        };
        try {
            const Json reply = co_await api.uploadFile(file->path, file->name, file->size, progress);
            filePath = storedPath(reply);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            undo();
            if (self) {
                m_busy = false;
                m_progress.reset();
                refreshComposer();
                toast(QStringLiteral("Файл не загрузился: ") + failureText(failure));
            }
            co_return;
        }
        if (self) {
            m_progress.reset();
            refreshComposer();
        }
    }

    QStringList picPaths;
    if (!pics.isEmpty()) {
        if (self) {
            m_busy = true;
            refreshComposer();
        }
        std::exception_ptr failure;
        try {
            for (const QByteArray &picture : pics) {
                const auto [bytes, type] = picForUpload(picture);
                const Json reply = co_await api.upload(bytes, type);
                picPaths.append(storedPath(reply));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            undo();
            if (self) {
                m_busy = false;
                refreshComposer();
                toast(QStringLiteral("Картинка не загрузилась: ") + failureText(failure));
            }
            co_return;
        }
    }

    if (self) {
        m_busy = false;
        refreshComposer();
    }

    const QString message = withMarkers(body, filePath, picPaths);
    const std::optional<LogEntry> replaced = line;
    const VekStore::AskOutcome outcome = co_await s->askTold(agentId, message, label, replaced);
    const std::optional<QString> error = outcome.error;
    if (outcome.note && self)
        toast(*outcome.note);
    if (!error) {
        // The message is on its way: only now do its attachments leave the composer.
        if (self && fromComposer) {
            if (file && m_file == file)
                m_file.reset();
            for (const QByteArray &sent : pics)
                m_pics.removeOne(sent);
            refreshComposer();
        }
        co_return;
    }
    if (self && fromComposer && self->m_input->toPlainText().trimmed().isEmpty())
        self->m_input->setPlainText(body);
    if (self)
        toast(*error);
}

// ---------------------------------------------------------------------------------------
// Dictation

void ChatView::takeVoiceError()
{
    if (const std::optional<QString> error = m_voice->error()) {
        m_voice->clearError();
        toast(*error);
    }
}

void ChatView::joinWords(const QString &words)
{
    const QString held = m_input->toPlainText().trimmed();
    m_input->setPlainText(held.isEmpty() ? words : held + QLatin1Char(' ') + words);
    m_input->moveCursor(QTextCursor::End);
}

QCoro::Task<> ChatView::micStart()
{
    m_input->clearFocus();
    // A playing file must not sound into the microphone.
    ChatAudio::one().stop();
    co_await m_voice->start();
}

QCoro::Task<std::optional<QString>> ChatView::stopListening()
{
    if (m_voiceStopping)
        co_return std::nullopt;
    QPointer<ChatView> self(this);
    m_voiceStopping = true;
    m_voiceBar->setStopping(true);
    const QString words = co_await m_voice->stop();
    if (!self)
        co_return std::nullopt;
    m_voiceStopping = false;
    m_voiceBar->setStopping(false);
    co_return words;
}

QCoro::Task<> ChatView::micPause()
{
    const std::optional<QString> words = co_await stopListening();
    if (!words)
        co_return;
    if (!words->isEmpty())
        joinWords(*words);
    m_input->moveCursor(QTextCursor::End);
    m_input->setFocus();
    refresh();
}

QCoro::Task<> ChatView::micSend()
{
    const std::optional<QString> words = co_await stopListening();
    if (!words)
        co_return;
    refresh();
    if (words->isEmpty() && m_input->toPlainText().trimmed().isEmpty()) {
        toast(QStringLiteral("Ничего не услышал. Попробуй ещё раз."));
        co_return;
    }
    if (!words->isEmpty())
        joinWords(*words);
    co_await send();
}

void ChatView::micCancel()
{
    m_voice->cancel();
}

} // namespace vek
