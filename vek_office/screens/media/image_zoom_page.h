#pragma once

#include "vek_office/gui/api_image.h"
#include "vek_office/screens/media/media_chrome.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vek {

class MediaBar;

// The picture inside the zoom page: fitted and centred at the identity transform; the
// wheel or a pinch zooms about the pointer (1 to 6 times), a drag pans while zoomed, and
// a double click zooms 2.5 times at the point or goes back to the fitted picture.
class ZoomView final : public ZoomSurface {
    Q_OBJECT
public:
    explicit ZoomView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    const QTransform &transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    // The double-click action at p (view coordinates).
    void toggle(QPointF p);
    // Zooms by factor about p, within 1 to maxScale.
    void zoomBy(qreal factor, QPointF p);

    // The fitted picture's rectangle at the identity transform.
    QRectF fitted() const;

    static constexpr qreal maxScale = 6;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool zoomAt(QPointF at, double factor) override;

private:
    void clampPan();

    QImage m_picture;
    QTransform m_transform;
    QPointF m_dragFrom;
    bool m_dragging = false;
};

// One picture on black with pan and zoom. The file card opens it on the engine's 2400 px
// copy of a picture file, titled with the file's name; the chat on a message's picture.
class ImageZoomPage final : public QWidget {
    Q_OBJECT
public:
    ImageZoomPage(EngineImage source, const QString &title, QWidget *parent = nullptr);
    ImageZoomPage(const QImage &picture, const QString &title, QWidget *parent = nullptr);

    ZoomView *view() const { return m_view; }
    MediaBar *bar() const { return m_bar; }
    // "Картинка не открылась" shows.
    bool failed() const;
    bool loaded() const { return !m_view->picture().isNull(); }

private:
    explicit ImageZoomPage(const QString &title, QWidget *parent);
    void showPicture(const QImage &picture);

    MediaBar *m_bar;
    ZoomView *m_view;
    QLabel *m_failed;
};

// Decodes picture bytes at their own size, or scaled to targetWidth (aspect kept, smaller
// pictures scaled up) when it is above 0, never larger than bound nor the fixed caps of
// picture::shownSize. Reads the size first and refuses a picture above picture::maxPixels
// or with a zero side: null then, as for bytes that are no picture or memory running out.
QImage decodePictureSafely(const QByteArray &bytes, int targetWidth = 0, QSize bound = {});
// decodePictureSafely on a worker; done gets the picture (or a null one) on the UI thread,
// unless page is gone by then. A large picture takes its time, and the page's spinner
// keeps turning meanwhile.
void decodePictureFor(QWidget *page, QByteArray bytes, int targetWidth, QSize bound,
                      std::function<void(const QImage &)> done);

} // namespace vek
