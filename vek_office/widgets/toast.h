#pragma once

// The app's one transient message: a dark chip at the top of the window that shows one
// text at a time and hides after a few seconds or on a tap. Every screen reports results
// and errors through toast().

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace vek {

class Alarm;

// Shows text for durationMs (3 s unless a short confirmation asks for 1 or 2 s). A leading
// "Exception: " or error class name ("VekApiError…: ") is dropped and the text trimmed; an
// empty result does nothing, leaving a visible toast as it is. A toast on screen takes a
// new text in place, without a second entrance, and its time counts from the new call.
// Before Toast::setHost there is no window to show it in and nothing happens.
void toast(const QString &text, int durationMs = 3000);

// The chip on screen.
class ToastView final : public QWidget {
    Q_OBJECT
public:
    ToastView(const QString &text, QWidget *host);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Plays the entrance backwards, then deletes itself.
    void leave();
    bool leaving() const { return m_leaving; }
    // The text as drawn: at most four lines, the last cut with an ellipsis.
    QStringList lines() const;
    // The chip inside the widget (the rest is room for the shadow).
    QRectF chipRect() const;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Laid {
        QStringList lines;
        qreal width = 0; // the widest line
    };
    Laid laidOut() const;
    void place();

    QString m_text;
    qreal m_t = 0; // 0 hidden above, 1 at rest
    bool m_leaving = false;
    QVariantAnimation *m_motion;
};

class Toast {
public:
    // The window the toast floats in (the root window); the toast stays above its children.
    static void setHost(QWidget *host);
    // The toast that is on screen and not leaving, or nullptr.
    static ToastView *visible();
    // The cleaning of a text before it is shown.
    static QString cleaned(const QString &text);
    // Hides the toast on screen (its timer or a tap).
    static void hide();
};

} // namespace vek
