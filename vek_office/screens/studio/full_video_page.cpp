#include "vek_office/screens/studio/full_video_page.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/studio/player_surface.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace vek {

FullVideoPage::FullVideoPage(MediaPlayer *player, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
{
    setObjectName(QStringLiteral("FullVideoPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto *surface = new PlayerSurface(player, 80, this);
    surface->onTap = [this] { tap(); };
    surface->onSwipe = [this](QPointF moved, qint64 ms) {
        // A quick swipe downwards closes.
        if (moved.y() > 40 && moved.y() * 1000 / std::max<qint64>(1, ms) > 300)
            leave();
    };
    m_view = surface;
    m_layer = roomButton(icons::close, QStringLiteral("Свернуть"), QStringLiteral("collapse"));
    m_layer->setParent(this);
    connect(static_cast<QPushButton *>(m_layer), &QPushButton::clicked, this, &FullVideoPage::leave);
    connect(player, &MediaPlayer::stateChanged, this, [this] { layoutChildren(); });
}

FullVideoPage::~FullVideoPage()
{
    if (QWidget *top = window(); top && top->isFullScreen() && !m_wasFull)
        top->showNormal();
}

bool FullVideoPage::controlsVisible() const
{
    return m_controls || !m_player || m_player->state() != MediaPlayer::State::playing;
}

void FullVideoPage::tap()
{
    if (!m_player)
        return;
    togglePlay(m_player);
    const bool playing = m_player->state() == MediaPlayer::State::playing;
    m_controls = playing ? !m_controls : true;
    layoutChildren();
}

void FullVideoPage::leave()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

void FullVideoPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        leave();
    else if (event->key() == Qt::Key_Space)
        tap();
    else
        QWidget::keyPressEvent(event);
}

void FullVideoPage::showEvent(QShowEvent *)
{
    // The whole screen while it shows; the window goes back as it was when it closes.
    if (QWidget *top = window(); top && top != this) {
        m_wasFull = top->isFullScreen();
        if (!m_wasFull)
            top->showFullScreen();
    }
    setFocus();
    layoutChildren();
}

void FullVideoPage::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void FullVideoPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void FullVideoPage::layoutChildren()
{
    m_view->setGeometry(rect());
    static_cast<PlayerSurface *>(m_view)->setBarShown(controlsVisible());
    m_layer->move(width() - m_layer->width() - 16, 16);
    m_layer->setVisible(controlsVisible());
    m_layer->raise();
}

} // namespace vek
