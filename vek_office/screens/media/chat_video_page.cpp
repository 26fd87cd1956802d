#include "vek_office/screens/media/chat_video_page.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/loopback_relay.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/widgets/platform/media_player.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QUrl>

#include <cmath>

namespace vek {

namespace {
QString whiteAt(qreal opacity)
{
    return QStringLiteral("color: rgba(255,255,255,%1); background: transparent;").arg(int(std::round(opacity * 255)));
}
} // namespace

// The progress bar under the video: played white, buffered white at 38 %, the rest white
// at 24 %; a press or a drag seeks.
class ChatVideoPage::Progress final : public QWidget {
public:
    explicit Progress(ChatVideoPage *page)
        : QWidget(page)
        , m_page(page)
    {
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        MediaPlayer *player = m_page->m_player;
        const qint64 total = player ? player->duration() : 0;
        const qreal played = total > 0 ? std::clamp(double(player->position()) / double(total), 0.0, 1.0) : 0;
        const qreal buffered = player ? std::clamp<qreal>(player->buffered(), played, 1.0) : 0;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(0, height() / 2.0 - 2, width(), 4);
        painter.fillRect(track, QColor(255, 255, 255, 61));
        painter.fillRect(QRectF(track.left(), track.top(), track.width() * buffered, track.height()), QColor(255, 255, 255, 97));
        painter.fillRect(QRectF(track.left(), track.top(), track.width() * played, track.height()), Qt::white);
    }
    void mousePressEvent(QMouseEvent *event) override { seekTo(event->position().x()); }
    void mouseMoveEvent(QMouseEvent *event) override { seekTo(event->position().x()); }

private:
    void seekTo(qreal x)
    {
        MediaPlayer *player = m_page->m_player;
        if (!player || player->duration() <= 0 || width() <= 0)
            return;
        player->seek(qint64(std::clamp(x / width(), 0.0, 1.0) * double(player->duration())));
        update();
    }
    ChatVideoPage *m_page;
};

// The preparing indicator: 44 across, white at 70 %, at a fraction or spinning.
class ChatVideoPage::Ring final : public QWidget {
public:
    explicit Ring(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
    }
    void setFraction(std::optional<double> fraction)
    {
        m_fraction = fraction;
        if (!fraction && !m_timer)
            m_timer = startTimer(50);
        if (fraction && m_timer) {
            killTimer(m_timer);
            m_timer = 0;
        }
        update();
    }
    std::optional<double> fraction() const { return m_fraction; }

protected:
    void timerEvent(QTimerEvent *) override
    {
        m_angle = (m_angle + 18) % 360;
        update();
    }
    void hideEvent(QHideEvent *) override
    {
        if (m_timer)
            killTimer(m_timer);
        m_timer = 0;
    }
    void showEvent(QShowEvent *) override { setFraction(m_fraction); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 179), 4, Qt::SolidLine, Qt::RoundCap));
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_fraction)
            painter.drawArc(r, 90 * 16, -int(std::round(*m_fraction * 360 * 16)));
        else
            painter.drawArc(r, -m_angle * 16, 100 * 16);
    }

private:
    std::optional<double> m_fraction;
    int m_timer = 0;
    int m_angle = 0;
};

// The video area: the player's view at its aspect, a tap plays or pauses, a paused video
// shows a play circle.
class ChatVideoPage::Screen final : public QWidget {
public:
    explicit Screen(ChatVideoPage *page)
        : QWidget(page)
        , m_page(page)
    {
        setCursor(Qt::PointingHandCursor);
    }
    void setVideo(QWidget *video)
    {
        m_video = video;
        if (video) {
            video->setParent(this);
            video->setAttribute(Qt::WA_TransparentForMouseEvents);
            video->show();
            video->lower();
        }
        layoutVideo();
    }
    void layoutVideo()
    {
        if (!m_video)
            return;
        MediaPlayer *player = m_page->m_player;
        const QSize natural = player && player->videoSize().isValid() ? player->videoSize() : size();
        const QSize fitted = natural.scaled(size(), Qt::KeepAspectRatio);
        m_video->setGeometry(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    }

protected:
    void resizeEvent(QResizeEvent *) override { layoutVideo(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_page->togglePlay();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }

public:
    // The paused mark, drawn by a child above the video.
    class Mark final : public QWidget {
    public:
        explicit Mark(QWidget *parent)
            : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFixedSize(68, 68);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 138));
            painter.drawEllipse(QRectF(rect()));
            paintIcon(painter, icons::play, QRectF(12, 12, 44, 44), Qt::white, 2);
        }
    };
    Mark *mark = nullptr;

private:
    ChatVideoPage *m_page;
    QWidget *m_video = nullptr;
};

// ---------------------------------------------------------------------------------------

QString ChatVideoPage::failedText()
{
    return QStringLiteral("Ролик не открылся. Его можно скачать кнопкой в чате.");
}

QString ChatVideoPage::relayNote()
{
    return QStringLiteral("Телефон не рядом с компьютером, поэтому ролик идёт через интернет в лёгком качестве.");
}

ChatVideoPage::ChatVideoPage(VekStore &store, QString path, QString title, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_path(std::move(path))
    , m_bar(new MediaBar(title, this))
    , m_states(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("chatVideoPage"));
    makeMediaPage(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_states, 1);
    connect(m_bar, &MediaBar::back, this, [this] { closePage(this); });

    // Preparing.
    auto *preparing = new QWidget;
    auto *prepColumn = new QVBoxLayout(preparing);
    prepColumn->setContentsMargins(32, 16, 32, 16);
    prepColumn->setSpacing(14);
    prepColumn->addStretch();
    m_ring = new Ring(preparing);
    prepColumn->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_statusLabel = new QLabel(preparing);
    m_statusLabel->setFont(nunito(16, 800));
    m_statusLabel->setStyleSheet(whiteAt(1));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    prepColumn->addWidget(m_statusLabel);
    m_note = new QLabel(relayNote(), preparing);
    m_note->setFont(nunito(13.5, 600));
    m_note->setStyleSheet(whiteAt(0.7));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    prepColumn->addWidget(m_note);
    prepColumn->addStretch();
    m_states->addWidget(preparing);

    // Playing.
    auto *playing = new QWidget;
    auto *playColumn = new QVBoxLayout(playing);
    playColumn->setContentsMargins(12, 0, 12, 12);
    playColumn->setSpacing(8);
    m_screen = new Screen(this);
    m_screen->mark = new Screen::Mark(m_screen);
    playColumn->addWidget(m_screen, 1);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_position = new QLabel(playing);
    m_duration = new QLabel(playing);
    for (QLabel *label : {m_position, m_duration}) {
        label->setFont(nunito(13, 700));
        label->setStyleSheet(whiteAt(0.7));
    }
    m_bar2 = new Progress(this);
    controls->addWidget(m_position);
    controls->addWidget(m_bar2, 1);
    controls->addWidget(m_duration);
    playColumn->addLayout(controls);
    m_states->addWidget(playing);

    // Failed.
    auto *failed = new QWidget;
    auto *failColumn = new QVBoxLayout(failed);
    failColumn->setContentsMargins(32, 16, 32, 16);
    failColumn->setSpacing(16);
    failColumn->addStretch();
    m_errorLabel = new QLabel(failed);
    m_errorLabel->setFont(nunito(15, 700));
    m_errorLabel->setStyleSheet(whiteAt(0.7));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    failColumn->addWidget(m_errorLabel);
    m_retry = new QPushButton(QStringLiteral("Попробовать ещё раз"), failed);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid "
                                          "rgba(255,255,255,120); border-radius: 20px; padding: 8px 18px; }"
                                          "QPushButton:hover { background: rgba(255,255,255,30); }"));
    m_retry->setFont(nunito(15, 800));
    failColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failColumn->addStretch();
    m_states->addWidget(failed);
    connect(m_retry, &QPushButton::clicked, this, &ChatVideoPage::open);

    open();
}

ChatVideoPage::~ChatVideoPage()
{
    ++m_attempt; // an attempt under way stops at its next step
    releasePlayer();
    ChatAudio::one().video(false);
}

void ChatVideoPage::releasePlayer()
{
    if (m_player) {
        m_player->stop();
        delete m_player;
    }
    if (m_video) {
        delete m_video;
        m_video = nullptr;
    }
    delete m_relay;
}

ChatVideoPage::Shown ChatVideoPage::shown() const
{
    if (m_error)
        return Shown::failed;
    if (m_player && m_player->state() != MediaPlayer::State::loading && !m_status)
        return Shown::playing;
    return Shown::preparing;
}

QString ChatVideoPage::preparingText() const
{
    if (!m_progress)
        return m_status.value_or(QString());
    return m_status.value_or(QString()) + QStringLiteral(" · ") + QString::number(int(std::round(*m_progress * 100)))
        + QStringLiteral("%");
}

bool ChatVideoPage::relayNoteShown() const
{
    return shown() == Shown::preparing && !m_note->isHidden();
}

void ChatVideoPage::open()
{
    // A failed attempt's player and relay go before a new one starts.
    releasePlayer();
    m_error.reset();
    m_status = QStringLiteral("Открываю ролик…");
    m_progress.reset();
    const int attempt = ++m_attempt;
    if (m_store.api.isDemo()) {
        // The sample office keeps no files: it says so itself.
        m_status.reset();
        m_error = DemoUnavailable::text();
        rebuild();
        return;
    }
    rebuild();

    [](QPointer<ChatVideoPage> self, int attempt) -> QCoro::Task<> {
        const auto current = [self, attempt] { return self && self->m_attempt == attempt; };
        try {
            VekStore &store = self->m_store;
            const VekApi api = store.api;
            QUrl source;
            if (store.viaRelay()) {
                const Query query{{QStringLiteral("path"), self->m_path}};
                const VekApi::StillWanted alive = current;
                const VekApi::LiteStatus report = [self, current](const QString &text, std::optional<double> fraction) {
                    if (!current())
                        return;
                    self->m_status = text;
                    self->m_progress = fraction;
                    self->rebuild();
                };
                const QString local = co_await api.liteVideo(query, alive, report);
                if (!current())
                    co_return;
                source = QUrl::fromLocalFile(local);
            } else {
                QPointer<LoopbackRelay> relay = new LoopbackRelay(
                    api.uri(QStringLiteral("/api/file"), {{QStringLiteral("path"), self->m_path}}), api.headers(), self);
                self->m_relay = relay;
                if (!relay->listening())
                    throw VekApiError(MediaPlayer::cannotOpenText());
                // The player opens its source before it returns: it gets one only once the
                // engine has answered, so an engine that is slow or gone never holds the window.
                const int status = co_await relay->probe();
                if (!current() || !relay)
                    co_return;
                if (status < 200 || status > 299)
                    throw VekApiError(MediaPlayer::cannotOpenText(), status);
                source = relay->url();
            }

            MediaPlayer *player = MediaPlayer::make(self);
            self->m_player = player;
            self->m_video = player->makeVideoView(self->m_screen);
            self->m_screen->setVideo(self->m_video);
            self->m_screen->mark->raise();
            player->load(source, false);
            const bool ok = co_await player->loaded();
            if (!current())
                co_return;
            if (!ok)
                throw VekApiError(player->error());
            const auto follow = [self] {
                if (self)
                    self->rebuild();
            };
            connect(player, &MediaPlayer::stateChanged, self.data(), follow);
            connect(player, &MediaPlayer::positionChanged, self.data(), follow);
            connect(player, &MediaPlayer::durationChanged, self.data(), follow);
            connect(player, &MediaPlayer::bufferChanged, self.data(), follow);
            self->m_status.reset();
            self->rebuild();
            ChatAudio::one().video(true);
            if (!current())
                co_return;
            player->play();
        } catch (...) {
            if (!current())
                co_return;
            self->m_status.reset();
            self->m_error = failedText();
            self->rebuild();
        }
    }(this, attempt);
}

void ChatVideoPage::togglePlay()
{
    if (!m_player)
        return;
    if (m_player->state() == MediaPlayer::State::playing)
        m_player->pause();
    else
        m_player->play();
    rebuild();
}

void ChatVideoPage::rebuild()
{
    switch (shown()) {
    case Shown::failed:
        m_errorLabel->setText(*m_error);
        m_states->setCurrentIndex(2);
        break;
    case Shown::playing: {
        m_states->setCurrentIndex(1);
        m_screen->layoutVideo();
        const bool paused = m_player->state() != MediaPlayer::State::playing;
        m_screen->mark->setVisible(paused);
        m_screen->mark->move((m_screen->width() - m_screen->mark->width()) / 2,
                             (m_screen->height() - m_screen->mark->height()) / 2);
        m_position->setText(clockText(m_player->position()));
        m_duration->setText(clockText(m_player->duration()));
        m_bar2->update();
        break;
    }
    case Shown::preparing:
        m_states->setCurrentIndex(0);
        m_ring->setFraction(m_progress);
        m_statusLabel->setText(preparingText());
        m_note->setVisible(m_store.viaRelay());
        break;
    }
    Q_EMIT changed();
}

void ChatVideoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

} // namespace vek
