#include "vek_office/screens/media/markup_page.h"

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace vek {

void paintStrokes(QPainter &painter, const QRectF &rect, const QList<MarkStroke> &strokes)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const MarkStroke &stroke : strokes) {
        if (stroke.points.isEmpty())
            continue;
        QPainterPath path;
        const auto at = [&rect](QPointF p) { return QPointF(p.x() * rect.width() + rect.left(), p.y() * rect.height() + rect.top()); };
        path.moveTo(at(stroke.points.first()));
        for (qsizetype i = 1; i < stroke.points.size(); ++i)
            path.lineTo(at(stroke.points[i]));
        painter.setPen(QPen(stroke.color, stroke.width * rect.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------

MarkupCanvas::MarkupCanvas(QWidget *parent)
    : ZoomSurface(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
}

void MarkupCanvas::setImage(const QImage &image)
{
    m_image = image;
    dropLayers();
    update();
}

QRectF MarkupCanvas::fit(QSizeF canvas) const
{
    const double w = m_image.width();
    const double h = m_image.height();
    if (w <= 0 || h <= 0 || canvas.width() <= 0 || canvas.height() <= 0)
        return {};
    const double f = std::clamp(canvas.width() / w, 0.0, canvas.height() / h);
    return QRectF((canvas.width() - w * f) / 2, (canvas.height() - h * f) / 2, w * f, h * f);
}

QRectF MarkupCanvas::display() const
{
    const QRectF r = fit(QSizeF(size()));
    return QRectF(r.left() * scale + offset.x(), r.top() * scale + offset.y(), r.width() * scale, r.height() * scale);
}

QPointF MarkupCanvas::norm(QPointF p, const QRectF &d)
{
    if (d.width() <= 0 || d.height() <= 0)
        return {};
    return QPointF(std::clamp((p.x() - d.left()) / d.width(), 0.0, 1.0),
                   std::clamp((p.y() - d.top()) / d.height(), 0.0, 1.0));
}

void MarkupCanvas::pointerDown()
{
    if (m_pointers == 0)
        m_multi = false;
    ++m_pointers;
}

void MarkupCanvas::pointerUp()
{
    m_pointers = std::max(0, m_pointers - 1);
}

void MarkupCanvas::scaleStart(QPointF focal, int pointers)
{
    m_multi = m_multi || pointers > 1;
    m_startScale = scale;
    m_startOffset = offset;
    m_startFocal = focal;
    if (!m_multi) {
        current = MarkStroke{{norm(focal, display())}, penColor, penWidth / scale};
        update();
    }
}

void MarkupCanvas::setView(double s, QPointF o)
{
    const double W = width();
    const double H = height();
    o.setX(std::clamp(o.x(), W - W * s, 0.0));
    o.setY(std::clamp(o.y(), H - H * s, 0.0));
    scale = s;
    offset = s == 1 ? QPointF() : o;
}

void MarkupCanvas::scaleUpdate(QPointF focal, double factor, int pointers)
{
    if (pointers > 1 && !m_multi) {
        m_multi = true;
        current.reset();
        m_startScale = scale;
        m_startOffset = offset;
        m_startFocal = focal;
        update();
        return;
    }
    if (!m_multi) {
        if (current)
            current->points.append(norm(focal, display()));
    } else {
        const double s = std::clamp(m_startScale * factor, minScale, maxScale);
        const QPointF c = (m_startFocal - m_startOffset) / m_startScale;
        setView(s, focal - c * s);
    }
    update();
}

void MarkupCanvas::scaleEnd(int pointers)
{
    if (pointers > 1)
        m_multi = true;
    if (!m_multi && current && current->points.size() >= 2) {
        strokes.append(*current);
        current.reset();
        strokesDone();
    }
    current.reset();
    update();
}

void MarkupCanvas::strokesDone()
{
    Q_EMIT strokesChanged();
}

void MarkupCanvas::resetView()
{
    scale = 1;
    offset = QPointF();
    update();
}

void MarkupCanvas::undo()
{
    if (strokes.isEmpty())
        return;
    strokes.removeLast();
    strokesDone();
    update();
}

void MarkupCanvas::panBy(QPointF delta)
{
    setView(scale, offset + delta);
    update();
}

void MarkupCanvas::zoomAbout(QPointF focal, double factor)
{
    const double s = std::clamp(scale * factor, minScale, maxScale);
    const QPointF c = (focal - offset) / scale;
    setView(s, focal - c * s);
    update();
}

void MarkupCanvas::dropLayers()
{
    m_layer = QImage();
    m_layerStrokes = -1;
}

void MarkupCanvas::ensureLayers()
{
    const QRectF d = display();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const bool sameView = !m_layer.isNull() && m_layer.size() == pixels && m_layerRect == d;
    if (sameView && m_layerStrokes == strokes.size())
        return;
    if (sameView && m_layerStrokes >= 0 && m_layerStrokes < strokes.size()) {
        // Only new strokes: draw them onto the layer.
        QPainter painter(&m_layer);
        paintStrokes(painter, d, strokes.mid(m_layerStrokes));
        m_layerStrokes = int(strokes.size());
        return;
    }
    m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(dpr);
    m_layer.fill(Qt::black);
    QPainter painter(&m_layer);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(QRectF(QPointF(), QSizeF(size())));
        painter.drawImage(d, m_image);
    }
    paintStrokes(painter, d, strokes);
    m_layerRect = d;
    m_layerStrokes = int(strokes.size());
}

void MarkupCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    ensureLayers();
    painter.drawImage(event->rect(), m_layer,
                      QRectF(QPointF(event->rect().topLeft()) * m_layer.devicePixelRatio(),
                             QSizeF(event->rect().size()) * m_layer.devicePixelRatio()));
    if (current) {
        painter.setClipRect(rect());
        paintStrokes(painter, display(), {*current});
    }
}

void MarkupCanvas::resizeEvent(QResizeEvent *)
{
    // A new size refits the picture; a zoomed view goes back to the whole picture.
    scale = 1;
    offset = QPointF();
    dropLayers();
}

void MarkupCanvas::mousePressEvent(QMouseEvent *event)
{
    if (m_button != Qt::NoButton || m_image.isNull())
        return;
    m_button = event->button();
    m_last = event->position();
    pointerDown();
    if (m_button == Qt::LeftButton)
        scaleStart(event->position(), 1);
    else
        m_multi = true; // a pan draws nothing
}

void MarkupCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_button == Qt::LeftButton)
        scaleUpdate(event->position(), 1, 1);
    else if (m_button != Qt::NoButton)
        panBy(event->position() - m_last);
    m_last = event->position();
}

void MarkupCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != m_button)
        return;
    if (m_button == Qt::LeftButton)
        scaleEnd(1);
    m_button = Qt::NoButton;
    pointerUp();
}

void MarkupCanvas::mouseDoubleClickEvent(QMouseEvent *)
{
    current.reset();
    m_button = Qt::NoButton;
    resetView();
}

bool MarkupCanvas::zoomAt(QPointF at, double factor)
{
    if (m_image.isNull())
        return false;
    zoomAbout(at, factor);
    return true;
}

// ---------------------------------------------------------------------------------------

namespace {

// A palette swatch or a width dot: a circle drawn by the page's state.
class ToolDot final : public QWidget {
public:
    ToolDot(QSize target, std::function<void(QPainter &, QRectF)> paint, std::function<void()> tap, QWidget *parent)
        : QWidget(parent)
        , m_paint(std::move(paint))
        , m_tap(std::move(tap))
    {
        setFixedSize(target);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, QRectF(rect()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tap();
    }

private:
    std::function<void(QPainter &, QRectF)> m_paint;
    std::function<void()> m_tap;
};

} // namespace

const QList<QColor> &MarkupPage::palette()
{
    static const QList<QColor> colors = {QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0xCC, 0x00), QColor(0x34, 0xC7, 0x59),
                                         QColor(0x00, 0x7A, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00)};
    return colors;
}

const QList<std::pair<double, int>> &MarkupPage::widths()
{
    static const QList<std::pair<double, int>> list = {{0.005, 6}, {0.008, 10}, {0.014, 15}};
    return list;
}

MarkupPage::MarkupPage(QByteArray bytes, QWidget *parent)
    : ResultPage(parent)
    , m_bytes(std::move(bytes))
    , m_bar(new MediaBar(QStringLiteral("Пометки"), this))
    , m_canvas(new MarkupCanvas(this))
    , m_toolbar(new QWidget(this))
    , m_loading(new QWidget(this))
    , m_failedLabel(new QLabel(QStringLiteral("Картинка не открылась"), this))
    , m_undo(new QToolButton(this))
    , m_done(new QPushButton(QStringLiteral("Готово"), this))
{
    setObjectName(QStringLiteral("markupPage"));
    makeMediaPage(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_canvas, 1);
    column->addWidget(m_loading, 1);
    column->addWidget(m_failedLabel, 1);
    column->addWidget(m_toolbar);
    m_failedLabel->setAlignment(Qt::AlignCenter);
    m_failedLabel->setFont(nunito(15, 700));
    m_failedLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));

    m_undo->setIconSize(QSize(24, 24));
    m_undo->setFixedSize(44, 44);
    m_undo->setToolTip(QStringLiteral("Отменить линию"));
    m_undo->setAccessibleName(m_undo->toolTip());
    m_undo->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 22px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,30); }"));
    m_done->setMinimumSize(44, 40);
    m_done->setFont(nunito(15, 800));
    m_bar->addAction(m_undo);
    m_bar->addAction(m_done);
    connect(m_undo, &QToolButton::clicked, m_canvas, &MarkupCanvas::undo);
    connect(m_done, &QPushButton::clicked, this, &MarkupPage::done);
    connect(m_bar, &MediaBar::back, this, &MarkupPage::cancel);
    connect(m_canvas, &MarkupCanvas::strokesChanged, this, &MarkupPage::refresh);

    auto *tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(10, 6, 10, 10);
    tools->setSpacing(0);
    for (const QColor &colour : palette()) {
        auto *swatch = new ToolDot(
            QSize(40, 44),
            [this, colour](QPainter &p, QRectF r) {
                const bool selected = m_canvas->penColor == colour;
                const qreal d = selected ? 30 : 24;
                const QRectF circle(r.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
                p.setBrush(colour);
                p.setPen(Qt::NoPen);
                p.drawEllipse(circle);
                const qreal ring = selected ? 3 : 1.5;
                p.setPen(QPen(selected ? QColor(Qt::white) : QColor(255, 255, 255, 77), ring));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
            },
            [this, colour] { selectColor(colour); }, m_toolbar);
        swatch->setAccessibleName(QStringLiteral("Цвет"));
        m_swatches << swatch;
        tools->addWidget(swatch);
    }
    tools->addStretch();
    for (const auto &[w, diameter] : widths()) {
        auto *dot = new ToolDot(
            QSize(34, 44),
            [this, w = w, diameter = diameter](QPainter &p, QRectF r) {
                p.setPen(Qt::NoPen);
                p.setBrush(m_canvas->penWidth == w ? QColor(Qt::white) : QColor(255, 255, 255, 97));
                p.drawEllipse(r.center(), diameter / 2.0, diameter / 2.0);
            },
            [this, w = w] { selectWidth(w); }, m_toolbar);
        m_dots << dot;
        tools->addWidget(dot);
    }

    refresh();
    // The first frame shows the spinner; decoding follows.
    QTimer::singleShot(0, this, &MarkupPage::decode);
}

void MarkupPage::decode()
{
    const QSize bound = picture::screenBound(screen(), MarkupCanvas::maxScale);
    decodePictureFor(this, m_bytes, 2048, bound, [this](const QImage &image) {
        m_failed = image.isNull();
        m_canvas->setImage(image);
        refresh();
    });
}

void MarkupPage::selectColor(const QColor &color)
{
    m_canvas->penColor = color;
    for (QWidget *swatch : std::as_const(m_swatches))
        swatch->update();
}

void MarkupPage::selectWidth(double width)
{
    m_canvas->penWidth = width;
    for (QWidget *dot : std::as_const(m_dots))
        dot->update();
}

void MarkupPage::refresh()
{
    const bool decoded = !m_canvas->image().isNull();
    m_canvas->setVisible(decoded);
    m_toolbar->setVisible(decoded);
    m_failedLabel->setVisible(m_failed);
    m_loading->setVisible(!decoded && !m_failed);
    const bool canUndo = !m_canvas->strokes.isEmpty();
    m_undo->setEnabled(canUndo);
    m_undo->setIcon(AppIcon::pixmap(icons::undo, 24, canUndo ? QColor(Qt::white) : QColor(255, 255, 255, 97), 1.8));
    m_done->setEnabled(decoded && !m_busy);
    m_done->setText(m_busy ? QStringLiteral("…") : QStringLiteral("Готово"));
    const QColor accent = VekTheme::vek(this).accent;
    m_done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #1D1B18; border: none; border-radius: 20px;"
                                         " padding: 0 16px; } QPushButton:disabled { background: %2; color: #55514B; }")
                              .arg(accent.name(), shade(accent, 0.6).name()));
}

QImage MarkupPage::render(const QImage &image, const QList<MarkStroke> &strokes)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage(QPointF(0, 0), image);
    paintStrokes(painter, QRectF(0, 0, image.width(), image.height()), strokes);
    painter.end();
    return out;
}

void MarkupPage::done()
{
    if (m_busy || m_canvas->image().isNull())
        return;
    m_busy = true;
    refresh();
    QPointer<MarkupPage> self(this);
    // Let the spinner show before the work.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const QImage result = render(self->m_canvas->image(), self->m_canvas->strokes);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        result.save(&buffer, "PNG", pngQuality);
        self->finish(png.isEmpty() ? Result() : Result(png));
    });
}

} // namespace vek
