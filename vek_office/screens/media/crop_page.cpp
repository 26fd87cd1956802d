#include "vek_office/screens/media/crop_page.h"

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/widgets/app_icon.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cmath>

namespace vek {

CropArea::CropArea(QWidget *parent)
    : ZoomSurface(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CropArea::setImage(const QImage &image)
{
    m_image = image;
    zoom = 1;
    centre = QPointF(image.width() / 2.0, image.height() / 2.0);
    update();
    Q_EMIT zoomChanged();
}

double CropArea::scaleFactor(double atZoom) const
{
    const double shorter = m_image.isNull() ? 0 : std::min(m_image.width(), m_image.height());
    return shorter > 0 ? frame / shorter * atZoom : 1;
}

QPointF CropArea::clamp(QPointF c) const
{
    if (m_image.isNull())
        return c;
    const double half = frame / scaleFactor(zoom) / 2;
    return QPointF(std::clamp(c.x(), half, m_image.width() - half), std::clamp(c.y(), half, m_image.height() - half));
}

void CropArea::setZoom(double z, std::optional<QPointF> focal)
{
    z = std::clamp(z, minZoom, maxZoom);
    if (focal) {
        const QPointF m(frame / 2, frame / 2);
        const QPointF p = centre + (*focal - m) / scaleFactor(zoom);
        zoom = z;
        centre = p - (*focal - m) / scaleFactor(z);
    } else {
        zoom = z;
    }
    centre = clamp(centre);
    update();
    Q_EMIT zoomChanged();
}

void CropArea::scaleStart(QPointF focal)
{
    m_startZoom = zoom;
    m_startFocal = focal;
    m_startCentre = centre;
}

void CropArea::scaleUpdate(QPointF focal, double factor)
{
    const double z = std::clamp(m_startZoom * factor, minZoom, maxZoom);
    const QPointF m(frame / 2, frame / 2);
    const QPointF p = m_startCentre + (m_startFocal - m) / scaleFactor(m_startZoom);
    zoom = z;
    centre = clamp(p - (focal - m) / scaleFactor(z));
    update();
    Q_EMIT zoomChanged();
}

void CropArea::scroll(double d, QPointF areaPoint)
{
    zoomAt(areaPoint, wheelFactor(d));
}

bool CropArea::zoomAt(QPointF at, double factor)
{
    const QRectF sq = square();
    if (m_image.isNull() || !sq.contains(at))
        return false;
    setZoom(zoom * factor, at - sq.topLeft());
    return true;
}

QRectF CropArea::square() const
{
    return QRectF((width() - frame) / 2, (height() - frame) / 2, frame, frame);
}

QRectF CropArea::source() const
{
    const double side = frame / scaleFactor(zoom);
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

void CropArea::resizeEvent(QResizeEvent *)
{
    frame = std::max(120.0, std::min(width() - 32.0, height() - 32.0));
    centre = clamp(centre);
}

void CropArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF sq = square();
    const double s = scaleFactor(zoom);
    const QRectF picture(sq.left() + frame / 2 - centre.x() * s, sq.top() + frame / 2 - centre.y() * s,
                         m_image.width() * s, m_image.height() * s);
    painter.setOpacity(0.35);
    painter.drawImage(picture, m_image);
    painter.setOpacity(1);
    QPainterPath rounded;
    rounded.addRoundedRect(sq, 18, 18);
    painter.save();
    painter.setClipPath(rounded);
    painter.drawImage(picture, m_image);
    painter.restore();
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(sq.adjusted(1, 1, -1, -1), 18, 18);
}

void CropArea::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull() || event->button() != Qt::LeftButton || !square().contains(event->position()))
        return;
    m_dragging = true;
    scaleStart(event->position() - square().topLeft());
}

void CropArea::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        scaleUpdate(event->position() - square().topLeft(), 1);
}

void CropArea::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

// ---------------------------------------------------------------------------------------

CropPage::CropPage(QByteArray bytes, int size, QWidget *parent)
    : ResultPage(parent)
    , m_bytes(std::move(bytes))
    , m_size(std::max(1, size))
    , m_area(new CropArea(this))
    , m_failedLabel(new QLabel(QStringLiteral("Картинка не открылась"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_done(new QPushButton(QStringLiteral("Готово"), this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("cropPage"));
    makeMediaPage(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 0);
    auto *title = new QLabel(QStringLiteral("Кадрировать"), this);
    title->setFont(nunito(17, 800));
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    for (QPushButton *b : {m_cancel, m_done}) {
        b->setFont(nunito(17, b == m_done ? 800 : 600));
        b->setCursor(Qt::PointingHandCursor);
    }
    top->addWidget(m_cancel);
    top->addStretch();
    top->addWidget(title);
    top->addStretch();
    top->addWidget(m_done);
    column->addLayout(top);
    column->addWidget(m_area, 1);
    column->addWidget(m_failedLabel, 1);
    m_failedLabel->setAlignment(Qt::AlignCenter);
    m_failedLabel->setFont(nunito(15, 700));
    m_failedLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
    m_failedLabel->hide();

    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(24, 0, 24, 0);
    auto *small = new QLabel(this);
    small->setPixmap(AppIcon::pixmap(icons::picture, 20, QColor(255, 255, 255, 179)));
    auto *large = new QLabel(this);
    large->setPixmap(AppIcon::pixmap(icons::picture, 24, QColor(255, 255, 255, 179)));
    m_slider->setRange(100, 500);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,61); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: white; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; width: 18px; height: 18px; margin: -7px 0; border-radius: 9px; }"));
    zoomRow->addWidget(small);
    zoomRow->addWidget(m_slider, 1);
    zoomRow->addWidget(large);
    column->addLayout(zoomRow);
    auto *hint = new QLabel(QStringLiteral("Двигай картинку, щипком — больше или меньше"), this);
    hint->setFont(nunito(13, 600));
    hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153); background: transparent;"));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);

    connect(m_cancel, &QPushButton::clicked, this, &CropPage::cancel);
    connect(m_done, &QPushButton::clicked, this, &CropPage::done);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (std::lround(m_area->zoom * 100) != value)
            m_area->setZoom(value / 100.0);
    });
    connect(m_area, &CropArea::zoomChanged, this, [this] {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround(m_area->zoom * 100)));
    });
    refresh();
    QTimer::singleShot(0, this, &CropPage::decode);
}

void CropPage::decode()
{
    decodePictureFor(this, m_bytes, 0, picture::screenBound(screen(), CropArea::maxZoom), [this](const QImage &image) {
        m_failed = image.isNull();
        m_area->setImage(image);
        refresh();
    });
}

void CropPage::refresh()
{
    const bool decoded = !m_area->image().isNull();
    m_area->setVisible(!m_failed);
    m_failedLabel->setVisible(m_failed);
    m_slider->setEnabled(decoded);
    m_done->setEnabled(decoded && !m_busy);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; }"));
    m_done->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }")
                              .arg(decoded && !m_busy ? QStringLiteral("#FFCC00") : QStringLiteral("rgba(255,255,255,97)")));
}

QImage CropPage::render(const QImage &image, const QRectF &source, int size)
{
    // Whole pixels inside the picture; QImage's smooth scaling filters a large reduction
    // properly, where a painter's bilinear drawing would alias.
    const QRect region = source.toAlignedRect().intersected(image.rect());
    if (region.isEmpty())
        return {};
    return image.copy(region).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CropPage::done()
{
    if (m_busy || m_area->image().isNull())
        return;
    m_busy = true;
    refresh();
    const QImage result = render(m_area->image(), m_area->source(), m_size);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    result.save(&buffer, "PNG");
    finish(png.isEmpty() ? Result() : Result(png));
}

} // namespace vek
