#pragma once

#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/screens/media/result_page.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QSlider;

namespace vek {

class CropPage;

// The square of the crop page and the picture behind it. The picture moves under a fixed
// square that always lies wholly inside it; a drag moves it, a pinch or the wheel zooms
// about the pointer, between 1 and 5 times (at 1 the shorter side fills the square).
class CropArea final : public ZoomSurface {
    Q_OBJECT
public:
    explicit CropArea(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    double frame = 300;  // side of the square on screen
    double zoom = 1;
    QPointF centre;      // picture point at the square's centre

    // Screen pixels per picture pixel.
    double scaleFactor(double atZoom) const;
    // centre moved so the square lies inside the picture.
    QPointF clamp(QPointF c) const;
    // Sets the zoom (kept within 1..5), keeping the picture point under focal (square
    // coordinates) in place when given.
    void setZoom(double z, std::optional<QPointF> focal = std::nullopt);
    // The scale gesture (square coordinates).
    void scaleStart(QPointF focal);
    void scaleUpdate(QPointF focal, double factor);
    // The wheel: zooms by 1.0015^(-d) about the point, only over the square.
    void scroll(double d, QPointF areaPoint);
    // The square on screen, in this widget's coordinates.
    QRectF square() const;
    // The picture region the square shows, in picture pixels.
    QRectF source() const;

    static constexpr double minZoom = 1;
    static constexpr double maxZoom = 5;

Q_SIGNALS:
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool zoomAt(QPointF at, double factor) override;

private:
    QImage m_image;
    double m_startZoom = 1;
    QPointF m_startFocal;
    QPointF m_startCentre;
    bool m_dragging = false;
};

// Cuts a square out of a picture and closes with it as a size x size PNG, or with none.
class CropPage final : public ResultPage {
    Q_OBJECT
public:
    CropPage(QByteArray bytes, int size, QWidget *parent = nullptr);

    CropArea *area() const { return m_area; }
    QSlider *slider() const { return m_slider; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool failed() const { return m_failed; }

    void done();
    // The result of a region of a picture: the region drawn into size x size.
    static QImage render(const QImage &image, const QRectF &source, int size);

private:
    void decode();
    void refresh();

    QByteArray m_bytes;
    int m_size;
    CropArea *m_area;
    QLabel *m_failedLabel;
    QPushButton *m_cancel;
    QPushButton *m_done;
    QSlider *m_slider;
    bool m_busy = false;
    bool m_failed = false;
};

} // namespace vek
