#pragma once

#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/screens/media/result_page.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QToolButton;

namespace vek {

class MediaBar;

// One freehand line, in coordinates of the picture (0..1 each way), so it does not depend
// on the screen or the picture's pixel size; its width is a fraction of the picture's width.
struct MarkStroke {
    QList<QPointF> points;
    QColor color;
    double width = 0.008;
};

// Draws strokes whose coordinates are normalised to rect: round caps and joins, width
// times the rectangle's width. The screen and the result share it.
void paintStrokes(QPainter &painter, const QRectF &rect, const QList<MarkStroke> &strokes);

// The drawing surface of the markup page: the picture fitted and zoomed, the strokes over
// it. Gestures follow one model: a scale gesture (start, update, end) with a pointer
// count; one pointer draws, two or more pan and zoom, and a sequence that used two
// pointers draws nothing until every pointer is up. The mouse maps onto it: a left drag
// draws, the wheel zooms about the pointer, a middle or right drag pans, a double click
// resets the view.
//
// The picture and the finished strokes are kept as cached layers at screen size, so a new
// point repaints only the stroke being drawn.
class MarkupCanvas final : public ZoomSurface {
    Q_OBJECT
public:
    explicit MarkupCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    QList<MarkStroke> strokes;
    std::optional<MarkStroke> current;
    QColor penColor = QColor(0xFF, 0x3B, 0x30);
    double penWidth = 0.008;
    double scale = 1;
    QPointF offset;

    // Where the whole picture sits at zoom 1, and with the view applied.
    QRectF fit(QSizeF canvas) const;
    QRectF display() const;
    // A canvas point in the picture's coordinates, clamped to 0..1.
    static QPointF norm(QPointF p, const QRectF &display);

    // The gesture model (positions in canvas coordinates).
    void pointerDown();
    void pointerUp();
    void scaleStart(QPointF focal, int pointers);
    void scaleUpdate(QPointF focal, double factor, int pointers);
    void scaleEnd(int pointers);
    void resetView();
    void undo();
    // Pan by a screen delta and zoom about a point, within the rules of the two-pointer
    // phase (the zoomed picture always covers the view).
    void panBy(QPointF delta);
    void zoomAbout(QPointF focal, double factor);

    // Drops the cached layers (tests and the benchmark measure a cold repaint with it).
    void dropLayers();

    static constexpr double minScale = 1;
    static constexpr double maxScale = 8;

Q_SIGNALS:
    void strokesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool zoomAt(QPointF at, double factor) override;

private:
    void setView(double s, QPointF o);
    void ensureLayers();
    void strokesDone();

    QImage m_image;
    double m_startScale = 1;
    QPointF m_startOffset;
    QPointF m_startFocal;
    bool m_multi = false;
    int m_pointers = 0;
    // mouse
    Qt::MouseButton m_button = Qt::NoButton;
    QPointF m_last;
    // cached layers: the picture at the display rectangle, then the finished strokes
    QImage m_layer;
    QRectF m_layerRect;
    int m_layerStrokes = -1;
};

// Freehand marks over a picture before it goes to an agent; closes with the marked
// picture as PNG bytes at the picture's own size (2048 px wide), or with none.
class MarkupPage final : public ResultPage {
    Q_OBJECT
public:
    explicit MarkupPage(QByteArray bytes, QWidget *parent = nullptr);

    static const QList<QColor> &palette();
    static const QList<std::pair<double, int>> &widths(); // width, dot diameter

    MarkupCanvas *canvas() const { return m_canvas; }
    MediaBar *bar() const { return m_bar; }
    QToolButton *undoButton() const { return m_undo; }
    QPushButton *doneButton() const { return m_done; }
    bool busy() const { return m_busy; }
    // The picture did not decode: "Картинка не открылась" shows.
    bool failed() const { return m_failed; }

    void selectColor(const QColor &color);
    void selectWidth(double width);
    // Renders and closes with the PNG.
    void done();
    // The PNG writer's quality for the result: a lighter compression keeps Done quick.
    static constexpr int pngQuality = 80;
    // The picture and strokes at the picture's own size.
    static QImage render(const QImage &image, const QList<MarkStroke> &strokes);

private:
    void decode();
    void refresh();

    QByteArray m_bytes;
    MediaBar *m_bar;
    MarkupCanvas *m_canvas;
    QWidget *m_toolbar;
    QWidget *m_loading;
    QLabel *m_failedLabel;
    QToolButton *m_undo;
    QPushButton *m_done;
    QList<QWidget *> m_swatches;
    QList<QWidget *> m_dots;
    bool m_busy = false;
    bool m_failed = false;
};

} // namespace vek
