#include "recording_device.h"

#include <QPainterPath>
#include <QTextItem>

namespace vektest {

namespace {

class RecordingEngine final : public QPaintEngine {
public:
    explicit RecordingEngine(RecordingDevice *device)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_device(device)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const auto flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyCompositionMode)
            m_mode = state.compositionMode();
        if (flags & DirtyOpacity)
            m_opacity = state.opacity();
        if (flags & DirtyHints)
            m_antialiased = state.renderHints() & QPainter::Antialiasing;
    }

    void drawPath(const QPainterPath &path) override
    {
        Stroke s = base(Stroke::path, true);
        const QPainterPath mapped = m_transform.map(path);
        s.bounds = mapped.boundingRect();
        s.points = mapped.toFillPolygon();
        add(s);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        Stroke s = base(Stroke::polygon, mode != PolylineMode);
        s.points = m_transform.map(QPolygonF(QList<QPointF>(points, points + count)));
        s.bounds = s.points.boundingRect();
        add(s);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF poly;
        for (int i = 0; i < count; ++i)
            poly.append(points[i]);
        drawPolygon(poly.constData(), count, mode);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Stroke s = base(Stroke::rect, true);
            s.points = m_transform.map(QPolygonF(rects[i]));
            s.bounds = s.points.boundingRect();
            add(s);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawEllipse(const QRectF &rect) override
    {
        Stroke s = base(Stroke::ellipse, true);
        QPainterPath path;
        path.addEllipse(rect);
        const QPainterPath mapped = m_transform.map(path);
        s.bounds = mapped.boundingRect();
        s.points = mapped.toFillPolygon();
        add(s);
    }
    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Stroke s = base(Stroke::line, false);
            s.points = m_transform.map(QPolygonF(QList<QPointF>{lines[i].p1(), lines[i].p2()}));
            s.bounds = s.points.boundingRect();
            add(s);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        Stroke s = base(Stroke::image, false);
        s.points = m_transform.map(QPolygonF(r));
        s.bounds = s.points.boundingRect();
        s.imageSize = pm.size();
        s.imageKey = pm.cacheKey();
        add(s);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        Stroke s = base(Stroke::image, false);
        s.points = m_transform.map(QPolygonF(r));
        s.bounds = s.points.boundingRect();
        s.imageSize = image.size();
        s.imageKey = image.cacheKey();
        add(s);
    }
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        Stroke s = base(Stroke::glyphs, false);
        s.text = textItem.text();
        s.fill = m_pen.color();
        s.pen = QColor();
        const QPointF at = m_transform.map(p);
        s.bounds = QRectF(at, QSizeF(textItem.width(), textItem.ascent() + textItem.descent()))
                       .translated(0, -textItem.ascent());
        add(s);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &) override
    {
        drawPixmap(r, pm, QRectF());
    }

private:
    Stroke base(Stroke::Kind kind, bool fills) const
    {
        Stroke s;
        s.kind = kind;
        if (fills && m_brush.style() != Qt::NoBrush) {
            s.fill = m_brush.color();
            s.brush = m_brush.style();
        }
        if (m_pen.style() != Qt::NoPen) {
            s.pen = m_pen.color();
            const double scale = std::sqrt(std::abs(m_transform.determinant()));
            s.penWidth = m_pen.widthF() * scale;
            s.join = m_pen.joinStyle();
            s.cap = m_pen.capStyle();
        }
        s.mode = m_mode;
        s.transform = m_transform;
        s.opacity = m_opacity;
        s.antialiased = m_antialiased;
        return s;
    }
    void add(const Stroke &s) { m_device->strokes.append(s); }

    RecordingDevice *m_device;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
    double m_opacity = 1;
    bool m_antialiased = false;
};

} // namespace

RecordingDevice::RecordingDevice(QSize size, double ratio)
    : m_size(size)
    , m_ratio(ratio)
    , m_engine(std::make_unique<RecordingEngine>(this))
{
}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine *RecordingDevice::paintEngine() const
{
    return m_engine.get();
}

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return m_size.width() * 254 / 960;
    case PdmHeightMM: return m_size.height() * 254 / 960;
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return int(m_ratio);
    case PdmDevicePixelRatioScaled: return int(m_ratio * QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

QList<Stroke> RecordingDevice::ofKind(Stroke::Kind kind) const
{
    QList<Stroke> out;
    for (const Stroke &s : strokes)
        if (s.kind == kind)
            out.append(s);
    return out;
}

QList<Stroke> RecordingDevice::filledWith(const QColor &colour) const
{
    QList<Stroke> out;
    for (const Stroke &s : strokes)
        if (s.fill.isValid() && s.fill.rgba() == colour.rgba())
            out.append(s);
    return out;
}

QSet<QRgb> coloursOf(const QList<Stroke> &strokes, bool alpha)
{
    QSet<QRgb> out;
    for (const Stroke &s : strokes) {
        if (s.filled())
            out.insert(alpha ? s.fill.rgba() : s.fill.rgb());
        if (s.stroked())
            out.insert(alpha ? s.pen.rgba() : s.pen.rgb());
    }
    return out;
}

} // namespace vektest
