#pragma once

// The video player's surface of the screening room and of the full screen: the video at
// its aspect ratio on black, the play mark while it does not play, a seek bar along the
// bottom, and a tap that plays or pauses. Also the round dark icon button that the room
// lays over its media.

#include "vek_office/gui/icons.h"
#include "vek_office/widgets/platform/media_player.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace vek {

class PlayerSurface final : public QWidget {
public:
    // badge: the play mark's diameter.
    PlayerSurface(MediaPlayer *player, qreal badge, QWidget *parent);

    std::function<void()> onTap;
    // A press that travelled before its release is a swipe, never a tap: how far, in how long.
    std::function<void(QPointF moved, qint64 ms)> onSwipe;
    bool barShown = true;
    void setBarShown(bool shown);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Overlay;

    QPointer<MediaPlayer> m_player;
    qreal m_badge;
    QWidget *m_view;
    Overlay *m_overlay;
};

// Plays a paused player, pauses a playing one.
void togglePlay(MediaPlayer *player);

// A round button of 40 on dark glass over the media, its icon in a colour.
QPushButton *roomButton(IconData icon, const QString &tooltip, const QString &name, const QColor &color = Qt::white);

} // namespace vek
