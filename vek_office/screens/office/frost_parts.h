#pragma once

// The frosting of the office tab's overlays: one shared, shrunk and blurred copy of the
// bands of the scene's frame that the pills stand in, and the frosted pill that paints its
// backdrop from it.

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vek {

// How a frosted pill paints a pixel over its backdrop (premultiplied): the fill where the
// shape covers the pixel, the border line where its ring does, each by its share.
class FrostInk {
public:
    FrostInk(const QColor &fill, const QColor &border);
    // One pixel covered by cover (0 to 1), its border line by ring, over backdrop.
    QRgb over(float cover, float ring, QRgb backdrop) const;
    // count pixels of one cover and ring over their backdrops, each what over() gives, to the
    // bit; several at a step with vectors.
    void run(float cover, float ring, const quint32 *backdrop, QRgb *to, int count) const;

private:
    std::array<float, 4> m_paint; // red, green, blue, alpha
    std::array<float, 4> m_edge;
    float m_keep;
};

// How a picture of device pixels samples a frosted band: for each of its columns and rows,
// the band pixel at or before it, the one after, and the weight of the one after (of 256).
struct FrostTaps {
    struct Tap {
        int at;
        int next;
        quint32 weight;
    };
    QImage band;
    std::vector<Tap> xs;
    std::vector<Tap> ys;

    bool isNull() const { return band.isNull(); }
    // A hash of all the picture would show: the taps and the band pixels they read.
    size_t key() const;
};

// The frosting of the pills over the scene: the bands of the scene's last frame that
// frosted pills stand in (the header, the arrange hint's row), shrunk to an eighth and
// blurred, taken at most every 100 ms and only when the scene painted a new frame. Every
// frosted pill paints its backdrop from the band it stands in.
class Frost final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 refreshMs = 100;
    static constexpr int shrink = 8;
    // How far around a pill its frosting reads, in points at most: the blur's reach in the
    // shrunk band and one more shrunk pixel between which a pill's pixel is blended.
    static constexpr int reach = 7 * shrink;

    // frame gives the scene's last frame and serial its number (a frame with the number
    // of the last copy is not read again; without serial every frame is read); changed
    // where the frames since the last copy changed it (a band it misses keeps its copy;
    // without it every band is read); scene is the widget the frame fills.
    Frost(QWidget *scene, std::function<const QImage &()> frame, std::function<int()> serial = {},
          QObject *parent = nullptr, std::function<QRegion()> changed = {});

    // The parts of the scene (its own coordinates) that are frosted; without any, the
    // whole scene is one band.
    void setBands(const QList<QRect> &bands);
    // Takes a new copy when the last one is older than refreshMs; true when it changed.
    bool refresh();
    // Takes a new copy now; true when it differs from the last one.
    bool take();
    // The frosted scene behind widget's rect, at ratio device pixels a point (the
    // picture's own ratio); null when no band holds it.
    QImage behind(const QWidget *widget, const QRect &rect, qreal ratio) const;
    // How a picture of widget's rect at ratio samples its band; null when no band holds it.
    FrostTaps taps(const QWidget *widget, const QRect &rect, qreal ratio) const;
    // Where widget stands in the scene.
    QPoint placeOf(const QWidget *widget) const;
    // Raised with every new copy.
    int generation() const { return m_generation; }
    // The frosted bands: their places in the scene and their pictures.
    QList<QRect> bandAreas() const;
    QImage image(int band = 0) const { return band < m_bands.size() ? m_bands.at(band).image : QImage(); }
    // How many copies were taken (a frame with an unchanged serial is not a copy).
    int copies() const { return m_copies; }

Q_SIGNALS:
    void refreshed();

private:
    struct Band {
        QRect area;  // where it is wanted
        QRect taken; // where the picture came from
        QImage image;
    };

    QWidget *m_scene;
    std::function<const QImage &()> m_frame;
    std::function<int()> m_serial;
    std::function<QRegion()> m_changed;
    QList<Band> m_bands;
    std::optional<int> m_serialTaken;
    qint64 m_takenAt = -1;
    int m_copies = 0;
    int m_generation = 0;
};

// A frosted pill or panel holding one child: the scene behind it blurred (when a frost is
// given), a light fill and a thin border; filled with ink when active; tappable.
class FrostPill : public QWidget {
    Q_OBJECT
public:
    FrostPill(QWidget *child, qreal radius, QMargins padding, const Frost *frost, std::function<void()> onTap = {},
              QWidget *parent = nullptr);

    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // The pill itself, in its own coordinates: the frosted scene from frost, the fill, the
    // border (its child paints itself). The look is kept as a picture until the frosted
    // scene under the pill, its place or size, its tint or the palette change.
    void paintPill(QPainter &painter, const Frost *frost) const;
    // How many times its picture was made.
    int pictures() const { return m_pictures; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Look {
        const Frost *frost = nullptr;
        QPoint place;
        QSize size;
        qreal ratio = 0;
        QColor fill;
        bool dark = false;
        bool operator==(const Look &) const = default;
    };

    qreal m_radius;
    const Frost *m_frost;
    std::function<void()> m_onTap;
    std::optional<QColor> m_tint;
    mutable Look m_look;
    // The frosting's generation the picture was checked against, and the hash of the
    // frosted scene it shows.
    mutable int m_generation = -1;
    mutable size_t m_backdrop = 0;
    mutable QImage m_picture;
    mutable int m_pictures = 0;
};

} // namespace vek
