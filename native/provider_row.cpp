#include "provider_row.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vekmora {

namespace {

// The switch as assistive technology reads it: a checkbox named by the provider, with the
// value 1 when on and 0 when off.
class ToggleAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ToggleAccessible(VekToggle *toggle)
        : QAccessibleWidget(toggle, QAccessible::CheckBox)
    {
    }
    VekToggle *toggle() const { return static_cast<VekToggle *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? toggle()->title() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = toggle()->isOn();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return toggle()->isOn() ? 1 : 0; }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *toggleAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("vekmora::VekToggle"))
        if (auto *toggle = qobject_cast<VekToggle *>(object))
            return new ToggleAccessible(toggle);
    return nullptr;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

VekToggle::VekToggle(QWidget *parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this))
{
    static const bool factory = [] {
        QAccessible::installFactory(&toggleAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setFixedSize(40, 22);
    setCursor(Qt::PointingHandCursor);
    m_slide->setDuration(animationMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_at = value.toReal();
        update();
    });
    updateTip();
}

void VekToggle::setOn(bool on)
{
    m_slide->stop();
    m_on = on;
    m_at = on ? 1 : 0;
    update();
}

void VekToggle::setTitle(const QString &title)
{
    m_title = title;
    updateTip();
}

qreal VekToggle::knobX() const
{
    const qreal knob = height() - 4;
    return 2 + m_at * (width() - knob - 4);
}

void VekToggle::updateTip()
{
    setToolTip(isEnabled() ? QStringLiteral("Работать на ") + m_title : QStringLiteral("Сначала подключи ") + m_title);
}

void VekToggle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        updateTip();
        update();
    }
    QWidget::changeEvent(event);
}

void VekToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool enabled = isEnabled();
    const QRectF bounds = rect();
    // The track blends from grey to blue as the knob slides.
    const QColor off(128, 128, 128);
    const QColor on = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor track = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * m_at,
                                          off.greenF() + (on.greenF() - off.greenF()) * m_at,
                                          off.blueF() + (on.blueF() - off.blueF()) * m_at);
    p.setBrush(withAlpha(track, enabled ? 1.0 : 0.4));
    p.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    const qreal knob = bounds.height() - 4;
    p.setBrush(withAlpha(Qt::white, enabled ? 1.0 : 0.7));
    p.drawEllipse(QRectF(knobX(), 2, knob, knob));
}

void VekToggle::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    m_on = !m_on;
    m_slide->stop();
    m_slide->setStartValue(m_at);
    m_slide->setEndValue(m_on ? 1.0 : 0.0);
    m_slide->start();
    QAccessibleValueChangeEvent change(this, m_on ? 1 : 0);
    QAccessible::updateAccessibility(&change);
    Q_EMIT flipped(m_on);
}

void VekToggle::mouseReleaseEvent(QMouseEvent *event)
{
    // The release belongs to the press: it never reaches the row.
    event->accept();
}

ProviderRow::ProviderRow(const QIcon &icon, const QString &title, const QString &subtitle, bool toggle, bool on,
                         bool enabled, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(title)
    , m_subtitle(subtitle)
{
    setFixedSize(rowSize);
    setMouseTracking(true);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    if (toggle) {
        m_toggle = new VekToggle(this);
        m_toggle->move(256, 13);
        m_toggle->setTitle(title);
        m_toggle->setOn(on);
        m_toggle->setEnabled(enabled);
    }
}

void ProviderRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 5, 5);
    }
    m_icon.paint(&p, QRect(14, 8, 32, 32));

    const QColor text = palette().color(m_hover ? QPalette::HighlightedText : QPalette::WindowText);
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    p.setFont(titleFont);
    p.setPen(text);
    // Drawn as plain text: an "&" or markup shows as typed; long texts end in "…".
    p.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, titleRect().width()));
    QFont subFont = font();
    subFont.setPixelSize(11);
    p.setFont(subFont);
    QColor muted = text;
    muted.setAlphaF(0.65);
    p.setPen(muted);
    p.drawText(subtitleRect(), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(subFont).elidedText(m_subtitle, Qt::ElideRight, subtitleRect().width()));
}

void ProviderRow::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A disabled switch takes no events; its clicks still never run the row's action.
    if (m_toggle && m_toggle->geometry().contains(event->position().toPoint()))
        return;
    if (onClick)
        onClick();
}

void ProviderRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void ProviderRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace vekmora
