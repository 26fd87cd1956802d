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

#include <cmath>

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

// Keeps a list column at most maxWidth wide, centred, by its side margins (never under 20),
// set from the viewport's width.
class ColumnCap final : public QObject {
public:
    ColumnCap(QScrollArea *scroll, QVBoxLayout *column, int maxWidth)
        : QObject(scroll), m_scroll(scroll), m_column(column), m_max(maxWidth)
    {
        scroll->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const int side = std::max(20, (m_scroll->viewport()->width() - m_max) / 2);
            const QMargins now = m_column->contentsMargins();
            if (now.left() != side)
                m_column->setContentsMargins(side, now.top(), side, now.bottom());
        }
        return false;
    }

private:
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    int m_max;
};

// A form column's side margins: narrower on a narrow page, so that a scroll bar showing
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

// The title bar: back, the title taking the rest of the row, then the actions.
QHBoxLayout *buildBar(QWidget *page, const QString &text, bool cut, PageFrame &frame)
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, cut ? 12 : 16, 8);
    bar->setSpacing(4);
    bar->addWidget(backButton(page));
    auto *elided = cut ? new ElidedLabel : nullptr;
    QLabel *title = cut ? elided : new QLabel;
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(nunito(19, 800));
    if (elided)
        elided->setFullText(text);
    else
        title->setText(text);
    bar->addWidget(title, 1);
    frame.title = title;
    frame.actions = new QHBoxLayout;
    frame.actions->setSpacing(4);
    bar->addLayout(frame.actions);
    return bar;
}

// The column inside the scroll area's body, laid out as look says.
void buildColumn(const FrameLook &look, PageFrame &frame)
{
    frame.body = new QWidget;
    frame.body->setObjectName(QStringLiteral("body"));
    if (look.column == FrameLook::Column::list) {
        frame.column = new QVBoxLayout(frame.body);
        frame.column->setContentsMargins(20, 4, 20, 24);
        frame.column->setSpacing(10);
        if (look.maxWidth > 0)
            new ColumnCap(frame.scroll, frame.column, look.maxWidth);
        return;
    }
    // Centred between two stretches.
    const bool form = look.column == FrameLook::Column::form;
    auto *outer = new QHBoxLayout(frame.body);
    outer->setContentsMargins(form ? QMargins(20, 24, 20, 24) : QMargins());
    outer->addStretch(1);
    auto *inner = new QWidget;
    if (look.maxWidth > 0)
        inner->setMaximumWidth(look.maxWidth);
    if (form)
        inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    frame.column = new QVBoxLayout(inner);
    frame.column->setContentsMargins(form ? QMargins() : QMargins(20, 4, 20, 24));
    frame.column->setSpacing(form ? 12 : 10);
    outer->addWidget(inner, 100);
    outer->addStretch(1);
    if (form)
        new SideMargins(frame.scroll->viewport(), outer);
}

} // namespace

void fillWithPageColour(QWidget *page)
{
    page->setAttribute(Qt::WA_StyledBackground, false);
    page->setAttribute(Qt::WA_OpaquePaintEvent, false);
    page->installEventFilter(new PageFill(page));
}

PageFrame buildPageFrame(QWidget *page, const QString &title, const FrameLook &look)
{
    PageFrame frame;
    fillWithPageColour(page);
    frame.layout = new QVBoxLayout(page);
    frame.layout->setContentsMargins(0, 0, 0, 0);
    frame.layout->setSpacing(0);
    if (look.bar != FrameLook::Bar::none)
        frame.layout->addLayout(buildBar(page, title, look.bar == FrameLook::Bar::cutTitle, frame));
    if (look.column == FrameLook::Column::none)
        return frame;

    frame.scroll = new QScrollArea;
    frame.scroll->setObjectName(QStringLiteral("scroll"));
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buildColumn(look, frame);
    frame.scroll->setWidget(frame.body);
    frame.scroll->viewport()->setAutoFillBackground(false);
    frame.body->setAutoFillBackground(false); // setWidget turns it on
    frame.layout->addWidget(frame.scroll, 1);
    return frame;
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

WrapRow::WrapRow(int gap, QWidget *parent)
    : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::setTileWidth(TileWidth tileWidth)
{
    m_tileWidth = std::move(tileWidth);
    updateGeometry();
}

void WrapRow::add(QWidget *child)
{
    child->setParent(this);
    m_items << child;
    // Shown with the row; shown now only when the row is on screen already, so that a
    // child's first look comes from the palette of the page it is in.
    if (isVisible())
        child->show();
    updateGeometry();
}

void WrapRow::clear()
{
    for (QWidget *child : std::as_const(m_items)) {
        child->hide();
        child->deleteLater();
    }
    m_items.clear();
    updateGeometry();
}

int WrapRow::place(int width, bool apply) const
{
    const int tile = m_tileWidth ? std::max(0, int(std::floor(m_tileWidth(width)))) : -1;
    int x = 0, y = 0, line = 0;
    bool any = false;
    for (QWidget *child : m_items) {
        if (child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        const QSize hint = child->sizeHint();
        const int w = tile >= 0 ? tile : std::min(width, hint.width());
        const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : hint.height();
        if (x > 0 && x + w > width) {
            x = 0;
            y += line + m_gap;
            line = 0;
        }
        if (apply)
            child->setGeometry(x, y, w, h);
        x += w + m_gap;
        line = std::max(line, h);
        any = true;
    }
    return any ? y + line : 0;
}

QSize WrapRow::sizeHint() const
{
    int w = 0, h = 0;
    for (QWidget *child : m_items) {
        w += child->sizeHint().width() + m_gap;
        h = std::max(h, child->sizeHint().height());
    }
    return {w, width() > 0 ? place(width(), false) : h};
}

QSize WrapRow::minimumSizeHint() const
{
    return {0, width() > 0 ? place(width(), false) : 0};
}

bool WrapRow::event(QEvent *event)
{
    // A child without a layout around it asks its parent again this way.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void WrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void WrapRow::relayout()
{
    const int h = place(width(), true);
    if (minimumHeight() != h)
        setMinimumHeight(h);
}

} // namespace vek
