#include "vek_office/screens/studio/player_surface.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace vek {

class PlayerSurface::Overlay final : public QWidget {
public:
    explicit Overlay(PlayerSurface *surface)
        : QWidget(surface)
        , m_surface(surface)
    {
        setMouseTracking(false);
    }

protected:
    QRectF bar() const { return QRectF(0, height() - 18, width(), 18); }
    void paintEvent(QPaintEvent *) override
    {
        MediaPlayer *player = m_surface->m_player;
        if (!player)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (player->state() != MediaPlayer::State::playing)
            paintPlayBadge(p, QRectF(rect()).center(), m_surface->m_badge);
        if (!m_surface->barShown)
            return;
        const QRectF line(0, height() - 4, width(), 4);
        p.fillRect(line, QColor(255, 255, 255, 31));
        const qreal length = std::max<qint64>(1, player->duration());
        p.fillRect(QRectF(line.topLeft(), QSizeF(line.width() * std::clamp(player->buffered(), 0.0, 1.0), 4)),
                   QColor(255, 255, 255, 77));
        const qreal played = std::clamp(player->position() / length, 0.0, 1.0);
        p.fillRect(QRectF(line.topLeft(), QSizeF(line.width() * played, 4)), VekTheme::vek(this).accent);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressAt = event->position();
        m_pressMs = Clock::get()->nowMs();
        m_seeking = m_surface->barShown && bar().contains(event->position());
        if (m_seeking)
            seekTo(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_seeking)
            seekTo(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPointF moved = event->position() - m_pressAt;
        const bool seeking = std::exchange(m_seeking, false);
        if (seeking)
            return;
        if (moved.manhattanLength() > tapSlop) {
            if (m_surface->onSwipe)
                m_surface->onSwipe(moved, Clock::get()->nowMs() - m_pressMs);
        } else if (rect().contains(event->position().toPoint()) && m_surface->onTap) {
            m_surface->onTap();
        }
    }

private:
    void seekTo(qreal x)
    {
        if (MediaPlayer *player = m_surface->m_player)
            player->seek(qint64(std::clamp(x / std::max(1, width()), 0.0, 1.0) * player->duration()));
    }
    static constexpr qreal tapSlop = 12;
    PlayerSurface *m_surface;
    bool m_seeking = false;
    QPointF m_pressAt;
    qint64 m_pressMs = 0;
};

PlayerSurface::PlayerSurface(MediaPlayer *player, qreal badge, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
    , m_badge(badge)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_view = player->makeVideoView(this);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay = new Overlay(this);
    const auto follow = [this] {
        m_overlay->update();
    };
    connect(player, &MediaPlayer::stateChanged, this, follow);
    connect(player, &MediaPlayer::positionChanged, this, follow);
    connect(player, &MediaPlayer::bufferChanged, this, follow);
    connect(player, &MediaPlayer::durationChanged, this, follow);
}

void PlayerSurface::setBarShown(bool shown)
{
    barShown = shown;
    m_overlay->update();
}

void PlayerSurface::resizeEvent(QResizeEvent *)
{
    QSize video = m_player ? m_player->videoSize() : QSize();
    if (video.isEmpty())
        video = size();
    const QSize fitted = video.scaled(size(), Qt::KeepAspectRatio);
    m_view->setGeometry(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

void PlayerSurface::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void togglePlay(MediaPlayer *player)
{
    if (!player)
        return;
    if (player->state() == MediaPlayer::State::playing)
        player->pause();
    else
        player->play();
}

QPushButton *roomButton(IconData icon, const QString &tooltip, const QString &name, const QColor &color)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(QIcon(AppIcon::pixmap(icon, 20, color)));
    button->setFixedSize(40, 40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,150); border-radius: 20px; border: none; }"));
    return button;
}

} // namespace vek
