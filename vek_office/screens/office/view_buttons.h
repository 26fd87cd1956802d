#pragma once

// The office view's overlay buttons: real widgets above the painted frame, so they take Tab
// and are read by their labels.

#include "vek_office/gui/icons.h"
#include "vek_office/office/camera.h"
#include "vek_office/screens/office/office_kinds.h"
#include "vek_office/screens/office/view_hits.h"

#include <QAbstractButton>
#include <QTransform>

namespace vek {

// One ring-menu button: springs out of the head when the camera lands, folds back when it
// flies again.
class PieButton final : public QAbstractButton {
public:
    PieButton(const PieItem &item, QWidget *parent);
    void setItem(const PieItem &item);
    const PieItem &item() const { return m_item; }

    // Moves toward shown (1) or folded (0).
    void aim(bool settled, int stagger);
    double value(qint64 now) const;
    bool moving(qint64 now) const { return now < m_start + m_ms; }

    void place(QPointF centre, QPointF anchor, double width);

protected:
    bool hitButton(const QPoint &pos) const override { return box().contains(pos); }
    void paintEvent(QPaintEvent *) override;

private:
    QRectF box() const;

    PieItem m_item;
    double m_from = 0, m_to = 0, m_v = 0, m_width = 100;
    qint64 m_start = 0;
    qint64 m_ms = 0;
};

// A hotspot tile lying on the floor in perspective.
class FloorTile final : public QAbstractButton {
public:
    explicit FloorTile(QWidget *parent);
    // Lays the tile on the floor; a tile that stays as it was is not painted again.
    void show(const Hotspot &spot, int badge, const Cam &cam);
    const QTransform &map() const { return m_map; }
    int badge() const { return m_badge; }
    const QString &id() const { return m_spot.id; }

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *) override;

private:
    Hotspot m_spot;
    int m_badge = 0;
    QTransform m_map;
};

// One of the four round buttons around the item being arranged.
class HandButton final : public QAbstractButton {
public:
    HandButton(IconData icon, QWidget *parent);
    void set(const QString &label, QColor colour, double grow, QPointF centre);
    void setIcon(IconData icon) { m_icon = icon; }

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *) override;

private:
    IconData m_icon;
    QColor m_colour;
    double m_grow = 0;
};

} // namespace vek
