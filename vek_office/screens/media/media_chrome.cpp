#include "vek_office/screens/media/media_chrome.h"

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/app_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace vek {

MediaBar::MediaBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_titleText(title)
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("mediaBar"));
    setFixedHeight(52);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 10, 4);
    row->setSpacing(6);
    m_back->setIcon(AppIcon::pixmap(icons::arrowLeft, 24, Qt::white));
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(44, 44);
    m_back->setToolTip(QStringLiteral("Назад"));
    m_back->setAccessibleName(m_back->toolTip());
    m_back->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 22px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,30); }"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(nunito(15, 800));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    m_actions->setSpacing(6);
    row->addLayout(m_actions);
    connect(m_back, &QToolButton::clicked, this, &MediaBar::back);
}

void MediaBar::addAction(QWidget *action)
{
    m_actions->addWidget(action);
}

void MediaBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, std::max(0, m_title->width())));
}

void makeMediaPage(QWidget *page)
{
    // A page of its own class, placed on the page stack, is filled by the style sheet only
    // when it asks for a styled background: the sheet turns the palette fill off, and
    // only a window (a page shown alone) is filled without either.
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    page->setPalette(palette);
    page->setStyleSheet(QStringLiteral("QWidget#%1 { background: black; }").arg(page->objectName()));
}

void closePage(QWidget *page)
{
    Navigator *nav = Navigator::of(page);
    if (nav && nav->top() == page)
        nav->pop();
}

qreal wheelPixels(const QWheelEvent *event)
{
    if (!event->pixelDelta().isNull())
        return -event->pixelDelta().y();
    return -event->angleDelta().y() * 100.0 / 120.0;
}

double ZoomSurface::wheelFactor(double pixels)
{
    return std::pow(1.0015, -pixels);
}

void ZoomSurface::wheelEvent(QWheelEvent *event)
{
    zoomAt(event->position(), wheelFactor(wheelPixels(event)));
    event->accept();
}

bool ZoomSurface::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture &&
            zoomAt(mapFromGlobal(gesture->globalPosition()), 1 + gesture->value()))
            return true;
    }
    return QWidget::event(event);
}

} // namespace vek
