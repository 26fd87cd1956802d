#pragma once

// The screening room's player on the whole screen: a tap plays or pauses, the cross or Esc
// or a quick drag downwards closes. It never owns the player. The window goes full screen
// while it shows and back as it was when it closes.

#include "vek_office/widgets/platform/media_player.h"

#include <QPointer>
#include <QWidget>

namespace vek {

class FullVideoPage final : public QWidget {
    Q_OBJECT
public:
    explicit FullVideoPage(MediaPlayer *player, QWidget *parent = nullptr);
    ~FullVideoPage() override;
    bool controlsShown() const { return m_controls; }
    // Whether the controls layer is visible now (shown, or the video not playing).
    bool controlsVisible() const;
    void tap();
    void leave();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutChildren();

    QPointer<MediaPlayer> m_player;
    QWidget *m_view = nullptr;
    QWidget *m_layer;
    bool m_controls = true;
    bool m_wasFull = false;
};

} // namespace vek
