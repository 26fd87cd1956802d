#include "vek_office/widgets/bottom_sheet.h"

#include "vek_office/widgets/theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr int handleArea = 22; // the strip at the top that holds the drag handle
constexpr int titleGap = 14;
constexpr int enterMs = 220;
constexpr int leaveMs = 160;

} // namespace

// The sheet itself: it paints the page-coloured body with its handle and turns presses
// that its children leave alone into a drag.
class SheetPanel final : public QWidget {
public:
    SheetPanel(BottomSheet *sheet) : QWidget(sheet), m_sheet(sheet)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("sheetPanel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The body runs past the bottom edge so that only its top corners are round.
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, BottomSheet::radius);
        // A soft shadow above the top edge keeps the sheet apart from the page behind it.
        for (int i = 1; i <= 3; ++i) {
            QPainterPath shade;
            shade.addRoundedRect(body.adjusted(0, -i * 1.5, 0, 0), BottomSheet::radius + i, BottomSheet::radius + i);
            painter.fillPath(shade, QColor(0, 0, 0, c.dark ? 40 : 14));
        }
        QPainterPath shape;
        shape.addRoundedRect(body, BottomSheet::radius, BottomSheet::radius);
        painter.fillPath(shape, c.bg);
        painter.setPen(QPen(c.line, 1));
        painter.drawPath(shape);
        // The drag handle.
        QPainterPath handle;
        handle.addRoundedRect(QRectF((width() - 36) / 2.0, 10, 36, 4), 2, 2);
        painter.fillPath(handle, c.line);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_pressY = event->globalPosition().y();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        m_sheet->dragBy(std::max(0, int(std::lround(event->globalPosition().y() - m_pressY))));
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        m_sheet->dragEnd();
    }

private:
    BottomSheet *m_sheet;
    qreal m_pressY = 0;
    bool m_dragging = false;
};

BottomSheet::BottomSheet(QWidget *context, QWidget *content, const Options &options)
    : ModalLayer(context, Qt::transparent)
    , m_options(options)
    , m_panel(new SheetPanel(this))
    , m_title(new QLabel(m_panel))
    , m_scroll(new QScrollArea(m_panel))
    , m_content(content)
    , m_motion(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("BottomSheet"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(m_options.padding.left(), handleArea + m_options.padding.top(),
                               m_options.padding.right(), m_options.padding.bottom());
    column->setSpacing(0);

    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setFont(nunito(20, 800));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(0, 0, 0, titleGap);
    column->addWidget(m_title);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    // The panel's height is measured from the content; the scroll area takes what the
    // title leaves and never squeezes the title for a minimum of its own.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    column->addWidget(m_scroll, 1);
    content->installEventFilter(this);
    setTitle(options.title);

    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->setDuration(enterMs);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toReal();
        placePanel();
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        if (!isOpen())
            deleteLater();
    });
}

BottomSheet *BottomSheet::open(QWidget *context, QWidget *content, const Options &options)
{
    auto *sheet = new BottomSheet(context, content, options);
    sheet->ModalLayer::open();
    sheet->m_motion->start();
    return sheet;
}

QString BottomSheet::title() const
{
    return m_title->text();
}

void BottomSheet::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    placePanel();
}

QWidget *BottomSheet::panel() const
{
    return m_panel;
}

BottomSheet *BottomSheet::topmost(const QWidget *context)
{
    if (!context)
        return nullptr;
    const QObjectList &children = context->window()->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *sheet = qobject_cast<BottomSheet *>(*it);
        if (sheet && sheet->isOpen())
            return sheet;
    }
    return nullptr;
}

int BottomSheet::restHeight(int width) const
{
    const QMargins pad = m_options.padding;
    const int inner = std::max(0, width - pad.left() - pad.right());
    int contentHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : -1;
    if (contentHeight < 0)
        contentHeight = m_content->sizeHint().height();
    contentHeight = std::max({contentHeight, m_content->minimumSizeHint().height(), m_content->minimumHeight()});
    int titleHeight = 0;
    if (!m_title->isHidden())
        titleHeight = m_title->heightForWidth(inner);
    const int wanted = handleArea + pad.top() + titleHeight + contentHeight + pad.bottom();
    const int cap = int(std::floor(height() * std::clamp(m_options.maxShare, 0.1, 1.0)));
    return std::min(wanted, cap);
}

int BottomSheet::closeDistance() const
{
    return std::clamp(m_panel->height() / 3, 40, 140);
}

void BottomSheet::placePanel()
{
    const int w = std::min(width(), maxWidth);
    const int h = restHeight(w);
    const int x = (width() - w) / 2;
    const int y = height() - int(std::lround(h * m_shown)) + m_drag + int(std::lround(h * m_lowered));
    m_panel->setGeometry(x, y, w, h);
}

void BottomSheet::setLowered(qreal share)
{
    m_lowered = std::max<qreal>(0, share);
    placePanel();
}

void BottomSheet::dragBy(int dy)
{
    if (!isOpen())
        return;
    m_drag = dy;
    placePanel();
}

void BottomSheet::dragEnd()
{
    if (!isOpen())
        return;
    if (m_drag > closeDistance()) {
        dismiss();
        return;
    }
    m_drag = 0;
    placePanel();
}

void BottomSheet::leave()
{
    // Slides down from where it is, then deletes itself.
    m_motion->stop();
    m_motion->setDuration(leaveMs);
    m_motion->setStartValue(m_shown);
    m_motion->setEndValue(0.0);
    m_motion->start();
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isOpen())
        placePanel();
    return ModalLayer::eventFilter(watched, event);
}

} // namespace vek
