#pragma once

// The base of the app's modal surfaces (the bottom sheet, the alert dialog): a layer that
// covers the whole window above everything else, holds one panel, and closes once, with a
// result that coroutines can wait for.
//
//   * A press outside the panel or Esc dismisses the layer (the result is none).
//   * finish(value) closes it with a value; only the first close counts.
//   * result() completes after the close, from the event loop, with the value or none;
//     a layer destroyed with its window completes with none.
//   * Focus moves into the layer while it is open and back to where it was afterwards.
//   * Several layers may be open at once; the newest is on top and takes Esc.
//   * A layer belongs to the widget it was opened over: it closes (with none) when that
//     widget goes, and dismissOver() closes what was opened over a page that leaves.

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <qcorotask.h>

#include <memory>

namespace vek {

class ModalLayer : public QWidget {
    Q_OBJECT
public:
    ~ModalLayer() override;

    bool isOpen() const { return !m_closed; }
    // Closes the layer with value; the first close counts, later ones do nothing.
    void finish(const QVariant &value);
    // Closes it as a press outside would: with none.
    void dismiss() { finish(QVariant()); }

    // Completes once the layer has closed: its value, or an invalid QVariant when it was
    // dismissed.
    QCoro::Task<QVariant> result() const;

    // The panel whose outside dismisses the layer.
    virtual QWidget *panel() const = 0;

    // The open layer on top of context's window, or nullptr.
    static ModalLayer *topmost(const QWidget *context);
    // Dismisses every open layer of widget's window that was opened over widget or over
    // a widget inside it (a page that leaves takes its dialogs and sheets with it).
    static void dismissOver(const QWidget *widget);

Q_SIGNALS:
    // The layer closed with this value (invalid: dismissed). Emitted at once on close.
    void closed(const QVariant &value);

protected:
    // A layer over context's window, its outside painted in barrier (transparent or dim).
    ModalLayer(QWidget *context, QColor barrier);

    // Puts the panel in place for the layer's current size.
    virtual void placePanel() = 0;
    // Plays the way out; the layer deletes itself afterwards. The default leaves at once.
    virtual void leave();
    // Call at the end of a subclass constructor: shows the layer and takes focus.
    void open();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor m_barrier;
    QPointer<QWidget> m_context;
    bool m_closed = false;
    struct Result;
    std::shared_ptr<Result> m_result;
    QPointer<QWidget> m_focusBefore;
};

} // namespace vek
