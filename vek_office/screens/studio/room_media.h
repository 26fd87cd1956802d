#pragma once

// The screening room's media once it shows: the playing video (RoomScreen) with its
// full-screen button, and the slides (RoomSlides), one picture at a time, fitted, with
// arrows, Left and Right, and Ctrl+wheel zooming up to four times. The room (VideoPage)
// keeps which slide shows; the slides load their pictures as they come into view.

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace vek {

class MediaPlayer;
class PlayerSurface;
class Spinner;
class VekStore;
class VideoPage;

class RoomScreen final : public QWidget {
public:
    explicit RoomScreen(VideoPage *page);
    // Shows the player's video; a tap plays or pauses.
    void setPlayer(MediaPlayer *player);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<PlayerSurface> m_surface;
    QPushButton *m_full;
};

class RoomSlides final : public QWidget {
public:
    RoomSlides(VideoPage *page, VekStore &store, QStringList files);
    double zoom() const { return m_zoom; }
    // The page shows slide index: the zoom back to 1, its picture loaded.
    void shown(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateArrows();
    void load(int index);

    VideoPage *m_page;
    VekStore &m_store;
    QStringList m_files;
    QHash<int, QImage> m_images;
    QSet<int> m_failed;
    QSet<int> m_loading;
    double m_zoom = 1;
    QPushButton *m_prev;
    QPushButton *m_next;
    Spinner *m_spinner;
};

} // namespace vek
