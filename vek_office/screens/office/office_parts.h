#pragma once

// The small controls of the office tab's overlays: the round card button; the department
// chip; the counter pill; the banner; the view switch. The frosted pills they stand in are
// in frost_parts.h.

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/office/frost_parts.h"
#include "vek_office/screens/office/office_tab_state.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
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
    // What the chip's picture is painted from, compared as raw values: the scene moving
    // under the chip repaints it many times a second.
    struct LookOf {
        QString text;
        QFont font;
        QSize size;
        qreal ratio = 1;
        bool selected = false, dot = false;
        QRgb colour = 0;
        const void *icon = nullptr;
        QRgb ink = 0, line = 0, surface = 0, accent = 0;
        bool operator==(const LookOf &) const = default;
    };
    // The chip as last painted, and what it was painted from: the scene moving under it
    // repaints it from this picture, without the raster engine's threads.
    QImage m_look;
    std::optional<LookOf> m_lookOf;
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
