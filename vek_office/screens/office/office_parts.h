#pragma once

// The small controls of the office tab's overlays: frosted pills that sample one shared,
// blurred copy of the scene's frame; the round card button; the department chip; the
// counter pill; the banner; the view switch.

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/office/office_tab_state.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vek {

// A value that runs from one end to the other over a fixed time on vek::Clock. Reading it
// asks the clock, so a paint at any moment shows the right stage; while it runs it calls
// onFrame about once a display frame, and once more when it ends.
class ClockTween final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 frameMs = 16;

    ClockTween(qint64 ms, QEasingCurve::Type ease, std::function<void()> onFrame, QObject *parent = nullptr);

    // Runs from `from` to `to`, starting now.
    void start(qreal from, qreal to);
    // Runs from where it stands now to `to`.
    void startTo(qreal to) { start(value(), to); }
    // Stands at `to` at once.
    void jump(qreal to);
    qreal value() const;
    qreal target() const { return m_to; }
    bool running() const;
    qint64 duration() const { return m_ms; }

private:
    void schedule();

    qint64 m_ms;
    QEasingCurve m_ease;
    std::function<void()> m_onFrame;
    qreal m_from = 0;
    qreal m_to = 0;
    qint64 m_startMs = 0;
    bool m_running = false;
    QPointer<Alarm> m_alarm;
};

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

// A 38 px round icon button; filled: a line-coloured disc with a muted icon, else a clear
// disc with a line-coloured ring and an ink icon. Without a tap it is a bare icon.
class CardBtn final : public QAbstractButton {
    Q_OBJECT
public:
    CardBtn(IconData icon, const QString &label, bool filled, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 38}; }
    bool filled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconData m_icon;
    bool m_filled;
};

// A chip of the bottom row: a colour square or an icon, the label, an accent dot;
// selected chips are filled with ink.
class DeptChip final : public QAbstractButton {
    Q_OBJECT
public:
    DeptChip(QWidget *parent = nullptr);
    void set(const QString &label, std::optional<QColor> colour, std::optional<IconData> icon, bool selected,
             bool dot);
    bool selected() const { return m_selected; }
    bool dot() const { return m_dot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLook(QPainter &p);

    std::optional<QColor> m_colour;
    std::optional<IconData> m_icon;
    bool m_selected = false;
    bool m_dot = false;
    // The chip as last painted, and what it was painted from: the scene moving under it
    // repaints it from this picture, without the raster engine's threads.
    QImage m_look;
    QString m_lookKey;
};

// A colour name of the office tab ("working", "needs", "error", "done", "accent",
// "muted") in the palette.
QColor officeColour(const VekColors &c, const QString &name);

// A small mark in a department's colour: a dot, or a rounded square with a thin dark border.
class ColourMark final : public QWidget {
public:
    ColourMark(QColor colour, int side, bool square, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    bool m_square;
};

// The newest feed line in inverted colours, two lines at most. A line with another time
// stamp cross-fades with the one before over fadeMs, and the last one fades out when the
// line is cleared. A line about an agent opens its sheet on a tap.
class FeedToast final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 fadeMs = 220;

    explicit FeedToast(std::function<void(const QString &agentId)> onAgent, QWidget *parent = nullptr);

    // The line to show, or none; without animate it changes at once.
    void set(const std::optional<FeedEvent> &event, bool animate = true);
    // The line shown (empty when none), the one fading out (empty when none), and how far
    // the shown one has come in (0 to 1).
    QString text() const { return m_event ? m_event->text : QString(); }
    QString leavingText() const;
    qreal fade() const { return m_fade.value(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The toast's height or visibility changed (a line came or went).
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int panelHeight(const FeedEvent &event, int width) const;
    void paintPanel(QPainter &painter, const FeedEvent &event, qreal opacity) const;
    void frame();

    std::function<void(const QString &)> m_onAgent;
    std::optional<FeedEvent> m_event;
    std::optional<FeedEvent> m_leaving;
    ClockTween m_fade;
};

// The three-segment view switch in one frosted pill.
class ModeSwitch final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fillMs = 180;

    ModeSwitch(const Frost *frost, std::function<void(OfficeMode)> onPick, QWidget *parent = nullptr);
    void setMode(OfficeMode mode);
    OfficeMode mode() const { return m_mode; }
    // The segment buttons, in the order iso, top, list.
    QList<QAbstractButton *> segments() const { return m_segments; }
    // How far a segment's fill stands, 0 to 1 (it runs over fillMs on a change).
    qreal fill(int segment) const;

private:
    OfficeMode m_mode = OfficeMode::iso;
    QList<QAbstractButton *> m_segments;
};

} // namespace vek
