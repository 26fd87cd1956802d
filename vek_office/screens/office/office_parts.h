#pragma once

// The small controls of the office tab's overlays: frosted pills that sample one shared,
// blurred copy of the scene's frame; the round card button; the department chip; the
// counter pill; the banner; the view switch.

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/office/office_tab_state.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace vek {

// One blurred, shrunk copy of the scene's last frame, taken at most every 100 ms, from
// which every frosted pill over the scene paints its backdrop.
class Frost final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 refreshMs = 100;

    // frame gives the scene's last frame; scene is the widget it fills.
    Frost(QWidget *scene, std::function<const QImage &()> frame, QObject *parent = nullptr);

    // Takes a new copy when the last one is older than refreshMs; true when it changed.
    bool refresh();
    // Takes a new copy now; true when it differs from the last one.
    bool take();
    // Paints the part of the frosted copy behind rect of widget (nothing without a copy).
    void paintBehind(QPainter &painter, const QWidget *widget, const QRectF &rect) const;
    const QImage &image() const { return m_image; }
    int copies() const { return m_copies; }

Q_SIGNALS:
    void refreshed();

private:
    QWidget *m_scene;
    std::function<const QImage &()> m_frame;
    QImage m_image;
    qint64 m_takenAt = -1;
    int m_copies = 0;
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qreal m_radius;
    const Frost *m_frost;
    std::function<void()> m_onTap;
    std::optional<QColor> m_tint;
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
    std::optional<QColor> m_colour;
    std::optional<IconData> m_icon;
    bool m_selected = false;
    bool m_dot = false;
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

private:
    OfficeMode m_mode = OfficeMode::iso;
    QList<QAbstractButton *> m_segments;
};

} // namespace vek
