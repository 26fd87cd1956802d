#pragma once

// Pieces shared by the dark media pages (picture zoom, video, markup, crop): they are
// black whatever the theme, with a black bar whose content is white.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWheelEvent;

namespace vek {

// The bar: a back arrow that closes the page, the title in one line (15, bold, cut with
// an ellipsis) and room for actions on the right.
class MediaBar final : public QWidget {
    Q_OBJECT
public:
    explicit MediaBar(const QString &title, QWidget *parent = nullptr);

    void addAction(QWidget *action);
    QToolButton *backButton() const { return m_back; }
    QString title() const { return m_titleText; }

Q_SIGNALS:
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_back;
    QLabel *m_title;
    QString m_titleText;
    QHBoxLayout *m_actions;
};

// Makes a page black with white text whatever the theme.
void makeMediaPage(QWidget *page);

// Pops page from its navigator when it is the top page.
void closePage(QWidget *page);

// A wheel turn as a scroll distance in logical pixels, positive towards the owner (the
// wheel turned away gives a negative value): a touchpad's pixels, else 100 a notch.
qreal wheelPixels(const QWheelEvent *event);

// A picture surface that zooms about a point (the crop square, the markup canvas, the
// zoom page): a wheel turn zooms by wheelFactor, a touchpad pinch by 1 + its value, both
// about the pointer. The wheel is taken either way; a pinch the surface does not take
// goes on to the widget's own handling.
class ZoomSurface : public QWidget {
public:
    using QWidget::QWidget;

    // The zoom factor of a scroll distance (wheelPixels): 1.0015 to the power of minus it.
    static double wheelFactor(double pixels);

protected:
    // Zooms by factor about at (this widget's coordinates); false when it does not zoom there.
    virtual bool zoomAt(QPointF at, double factor) = 0;

    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace vek
