#include "vek_office/screens/studio/browser_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/log.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr qint64 tabListMs = 3'000;
constexpr qint64 noTabMs = 500;
constexpr qint64 relayPauseMs = 900;
constexpr qint64 failurePauseMs = 1'000;
constexpr qint64 quickEmptyMs = 200; // a reply without a picture sooner than this ...
constexpr qint64 emptyPauseMs = 500; // ... waits this long before the next request
constexpr qint64 tabsLimitMs = 15'000;
constexpr qint64 inputLimitMs = 15'000;
constexpr qint64 importLimitMs = 120'000;
constexpr qreal scrollStep = 30;

QPushButton *plainButton(const QString &text, const QString &name, ButtonKind kind = ButtonKind::outlined)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    setButtonKind(button, kind);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------

FrameView::FrameView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(120);
}

void FrameView::setFrame(const DecodedFrame &frame)
{
    m_image = frame.fitted;
    m_own = frame.own;
    m_pixmap = QPixmap::fromImage(m_image);
    m_pixmap.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void FrameView::clearFrame()
{
    m_image = {};
    m_pixmap = {};
    m_own = {};
    update();
}

Letterbox FrameView::letterbox() const
{
    return Letterbox(QSizeF(m_own), QSizeF(size()));
}

QSize FrameView::fitBox() const
{
    return size() * devicePixelRatioF();
}

void FrameView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), VekTheme::vek(this).dark ? QColor(Qt::black) : QColor(0xDD, 0xD6, 0xCB));
    if (m_pixmap.isNull())
        return;
    const QRectF target = letterbox().shown;
    const QSizeF logical = QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio();
    // Drawn as it is when it was fitted to this size; scaled only until the next frame.
    if (std::abs(logical.width() - target.width()) < 1.5 && std::abs(logical.height() - target.height()) < 1.5)
        p.drawPixmap(target.topLeft(), m_pixmap);
    else
        p.drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
}

void FrameView::resizeEvent(QResizeEvent *)
{
    if (m_image.isNull())
        return;
    const QSize box = fitBox();
    m_pixmap = QPixmap::fromImage(m_image.scaled(m_own.scaled(box, Qt::KeepAspectRatio), Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation));
    m_pixmap.setDevicePixelRatio(devicePixelRatioF());
}

void FrameView::tapAt(QPointF viewPoint)
{
    if (m_controlled)
        Q_EMIT tapped(letterbox().toFrame(viewPoint));
}

void FrameView::mousePressEvent(QMouseEvent *event)
{
    m_press = event->position();
    m_last = event->position();
    m_dragging = false;
}

void FrameView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press || !m_controlled)
        return;
    if (!m_dragging && std::abs(event->position().y() - m_press->y()) < 4)
        return;
    if (!m_dragging) {
        m_dragging = true;
        Q_EMIT dragStarted(letterbox().toFrame(*m_press));
    }
    Q_EMIT dragged((event->position().y() - m_last.y()) * letterbox().unitsPerPixel());
    m_last = event->position();
}

void FrameView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_press && !m_dragging)
        tapAt(event->position());
    m_press.reset();
    m_dragging = false;
}

void FrameView::wheelEvent(QWheelEvent *event)
{
    if (!m_controlled)
        return;
    // The wheel is a drag of the page: turned towards the owner, the page goes up.
    Q_EMIT dragStarted(letterbox().toFrame(event->position()));
    Q_EMIT dragged(wheelPixels(event) * letterbox().unitsPerPixel());
}

// ---------------------------------------------------------------------------------------

BrowserPage::BrowserPage(VekStore &store, QString agentName, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_agentName(std::move(agentName))
{
    setObjectName(QStringLiteral("BrowserPage"));
    fillWithPageColour(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    column->addLayout(buildTopRow());
    column->addWidget(buildTabStrip());
    column->addWidget(buildAddressRow());
    column->addWidget(buildMiddle(), 1);
    column->addWidget(buildTextBar());
    VekTheme::follow(this, [this] { rebuild(); });

    m_decoder = new FrameDecoder(this);
    connect(m_decoder, &FrameDecoder::ready, this, [this](const DecodedFrame &frame) {
        // A frame decoded for a tab that is no longer shown is dropped.
        if (!m_tabId || frame.tag != qHash(*m_tabId))
            return;
        m_view->setFrame(frame);
        m_hasFrame = true;
        rebuild();
    });

    // F5 asks for the tab list again.
    auto *refreshKey = new QAction(this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    refreshKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QAction::triggered, this, [this] { loadTabs(true); });
    addAction(refreshKey);

    m_tabTimer = new Repeater(tabListMs, [this] {
        // A timed load waits for the one that runs.
        if (m_tabLoads == 0)
            loadTabs();
    }, this);
    rebuild();
    [](QPointer<BrowserPage> self) -> QCoro::Task<> {
        co_await self->loadTabs(true);
        if (!self)
            co_return;
        self->m_tabTimer->start();
        co_await self->loop();
    }(this);
}

// Back, the titles, importing the logins, reloading and taking control.
QHBoxLayout *BrowserPage::buildTopRow()
{
    auto *top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 10, 0);
    QPushButton *back = barButton(icons::arrowLeft, QStringLiteral("Назад"), QStringLiteral("back"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    top->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // On a narrow page the title wraps and the subtitle is cut with "…", so the buttons at the
    // row's end keep their width.
    auto *title = new QLabel(QStringLiteral("Офисный браузер"));
    title->setFont(nunito(16, 800));
    title->setWordWrap(true);
    titles->addWidget(title);
    m_subtitle = new ElidedLabel;
    m_subtitle->setFont(nunito(12, 600));
    titles->addWidget(m_subtitle);
    top->addLayout(titles, 1);
    m_import = barButton(icons::key, QStringLiteral("Перенести входы из моего Chrome"), QStringLiteral("import"));
    connect(m_import, &QPushButton::clicked, this, [this] { importLogins(); });
    top->addWidget(m_import);
    m_importSpin = new Spinner(18);
    m_importSpin->hide();
    top->addWidget(m_importSpin);
    QPushButton *reload = barButton(icons::refresh, QStringLiteral("Обновить"), QStringLiteral("reload"));
    connect(reload, &QPushButton::clicked, this, [this] { send(Json{{"type", "reload"}}); });
    top->addWidget(reload);
    m_control = tonalButton(QString());
    m_control->setObjectName(QStringLiteral("control"));
    connect(m_control, &QPushButton::clicked, this, [this] { setControlMode(!m_controlMode); });
    top->addWidget(m_control);
    return top;
}

// The open tabs as chips; shown with more than one tab or while in control.
QWidget *BrowserPage::buildTabStrip()
{
    auto *stripScroll = new QScrollArea;
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFixedHeight(40);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip = new QWidget;
    m_stripBox = new QHBoxLayout(m_strip);
    m_stripBox->setContentsMargins(12, 4, 12, 4);
    m_stripBox->setSpacing(6);
    stripScroll->setWidget(m_strip);
    connect(this, &BrowserPage::changed, stripScroll,
            [this, stripScroll] { stripScroll->setVisible(m_tabList.size() > 1 || m_controlMode); });
    return stripScroll;
}

// Back on the page and the address field.
QWidget *BrowserPage::buildAddressRow()
{
    m_addressRow = new QWidget;
    auto *addressBox = new QHBoxLayout(m_addressRow);
    addressBox->setContentsMargins(12, 0, 12, 0);
    QPushButton *pageBack = plainButton(QStringLiteral("Назад на странице"), QStringLiteral("page-back"), ButtonKind::text);
    connect(pageBack, &QPushButton::clicked, this, [this] { send(Json{{"type", "back"}}); });
    addressBox->addWidget(pageBack);
    m_address = new QLineEdit;
    m_address->setPlaceholderText(QStringLiteral("Адрес или поиск"));
    m_address->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(m_address, &QLineEdit::returnPressed, this, &BrowserPage::submitAddress);
    addressBox->addWidget(m_address, 1);
    return m_addressRow;
}

// The spinner, the note with its action, or the tab's picture.
QWidget *BrowserPage::buildMiddle()
{
    m_middle = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    m_spinner = new Spinner(32);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_middle->addWidget(spinnerBox);
    m_noteBox = new QWidget;
    auto *noteLayout = new QVBoxLayout(m_noteBox);
    noteLayout->addStretch(1);
    auto *globe = new AppIcon(icons::globe, 56);
    noteLayout->addWidget(globe, 0, Qt::AlignHCenter);
    m_noteHeading = new QLabel;
    m_noteHeading->setFont(nunito(16, 800));
    m_noteHeading->setAlignment(Qt::AlignCenter);
    noteLayout->addWidget(m_noteHeading);
    m_noteText = new QLabel;
    m_noteText->setTextFormat(Qt::PlainText);
    m_noteText->setWordWrap(true);
    m_noteText->setAlignment(Qt::AlignCenter);
    m_noteText->setFont(nunito(13, 600));
    noteLayout->addWidget(m_noteText);
    m_noteButton = plainButton(QString(), QStringLiteral("note-action"), ButtonKind::filled);
    connect(m_noteButton, &QPushButton::clicked, this, [this] {
        if (m_noteAction)
            m_noteAction();
    });
    noteLayout->addWidget(m_noteButton, 0, Qt::AlignHCenter);
    noteLayout->addStretch(1);
    m_middle->addWidget(m_noteBox);
    m_view = new FrameView;
    m_middle->addWidget(m_view);
    connect(m_view, &FrameView::tapped, this, &BrowserPage::tap);
    connect(m_view, &FrameView::dragStarted, this, &BrowserPage::dragStart);
    connect(m_view, &FrameView::dragged, this, &BrowserPage::dragBy);
    VekTheme::follow(this, [this, globe] {
        globe->setColor(VekTheme::vek(this).muted);
        VekTheme::setTextColor(m_noteText, VekTheme::vek(this).muted);
    });
    return m_middle;
}

// Typing into the page's field, pasting text and the keys the field has no way to send.
QWidget *BrowserPage::buildTextBar()
{
    m_textBar = new QWidget;
    auto *textBox = new QHBoxLayout(m_textBar);
    textBox->setContentsMargins(12, 0, 12, 10);
    m_typing = new QLineEdit;
    m_typing->setPlaceholderText(QStringLiteral("Нажми на поле на странице и печатай здесь"));
    connect(m_typing, &QLineEdit::returnPressed, this, [this] { submitText(); });
    textBox->addWidget(m_typing, 1);
    QPushButton *insert = plainButton(QStringLiteral("Вставить текст"), QStringLiteral("insert"), ButtonKind::text);
    connect(insert, &QPushButton::clicked, this, &BrowserPage::insertText);
    textBox->addWidget(insert);
    for (const auto &[label, key] : {std::pair{"⌫", "Backspace"}, std::pair{"Tab", "Tab"}, std::pair{"↵", "Enter"}}) {
        QPushButton *button = plainButton(QString::fromUtf8(label), QStringLiteral("key-") + QLatin1String(key));
        button->setMinimumWidth(44);
        const std::string name = key;
        connect(button, &QPushButton::clicked, this, [this, name] { send(Json{{"type", "key"}, {"key", name}}); });
        textBox->addWidget(button);
    }
    VekTheme::follow(this, [this, insert] {
        insert->setIcon(QIcon(AppIcon::pixmap(icons::arrowUp, 16, VekTheme::vek(this).accent)));
    });
    return m_textBar;
}

BrowserPage::~BrowserPage()
{
    *m_alive = false;
}

QString BrowserPage::subtitle() const
{
    return m_subtitle->fullText();
}

QStringList BrowserPage::chipLabels() const
{
    QStringList out;
    for (const ChoiceChip *chip : m_strip->findChildren<ChoiceChip *>(QString(), Qt::FindDirectChildrenOnly))
        if (!chip->isHidden())
            out.append(chip->text());
    return out;
}

bool BrowserPage::textBarShown() const
{
    return !m_textBar->isHidden();
}

QString BrowserPage::shown() const
{
    if (m_middle->currentWidget() == m_view)
        return QStringLiteral("frame");
    if (m_middle->currentWidget() == m_noteBox)
        return QStringLiteral("note: ") + m_noteHeading->text();
    return QStringLiteral("spinner");
}

void BrowserPage::note(const QString &heading, const QString &text, const QString &button, std::function<void()> action)
{
    m_noteHeading->setText(heading);
    m_noteText->setText(text);
    m_noteButton->setText(button);
    m_noteAction = std::move(action);
    m_middle->setCurrentWidget(m_noteBox);
}

void BrowserPage::rebuild()
{
    const VekColors &c = VekTheme::vek(this);
    m_subtitle->setFullText(m_controlMode ? QStringLiteral("Ты управляешь: нажимай и печатай")
                                          : QStringLiteral("Смотришь, что делает ") + m_agentName);
    VekTheme::setTextColor(m_subtitle, m_controlMode ? c.accent : c.muted);
    m_import->setVisible(!m_importing);
    m_importSpin->setVisible(m_importing);
    m_control->setText(m_controlMode ? QStringLiteral("Управляю") : QStringLiteral("Управлять"));
    m_control->setIcon(QIcon(AppIcon::pixmap(m_controlMode ? icons::pointer : icons::eye, 16, m_controlMode ? c.accent : c.ink)));

    // The strip is made again only when its tabs, the current tab or the mode change.
    QString key = m_controlMode ? QStringLiteral("c") : QStringLiteral("v");
    for (const BrowserTab &tab : std::as_const(m_tabList))
        key += u'\n' + tab.id + u'\t' + tab.title + (tab.id == m_tabId ? QStringLiteral("\t*") : QString());
    if (key != m_stripKey) {
        m_stripKey = key;
        while (QLayoutItem *item = m_stripBox->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const BrowserTab &tab : std::as_const(m_tabList)) {
            auto *chip = new ChoiceChip(tab.title.isEmpty() ? QStringLiteral("Новая вкладка") : tab.title, m_strip, 160);
            chip->setChecked(tab.id == m_tabId);
            const QString id = tab.id;
            connect(chip, &QAbstractButton::clicked, this, [this, id] { chooseTab(id); });
            m_stripBox->addWidget(chip);
        }
        if (m_controlMode) {
            auto *add = new ChoiceChip(QStringLiteral("+ вкладка"), m_strip);
            add->setCheckable(false);
            connect(add, &QAbstractButton::clicked, this, [this] { send(Json{{"type", "new"}}); });
            m_stripBox->addWidget(add);
        }
        m_stripBox->addStretch(1);
    }
    m_addressRow->setVisible(m_controlMode);
    m_textBar->setVisible(m_controlMode && m_tabId.has_value());
    m_view->setControlled(m_controlMode);

    if (m_loading) {
        m_middle->setCurrentIndex(0);
    } else if (m_loadError) {
        note(QStringLiteral("Нет связи с офисом"), *m_loadError, QStringLiteral("Ещё раз"), [this] { loadTabs(true); });
    } else if (!m_browserRunning) {
        note(QStringLiteral("Офисный браузер закрыт"),
             QStringLiteral("Он откроется сам, когда сотрудник возьмётся за сайт. Или открой сейчас."),
             QStringLiteral("Открыть"), [this] { loadTabs(true); });
    } else if (!m_tabId) {
        note(QStringLiteral("Вкладок нет"), QStringLiteral("Сотрудник пока ничего не открыл."), QStringLiteral("Новая вкладка"),
             [this] {
                 [](QPointer<BrowserPage> self, VekApi api) -> QCoro::Task<> {
                     const Json body{{"type", "new"}};
                     const QString path = QStringLiteral("/api/browser/input");
                     try {
                         co_await api.post(path, body, inputLimitMs);
                     } catch (...) {
                         // Not reported: the tab list tells.
                         logPassedOver(lcScreens(), "new browser tab not opened", std::current_exception());
                     }
                     if (self)
                         co_await self->loadTabs();
                 }(this, m_store.api);
             });
    } else if (!m_hasFrame) {
        m_middle->setCurrentIndex(0);
    } else {
        m_middle->setCurrentWidget(m_view);
    }
    Q_EMIT changed();
}

void BrowserPage::setControlMode(bool on)
{
    m_controlMode = on;
    rebuild();
}

void BrowserPage::chooseTab(const QString &id)
{
    m_tabId = id;
    m_pinned = true;
    m_frameSeq = 0;
    m_hasFrame = false;
    m_view->clearFrame();
    rebuild();
}

QCoro::Task<> BrowserPage::loadTabs(bool start)
{
    QPointer<BrowserPage> self(this);
    const VekApi api = m_store.api;
    const quint64 seq = ++m_tabLoadSeq;
    ++m_tabLoads;
    Query query;
    if (start)
        query.append({QStringLiteral("start"), QStringLiteral("1")});
    Json reply;
    std::optional<QString> failure;
    try {
        const QString path = QStringLiteral("/api/browser/tabs");
        reply = co_await api.get(path, query, tabsLimitMs);
    } catch (...) {
        failure = VekStore::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    --m_tabLoads;
    // An older reply never undoes a newer one.
    if (seq < m_tabAppliedSeq)
        co_return;
    m_tabAppliedSeq = seq;
    if (failure) {
        m_loading = false;
        m_loadError = failure;
        rebuild();
        co_return;
    }
    QList<BrowserTab> list;
    if (const Json *tabs = member(reply, "tabs"); tabs && tabs->is_array()) {
        for (const Json &entry : *tabs) {
            if (!entry.is_object())
                continue;
            const auto text = [&](const char *key) {
                const Json *v = member(entry, key);
                return v && v->is_string() ? toQString(v->get<std::string>()) : QString();
            };
            const Json *id = member(entry, "id");
            list.append({id ? textFormOf(*id) : QString(), text("title"), text("url")});
        }
    }
    const Json *running = member(reply, "running");
    m_browserRunning = running && *running == Json(true);
    m_tabList = list;
    m_loading = false;
    m_loadError.reset();
    const auto has = [&](const std::optional<QString> &id) {
        return id && std::any_of(list.cbegin(), list.cend(), [&](const BrowserTab &t) { return t.id == *id; });
    };
    if (!has(m_tabId))
        m_pinned = false;
    if (!m_pinned && !list.isEmpty() && m_tabId != list.first().id) {
        // The last picture stays until a frame of the new tab comes.
        m_tabId = list.first().id;
        m_frameSeq = 0;
    }
    if (list.isEmpty())
        m_tabId.reset();
    for (const BrowserTab &tab : std::as_const(list))
        if (tab.id == m_tabId && !m_address->hasFocus())
            m_address->setText(tab.url == QLatin1String("about:blank") ? QString() : tab.url);
    rebuild();
}

QCoro::Task<> BrowserPage::loop()
{
    QPointer<BrowserPage> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    Clock *clock = Clock::get();
    while (*alive) {
        if (!self->m_tabId) {
            co_await clock->sleep(noTabMs);
            continue;
        }
        const QString tab = *self->m_tabId;
        const VekApi api = self->m_store.api;
        const qint64 asked = clock->nowMs();
        std::optional<BrowserFrame> frame;
        bool failed = false;
        bool gone = false;
        try {
            frame = co_await api.browserFrame(tab, self->m_frameSeq);
        } catch (const VekApiError &error) {
            failed = true;
            gone = error.status() == 410;
        } catch (...) {
            failed = true;
        }
        if (!*alive)
            co_return;
        if (frame && self->m_tabId == tab) {
            self->m_frameSeq = frame->seq;
            ++self->m_framesTaken;
            self->m_decoder->decode(frame->picture, self->m_view->fitBox(), qHash(tab));
        }
        if (failed) {
            if (gone)
                co_await self->loadTabs();
            if (!*alive)
                co_return;
            co_await clock->sleep(failurePauseMs);
        } else if (api.mode() == VekApi::Mode::relay) {
            co_await clock->sleep(relayPauseMs);
        } else if (!frame && clock->nowMs() - asked < quickEmptyMs) {
            // An engine that answers at once with nothing is not asked again at once.
            co_await clock->sleep(emptyPauseMs);
        }
    }
}

QString BrowserPage::inputFailureText(const QString &failure)
{
    if (failure.contains(QStringLiteral("не ответил")) || failure.contains(QStringLiteral("закрыта")))
        return QStringLiteral("Браузер офиса задумался, нажми ещё раз");
    return failure;
}

QCoro::Task<> BrowserPage::send(Json event)
{
    if (!m_tabId)
        co_return;
    QPointer<BrowserPage> self(this);
    const VekApi api = m_store.api;
    Json body{{"tab", toStd(*m_tabId)}};
    for (auto it = event.begin(); it != event.end(); ++it)
        body[it.key()] = it.value();
    const QString type = textFormOf(event.value("type", Json("")));
    try {
        const QString path = QStringLiteral("/api/browser/input");
        const Json reply = co_await api.post(path, body, inputLimitMs);
        if (!self || type != QLatin1String("new"))
            co_return;
        if (const Json *tab = member(reply, "tab"); tab && tab->is_object()) {
            const Json *id = member(*tab, "id");
            m_tabId = id ? textFormOf(*id) : QString();
            m_pinned = true;
            m_frameSeq = 0;
            rebuild();
            loadTabs();
        }
    } catch (...) {
        const QString failure = VekStore::errorText(std::current_exception());
        if (self && !self->isHidden() && type != QLatin1String("scroll"))
            toast(inputFailureText(failure));
    }
}

QCoro::Task<> BrowserPage::submitText()
{
    QPointer<BrowserPage> self(this);
    const QString text = m_typing->text();
    if (!text.isEmpty()) {
        const Json event{{"type", "text"}, {"text", toStd(text)}};
        co_await send(event);
        if (!self)
            co_return;
    }
    m_typing->clear();
    const Json enter{{"type", "key"}, {"key", "Enter"}};
    co_await send(enter);
}

void BrowserPage::insertText()
{
    const QString text = m_typing->text();
    if (text.isEmpty())
        return;
    m_typing->clear();
    send(Json{{"type", "text"}, {"text", toStd(text)}});
}

namespace {

// Blanks and the characters that show nothing (zero-width spaces and joiners, direction
// marks, the byte order mark) at either end of a pasted text.
QString withoutInvisibleEnds(const QString &typed)
{
    const auto invisible = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Format; };
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && invisible(typed.at(begin)))
        ++begin;
    while (end > begin && invisible(typed.at(end - 1)))
        --end;
    return typed.mid(begin, end - begin);
}

} // namespace

std::optional<QString> BrowserPage::addressToOpen(const QString &typed)
{
    const QString text = withoutInvisibleEnds(typed);
    // A scheme, unless what follows its colon is a port ("localhost:3000").
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?![0-9])"));
    if (const QRegularExpressionMatch m = scheme.match(text); m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        const bool web = name == QLatin1String("http") || name == QLatin1String("https");
        if (!web || !text.mid(m.capturedLength()).startsWith(QLatin1String("//")))
            return std::nullopt;
        return text;
    }
    static const QRegularExpression host(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|localhost\\b|[^\\s/?#]+\\.[^\\s/?#.]+)[^\\s]*$"));
    if (host.match(text).hasMatch())
        return QStringLiteral("https://") + text;
    return text;
}

void BrowserPage::submitAddress()
{
    m_address->clearFocus();
    const std::optional<QString> address = addressToOpen(m_address->text());
    if (!address) {
        toast(QStringLiteral("Офисный браузер открывает только адреса http:// и https://"));
        return;
    }
    send(Json{{"type", "go"}, {"url", toStd(*address)}});
}

QPointF BrowserPage::norm(QPointF p) const
{
    const QSize size = m_view->frameSize();
    return {size.width() > 0 ? p.x() / size.width() : 0.0, size.height() > 0 ? p.y() / size.height() : 0.0};
}

void BrowserPage::tap(QPointF framePoint)
{
    const QPointF at = norm(framePoint);
    send(Json{{"type", "tap"}, {"x", at.x()}, {"y", at.y()}});
}

void BrowserPage::dragStart(QPointF framePoint)
{
    m_dragStart = framePoint;
    m_scrollSum = 0;
}

void BrowserPage::dragBy(qreal frameDy)
{
    m_scrollSum += frameDy;
    if (std::abs(m_scrollSum) <= scrollStep)
        return;
    const QPointF at = norm(m_dragStart);
    const qreal dy = -m_scrollSum;
    m_scrollSum = 0;
    send(Json{{"type", "scroll"}, {"x", at.x()}, {"y", at.y()}, {"dy", dy}});
}

QCoro::Task<> BrowserPage::importLogins()
{
    if (m_importing)
        co_return;
    QPointer<BrowserPage> self(this);
    const QString title = QStringLiteral("Перенести входы?");
    QWidget *body = AlertDialog::paragraphs(
        {QStringLiteral("Офис скопирует входы и сохранённые пароли из твоего Chrome на компьютере с офисом в офисный браузер. Твой "
                        "Chrome не закроется. Офисный браузер перезапустится, открытые в нём вкладки закроются."),
         QStringLiteral("Вошёл куда-то новое в своём Chrome — нажми ещё раз.")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Перенести"), AlertAction::filled, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self || self->isHidden())
        co_return;
    m_importing = true;
    rebuild();
    const VekApi api = m_store.api;
    const Json empty = Json::object();
    try {
        const QString path = QStringLiteral("/api/browser/import");
        co_await api.post(path, empty, importLimitMs);
        if (self) {
            toast(QStringLiteral("Готово: входы из твоего Chrome теперь и в офисном браузере"));
            m_tabId.reset();
            m_hasFrame = false;
            m_view->clearFrame();
            m_frameSeq = 0;
            m_pinned = false;
            rebuild();
            co_await loadTabs(true);
        }
    } catch (...) {
        const QString failure = VekStore::errorText(std::current_exception());
        if (self)
            toast(QStringLiteral("Не вышло перенести входы: ") + failure);
    }
    if (self) {
        m_importing = false;
        rebuild();
    }
}

void openBrowser(QWidget *context, VekStore &store, const QString &agentName)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new BrowserPage(store, agentName));
}

} // namespace vek
