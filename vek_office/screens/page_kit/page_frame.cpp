#include "vek_office/screens/page_kit/page_frame.h"

#include "vek_office/gui/palette.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vek {

namespace {

// Paints a page in the page colour of the palette in force (a scoped preview may differ
// from the application's palette, which autoFillBackground would use).
class PageFill final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *page = static_cast<QWidget *>(watched);
            QPainter(page).fillRect(static_cast<QPaintEvent *>(event)->rect(), VekTheme::vek(page).bg);
        }
        return false;
    }
};

// What a pushed page stands on: the palette's background.
class Backdrop final : public QWidget {
public:
    Backdrop() { fillWithPageColour(this); }
};

// Sets the column's side margins from the viewport's width.
class ColumnCap final : public QObject {
public:
    ColumnCap(const PageFrame &frame, int maxWidth)
        : QObject(frame.scroll), m_frame(frame), m_max(maxWidth)
    {
        frame.scroll->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const int side = std::max(20, (m_frame.scroll->viewport()->width() - m_max) / 2);
            const QMargins now = m_frame.column->contentsMargins();
            if (now.left() != side)
                m_frame.column->setContentsMargins(side, now.top(), side, now.bottom());
        }
        return false;
    }

private:
    PageFrame m_frame;
    int m_max;
};

// A setup column's side margins: narrower on a narrow page, so that a scroll bar showing
// beside a long page takes its room from the margin rather than from the column's texts.
class SideMargins final : public QObject {
public:
    SideMargins(QWidget *viewport, QLayout *outer) : QObject(viewport), m_outer(outer)
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const int side = static_cast<QResizeEvent *>(event)->size().width() < 480 ? 12 : 20;
            m_outer->setContentsMargins(side, 24, side, 24);
        }
        return false;
    }

private:
    QLayout *m_outer;
};

} // namespace

void fillWithPageColour(QWidget *page)
{
    page->setAttribute(Qt::WA_StyledBackground, false);
    page->setAttribute(Qt::WA_OpaquePaintEvent, false);
    page->installEventFilter(new PageFill(page));
}

QHBoxLayout *titleBar(QWidget *page, QLabel *title, int rightMargin)
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, rightMargin, 8);
    bar->setSpacing(4);
    bar->addWidget(backButton(page));
    title->setObjectName(QStringLiteral("title"));
    title->setFont(nunito(19, 800));
    bar->addWidget(title, 1);
    return bar;
}

PageFrame buildPageFrame(QWidget *page, const QString &title)
{
    PageFrame frame;
    fillWithPageColour(page);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *label = new ElidedLabel;
    QHBoxLayout *bar = titleBar(page, label, 12);
    label->setFullText(title);
    frame.title = label;
    frame.actions = new QHBoxLayout;
    frame.actions->setSpacing(4);
    bar->addLayout(frame.actions);
    outer->addLayout(bar);

    frame.scroll = new QScrollArea;
    frame.scroll->setObjectName(QStringLiteral("scroll"));
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.body = new QWidget;
    frame.body->setObjectName(QStringLiteral("body"));
    frame.column = new QVBoxLayout(frame.body);
    frame.column->setContentsMargins(20, 4, 20, 24);
    frame.column->setSpacing(10);
    frame.scroll->setWidget(frame.body);
    frame.scroll->viewport()->setAutoFillBackground(false);
    frame.body->setAutoFillBackground(false);
    outer->addWidget(frame.scroll, 1);
    return frame;
}

void capColumn(const PageFrame &frame, int maxWidth)
{
    new ColumnCap(frame, maxWidth);
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            inner->deleteLater();
        }
        delete item;
    }
}

QVBoxLayout *settingsFrame(QWidget *page, const QString &title, int maxWidth, QHBoxLayout **barOut)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new Backdrop;
    outer->addWidget(backdrop);
    auto *box = new QVBoxLayout(backdrop);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    QHBoxLayout *bar = titleBar(page, new QLabel(title));
    box->addLayout(bar);
    if (barOut)
        *barOut = bar;
    const SetupColumn column = setupColumn(maxWidth);
    column.scroll->setObjectName(QStringLiteral("scroll"));
    box->addWidget(column.scroll, 1);
    return column.column;
}

SetupColumn setupColumn(int maxWidth, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(20, 24, 20, 24);
    outer->addStretch(1);
    auto *inner = new QWidget;
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addWidget(inner, 100);
    outer->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false); // setWidget turns it on
    new SideMargins(scroll->viewport(), outer);
    return {scroll, column};
}

WrapRow::WrapRow(int gap, QWidget *parent)
    : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget *child)
{
    child->setParent(this);
    m_children << child;
    if (isVisible())
        child->show();
    updateGeometry();
}

int WrapRow::place(int width, bool apply) const
{
    int x = 0, y = 0, line = 0;
    for (QWidget *child : m_children) {
        const QSize hint = child->sizeHint();
        const int w = std::min(width, hint.width());
        if (x > 0 && x + w > width) {
            x = 0;
            y += line + m_gap;
            line = 0;
        }
        if (apply)
            child->setGeometry(x, y, w, hint.height());
        x += w + m_gap;
        line = std::max(line, hint.height());
    }
    return m_children.isEmpty() ? 0 : y + line;
}

QSize WrapRow::sizeHint() const
{
    int w = 0, h = 0;
    for (QWidget *child : m_children) {
        w += child->sizeHint().width() + m_gap;
        h = std::max(h, child->sizeHint().height());
    }
    return {w, width() > 0 ? place(width(), false) : h};
}

QSize WrapRow::minimumSizeHint() const
{
    return {0, width() > 0 ? place(width(), false) : 0};
}

void WrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = place(width(), true);
    if (minimumHeight() != h)
        setMinimumHeight(h);
}

} // namespace vek
