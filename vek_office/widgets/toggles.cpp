#include "vek_office/widgets/toggles.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vek {

// ---------------------------------------------------------------------------------------
// VekSwitch

VekSwitch::VekSwitch(bool on, QWidget *parent)
    : QWidget(parent)
    , m_on(on)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Переключатель"));
}

void VekSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void VekSwitch::flip()
{
    if (isEnabled())
        Q_EMIT flipRequested(!m_on);
}

void VekSwitch::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeHint();
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal radius = track.height() / 2;
    if (!isEnabled())
        p.setOpacity(0.5);
    p.setPen(m_on ? Qt::NoPen : QPen(c.line, 1.5));
    p.setBrush(m_on ? c.accent : c.surface2);
    p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    const qreal knob = track.height() - 8;
    const qreal x = m_on ? track.right() - 4 - knob : track.left() + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? c.onAccent : c.muted);
    p.drawEllipse(QRectF(x, track.top() + 4, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(c.accent, 0.6), 2));
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}

void VekSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        flip();
}

void VekSwitch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        flip();
    else
        QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// SegmentedControl

namespace {
constexpr int kHeight = 40;
constexpr qreal kInset = 3;
} // namespace

SegmentedControl::SegmentedControl(QList<Segment> segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(nunito(14, 700));
}

QString SegmentedControl::value() const
{
    return m_segments.isEmpty() ? QString() : m_segments[m_current].value;
}

QStringList SegmentedControl::labels() const
{
    QStringList out;
    for (const Segment &s : m_segments)
        out << s.label;
    return out;
}

void SegmentedControl::setValue(const QString &value)
{
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].value == value && i != m_current) {
            m_current = i;
            update();
        }
}

void SegmentedControl::pick(int index)
{
    if (index < 0 || index >= m_segments.size() || index == m_current || !isEnabled())
        return;
    m_current = index;
    update();
    Q_EMIT picked(m_segments[index].value);
}

QSize SegmentedControl::sizeHint() const
{
    int widest = 0;
    for (const Segment &s : m_segments)
        widest = std::max(widest, fontMetrics().horizontalAdvance(s.label));
    return {int(m_segments.size()) * (widest + 28), kHeight};
}

QSize SegmentedControl::minimumSizeHint() const
{
    return {int(m_segments.size()) * 48, kHeight};
}

QRectF SegmentedControl::segmentRect(int index) const
{
    const qreal w = (width() - 2 * kInset) / std::max<qsizetype>(1, m_segments.size());
    return QRectF(kInset + index * w, kInset, w, height() - 2 * kInset);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.surface2);
    p.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    for (int i = 0; i < m_segments.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool chosen = i == m_current;
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        p.setPen(chosen ? c.onAccent : c.ink);
        p.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                   fontMetrics().elidedText(m_segments[i].label, Qt::ElideRight, int(r.width()) - 12));
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(c.accent, 0.6), 2));
        p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), outer.height() / 2, outer.height() / 2);
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < m_segments.size(); ++i)
        if (segmentRect(i).contains(event->position()))
            pick(i);
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        pick(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        pick(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace vek
