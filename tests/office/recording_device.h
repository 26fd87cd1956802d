#pragma once

// A paint device that keeps what is painted on it as data instead of pixels: every fill,
// stroke, picture and text with its colour, pen, composition mode and device geometry.
// Scene tests read shapes from it ("a box drew three polygons in these colours") instead
// of comparing pixels.

#include <QColor>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTransform>

#include <memory>

namespace vektest {

struct Stroke {
    enum Kind { path, polygon, rect, ellipse, line, image, glyphs };
    Kind kind = path;
    QColor fill;          // invalid when nothing is filled
    Qt::BrushStyle brush = Qt::NoBrush;
    QColor pen;           // invalid when nothing is stroked
    double penWidth = 0;  // in device pixels
    Qt::PenJoinStyle join = Qt::BevelJoin;
    Qt::PenCapStyle cap = Qt::SquareCap;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    double opacity = 1;
    bool antialiased = false;
    QRectF bounds;    // device pixels
    QPolygonF points; // device pixels (polygons, rectangles, lines; a path's outline)
    QString text;
    QSize imageSize;  // the source picture's size
    qint64 imageKey = 0;
    QTransform transform; // the painter's transform when it was drawn

    bool filled() const { return fill.isValid(); }
    bool stroked() const { return pen.isValid(); }
};

// The fill and pen colours of what was painted (with their alpha, or only red, green and blue).
QSet<QRgb> coloursOf(const QList<Stroke> &strokes, bool alpha = true);

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size, double ratio = 1);
    ~RecordingDevice() override;

    QPaintEngine *paintEngine() const override;
    QList<Stroke> strokes;

    // The strokes of one kind, or with that fill colour.
    QList<Stroke> ofKind(Stroke::Kind kind) const;
    QList<Stroke> filledWith(const QColor &colour) const;
    void clear() { strokes.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    double m_ratio;
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace vektest
