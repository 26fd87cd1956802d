#include "vek_office/widgets/modal_layer.h"

#include "vek_office/core/base/latch.h"
#include "vek_office/widgets/toast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vek {

struct ModalLayer::Result {
    Latch<QVariant> latch;
};

namespace {

// Settles a result from the event loop, so that a waiting coroutine never resumes inside
// a click handler or a destructor.
void settleLater(Latch<QVariant> latch, QVariant value)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [latch, value]() mutable { latch.resolve(value); }, Qt::QueuedConnection);
}

} // namespace

ModalLayer::ModalLayer(QWidget *context, QColor barrier)
    : QWidget(context ? context->window() : nullptr), m_barrier(barrier), m_context(context),
      m_result(std::make_shared<Result>())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_focusBefore = QApplication::focusWidget();
    // A question about something that is gone has no one left to answer it.
    if (context && context != parentWidget())
        connect(context, &QObject::destroyed, this, &ModalLayer::dismiss);
    if (QWidget *host = parentWidget()) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

ModalLayer::~ModalLayer()
{
    if (!m_closed)
        settleLater(m_result->latch, QVariant());
}

void ModalLayer::open()
{
    placePanel();
    show();
    raise();
    // The toast floats above everything, sheets included.
    if (ToastView *chip = Toast::visible())
        chip->raise();
    setFocus(Qt::PopupFocusReason);
}

void ModalLayer::finish(const QVariant &value)
{
    if (m_closed)
        return;
    m_closed = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    else
        clearFocus();
    Q_EMIT closed(value);
    settleLater(m_result->latch, value);
    leave();
}

QCoro::Task<QVariant> ModalLayer::result() const
{
    const Latch<QVariant> latch = m_result->latch;
    co_return co_await latch;
}

void ModalLayer::leave()
{
    hide();
    deleteLater();
}

ModalLayer *ModalLayer::topmost(const QWidget *context)
{
    if (!context)
        return nullptr;
    const QWidget *window = context->window();
    // Children are kept in stacking order, the topmost last.
    const QObjectList &children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *layer = qobject_cast<ModalLayer *>(*it);
        if (layer && layer->isOpen())
            return layer;
    }
    return nullptr;
}

void ModalLayer::dismissOver(const QWidget *widget)
{
    if (!widget)
        return;
    const QObjectList children = widget->window()->children();
    for (QObject *child : children) {
        auto *layer = qobject_cast<ModalLayer *>(child);
        if (layer && layer->isOpen() && layer->m_context &&
            (layer->m_context == widget || widget->isAncestorOf(layer->m_context)))
            layer->dismiss();
    }
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    if (m_barrier.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_barrier);
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    QWidget *p = panel();
    if (!p || !p->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_closed) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vek
