#include "vek_office/screens/media/image_zoom_page.h"

#include "vek_office/core/base/worker.h"
#include "vek_office/gui/palette.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/screens/media/media_chrome.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace vek {

QImage decodePictureSafely(const QByteArray &bytes, int targetWidth, QSize bound)
{
    return picture::decodeShown(bytes, targetWidth, true, bound);
}

void decodePictureFor(QWidget *page, QByteArray bytes, int targetWidth, QSize bound,
                      std::function<void(const QImage &)> done)
{
    [](QPointer<QWidget> page, QByteArray bytes, int targetWidth, QSize bound,
       std::function<void(const QImage &)> done) -> QCoro::Task<> {
        auto work = [bytes, targetWidth, bound] { return decodePictureSafely(bytes, targetWidth, bound); };
        const QImage image = co_await onWorker(std::move(work));
        if (page)
            done(image);
    }(page, std::move(bytes), targetWidth, bound, std::move(done));
}

// ---------------------------------------------------------------------------------------

ZoomView::ZoomView(QWidget *parent)
    : ZoomSurface(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(false);
}

void ZoomView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRectF ZoomView::fitted() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF s = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void ZoomView::setTransform(const QTransform &transform)
{
    m_transform = transform;
    update();
}

void ZoomView::toggle(QPointF p)
{
    const qreal largest = std::max(std::abs(m_transform.m11()), std::abs(m_transform.m22()));
    if (largest > 1.05)
        m_transform = QTransform();
    else
        m_transform = QTransform(2.5, 0, 0, 2.5, -1.5 * p.x(), -1.5 * p.y());
    update();
}

void ZoomView::zoomBy(qreal factor, QPointF p)
{
    const qreal s = m_transform.m11();
    const qreal next = std::clamp(s * factor, 1.0, maxScale);
    // The view point under p stays under p.
    const QPointF content = (p - QPointF(m_transform.dx(), m_transform.dy())) / s;
    const QPointF offset = p - content * next;
    m_transform = QTransform(next, 0, 0, next, offset.x(), offset.y());
    clampPan();
    update();
}

void ZoomView::clampPan()
{
    const qreal s = m_transform.m11();
    const qreal dx = std::clamp(m_transform.dx(), width() - width() * s, 0.0);
    const qreal dy = std::clamp(m_transform.dy(), height() - height() * s, 0.0);
    m_transform = QTransform(s, 0, 0, s, dx, dy);
}

void ZoomView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_transform);
    painter.drawImage(fitted(), m_picture);
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent *event)
{
    toggle(event->position());
}

void ZoomView::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->position();
    m_dragging = true;
}

void ZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF delta = event->position() - m_dragFrom;
    m_dragFrom = event->position();
    m_transform = QTransform(m_transform.m11(), 0, 0, m_transform.m22(), m_transform.dx() + delta.x(),
                             m_transform.dy() + delta.y());
    clampPan();
    update();
}

bool ZoomView::zoomAt(QPointF at, double factor)
{
    zoomBy(factor, at);
    return true;
}

// ---------------------------------------------------------------------------------------

ImageZoomPage::ImageZoomPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_bar(new MediaBar(title, this))
    , m_view(new ZoomView(this))
    , m_failed(new QLabel(QStringLiteral("Картинка не открылась"), this))
{
    setObjectName(QStringLiteral("imageZoomPage"));
    makeMediaPage(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_view, 1);
    column->addWidget(m_failed, 1);
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setFont(nunito(15, 700));
    m_failed->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
    m_failed->hide();
    connect(m_bar, &MediaBar::back, this, [this] { closePage(this); });
}

ImageZoomPage::ImageZoomPage(EngineImage source, const QString &title, QWidget *parent)
    : ImageZoomPage(title, parent)
{
    [](QPointer<ImageZoomPage> self, EngineImage source) -> QCoro::Task<> {
        // A picture that does not come shows as "Картинка не открылась".
        const QImage picture = co_await source.loadOrNull();
        if (self)
            self->showPicture(picture);
    }(this, std::move(source));
}

ImageZoomPage::ImageZoomPage(const QImage &picture, const QString &title, QWidget *parent)
    : ImageZoomPage(title, parent)
{
    showPicture(picture);
}

void ImageZoomPage::showPicture(const QImage &picture)
{
    m_view->setPicture(picture);
    m_view->setVisible(!picture.isNull());
    m_failed->setVisible(picture.isNull());
}

bool ImageZoomPage::failed() const
{
    return !m_failed->isHidden();
}

} // namespace vek
