#include "vek_office/screens/office/office_parts.h"

#include "vek_office/gui/blur.h"
#include "vek_office/widgets/theme.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vek {

namespace {

// The frosted copy is a quarter of the frame's size each way: a blur of that is cheap and
// looks the same once scaled up under a pill.
constexpr qreal frostScale = 0.25;
constexpr qreal frostSigma = 4;

} // namespace

Frost::Frost(QWidget *scene, std::function<const QImage &()> frame, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_frame(std::move(frame))
{
}

bool Frost::refresh()
{
    const qint64 now = Clock::get()->nowMs();
    if (m_takenAt >= 0 && now - m_takenAt < refreshMs)
        return false;
    return take();
}

bool Frost::take()
{
    const QImage &frame = m_frame();
    if (frame.isNull())
        return false;
    m_takenAt = Clock::get()->nowMs();
    const QSize small = (QSizeF(frame.size()) * frostScale).toSize().expandedTo({1, 1});
    QImage next = blurred(frame.scaled(small, Qt::IgnoreAspectRatio, Qt::FastTransformation), frostSigma);
    ++m_copies;
    // A still scene gives the same copy: the pills are not repainted, so their repaint
    // never makes the scene paint (and the frost refresh) again.
    if (next == m_image)
        return false;
    m_image = std::move(next);
    Q_EMIT refreshed();
    return true;
}

void Frost::paintBehind(QPainter &painter, const QWidget *widget, const QRectF &rect) const
{
    if (m_image.isNull() || !m_scene || m_scene->isHidden() || m_scene->width() <= 0)
        return;
    const QPointF origin = widget->mapTo(m_scene->window(), rect.topLeft()) -
                           m_scene->mapTo(m_scene->window(), QPoint(0, 0));
    const qreal kx = m_image.width() / qreal(m_scene->width());
    const qreal ky = m_image.height() / qreal(m_scene->height());
    const QRectF source(origin.x() * kx, origin.y() * ky, rect.width() * kx, rect.height() * ky);
    painter.drawImage(rect, m_image, source);
}

QColor officeColour(const VekColors &c, const QString &name)
{
    if (name == u"accent")
        return c.accent;
    if (name == u"muted")
        return c.muted;
    return c.status(name);
}

FrostPill::FrostPill(QWidget *child, qreal radius, QMargins padding, const Frost *frost,
                     std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_frost(frost)
    , m_onTap(std::move(onTap))
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(padding);
    box->setSpacing(0);
    if (child)
        box->addWidget(child);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void FrostPill::setTint(std::optional<QColor> tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void FrostPill::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = std::min(m_radius, chip.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(chip, r, r);
    p.save();
    p.setClipPath(shape);
    if (m_frost)
        m_frost->paintBehind(p, this, chip);
    p.fillPath(shape, m_tint ? *m_tint : withAlpha(c.surface, c.dark ? 0.55 : 0.72));
    p.restore();
    p.setPen(QPen(withAlpha(Qt::white, c.dark ? 0.2 : 0.75), 0.9));
    p.drawPath(shape);
}

void FrostPill::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

CardBtn::CardBtn(IconData icon, const QString &label, bool filled, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_filled(filled)
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(38, 38);
}

void CardBtn::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_filled ? Qt::NoPen : QPen(c.line, 1.2));
    p.setBrush(m_filled ? QBrush(c.line) : Qt::NoBrush);
    p.drawEllipse(disc);
    paintIcon(p, m_icon, QRectF(10, 10, 18, 18), m_filled ? c.muted : c.ink);
}

DeptChip::DeptChip(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(nunito(13.5, 700));
}

void DeptChip::set(const QString &label, std::optional<QColor> colour, std::optional<IconData> icon, bool selected,
                   bool dot)
{
    const bool sized = label != text() || icon.has_value() != m_icon.has_value() || dot != m_dot;
    const bool same = !sized && colour == m_colour && selected == m_selected;
    setText(label);
    setAccessibleName(label);
    m_colour = colour;
    m_icon = icon;
    m_selected = selected;
    m_dot = dot;
    if (sized)
        updateGeometry();
    if (!same)
        update();
}

QSize DeptChip::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    return {14 + 14 + 8 + text + (m_dot ? 14 : 0) + 14, 40};
}

void DeptChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? c.ink : c.line, 1));
    p.setBrush(m_selected ? c.ink : withAlpha(c.surface, 0.9));
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    const QColor ink = m_selected ? c.surface : c.ink;
    qreal x = 14;
    const qreal mid = height() / 2.0;
    if (m_icon) {
        paintIcon(p, *m_icon, QRectF(x, mid - 8, 16, 16), ink);
    } else if (m_colour) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
        p.setBrush(*m_colour);
        p.drawRoundedRect(QRectF(x + 1, mid - 6, 12, 12), 3, 3);
    }
    x += 22;
    p.setPen(ink);
    p.setFont(font());
    const int textWidth = fontMetrics().horizontalAdvance(text());
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(x + textWidth + 10, mid), 4, 4);
    }
}

ColourMark::ColourMark(QColor colour, int side, bool square, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_square(square)
{
    setFixedSize(side, side);
}

void ColourMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_square ? QPen(QColor(0, 0, 0, 90), 0.8) : Qt::NoPen);
    p.setBrush(m_colour);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_square ? width() / 4.0 : width() / 2.0;
    p.drawRoundedRect(r, radius, radius);
}

namespace {

struct Segment {
    OfficeMode mode;
    const char *label;
    const IconData *icon;
};

const Segment segmentsOf[] = {{OfficeMode::iso, "Изометрия", &icons::cube},
                              {OfficeMode::top, "Сверху", &icons::grid},
                              {OfficeMode::list, "Список", &icons::list}};

// One segment: its fill runs from 0 to 1 over the switch's fill time when it is chosen.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(const Segment &segment, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(*segment.icon)
    {
        const QString label = QString::fromUtf8(segment.label);
        setToolTip(label);
        setAccessibleName(QStringLiteral("Вид: ") + label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 36);
        m_fill.setDuration(ModeSwitch::fillMs);
        connect(&m_fill, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void choose(bool on)
    {
        if (on == isChecked() && m_fill.state() != QAbstractAnimation::Running)
            return;
        setChecked(on);
        m_fill.stop();
        m_fill.setStartValue(m_fill.currentValue().isValid() ? m_fill.currentValue().toReal() : (on ? 0.0 : 1.0));
        m_fill.setEndValue(on ? 1.0 : 0.0);
        if (isVisible())
            m_fill.start();
        else
            m_fill.setCurrentTime(ModeSwitch::fillMs);
        QAccessibleStateChangeEvent event(this, [] {
            QAccessible::State state;
            state.checked = true;
            return state;
        }());
        QAccessible::updateAccessibility(&event);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        const qreal f = m_fill.currentValue().isValid() ? m_fill.currentValue().toReal() : (isChecked() ? 1 : 0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (f > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(c.ink, 0.88 * f));
            const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        paintIcon(p, m_icon, QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), lerp(c.muted, c.surface, f));
    }

private:
    IconData m_icon;
    QVariantAnimation m_fill;
};

} // namespace

ModeSwitch::ModeSwitch(const Frost *frost, std::function<void(OfficeMode)> onPick, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QWidget;
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    for (const Segment &segment : segmentsOf) {
        auto *button = new SegmentButton(segment, row);
        const OfficeMode mode = segment.mode;
        connect(button, &QAbstractButton::clicked, this, [this, button, mode, onPick] {
            button->setChecked(m_mode == mode); // the state moves with setMode
            if (onPick)
                onPick(mode);
        });
        box->addWidget(button);
        m_segments.append(button);
    }
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FrostPill(row, 23, QMargins(4, 4, 4, 4), frost));
    static_cast<SegmentButton *>(m_segments.first())->choose(true);
}

void ModeSwitch::setMode(OfficeMode mode)
{
    m_mode = mode;
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<SegmentButton *>(m_segments.at(i))->choose(segmentsOf[i].mode == mode);
}

} // namespace vek
