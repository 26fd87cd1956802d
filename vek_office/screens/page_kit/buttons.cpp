#include "vek_office/screens/page_kit/buttons.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QEvent>
#include <QPainter>

namespace vek {

QPushButton *cardButton(const QString &text, std::optional<IconData> icon, ButtonKind kind, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    setButtonKind(button, kind);
    if (icon) {
        const IconData data = *icon;
        const bool filled = kind == ButtonKind::filled;
        VekTheme::follow(button, [button, data, filled] {
            const VekColors &c = VekTheme::vek(button);
            button->setIcon(AppIcon::pixmap(data, 18, filled ? c.surface : c.ink, 2));
        });
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

namespace {

// Fits the full text of a button into its width whenever the width changes.
class Elider final : public QObject {
public:
    explicit Elider(QPushButton *button) : QObject(button), m_button(button)
    {
        setObjectName(QStringLiteral("vekElider"));
        button->installEventFilter(this);
    }
    void setText(const QString &text)
    {
        m_text = text;
        fit();
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    void fit()
    {
        const int iconRoom = m_button->icon().isNull() ? 0 : m_button->iconSize().width() + 8;
        const int room = qMax(0, m_button->width() - iconRoom - 40);
        const QString shown = m_button->isVisible() ? m_button->fontMetrics().elidedText(m_text, Qt::ElideRight, room) : m_text;
        if (shown != m_button->text())
            m_button->setText(shown);
        m_button->setToolTip(shown == m_text ? QString() : m_text);
    }
    QPushButton *m_button;
    QString m_text;
};

} // namespace

void setElidedText(QPushButton *button, const QString &text)
{
    // Elider has no meta-object of its own: found by name, not by type.
    auto *elider = static_cast<Elider *>(button->findChild<QObject *>(QStringLiteral("vekElider"), Qt::FindDirectChildrenOnly));
    if (!elider)
        elider = new Elider(button);
    elider->setText(text);
}

void fillButton(QPushButton *button, std::function<QColor(const VekColors &)> fill,
                std::function<QColor(const VekColors &)> ink, std::optional<IconData> icon)
{
    VekTheme::follow(button, [button, fill = std::move(fill), ink = std::move(ink), icon] {
        const VekColors &c = VekTheme::vek(button);
        const QColor back = fill(c);
        const QColor text = ink(c);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                             "QPushButton:hover { background: %3; }"
                                             "QPushButton:disabled { background: %4; color: %5; }")
                                  .arg(back.name(QColor::HexArgb), text.name(QColor::HexArgb),
                                       shade(back, c.dark ? 1.1 : 0.92).name(QColor::HexArgb),
                                       c.line.name(QColor::HexArgb), c.muted.name(QColor::HexArgb)));
        if (icon)
            button->setIcon(AppIcon::pixmap(*icon, 18, text, 2));
    });
}

QPushButton *tonalButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    fillButton(button, [](const VekColors &c) { QColor t = c.accent; t.setAlphaF(0.2); return t; },
               [](const VekColors &c) { return c.ink; });
    return button;
}

IconButton::IconButton(IconData icon, const QString &tooltip, Pick color, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color))
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
}

void IconButton::setColor(Pick color)
{
    m_color = std::move(color);
    update();
}

QColor IconButton::color() const
{
    return m_color(VekTheme::vek(this));
}

void IconButton::setToolTipText(const QString &tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(VekTheme::vek(this).ink, isDown() ? 0.12 : 0.06));
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    paintIcon(painter, m_icon, QRectF(10, 10, 20, 20), color());
}

bool SizedButton::event(QEvent *event)
{
    const bool handled = QPushButton::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        keepSize();
    return handled;
}

BusyButton::BusyButton(const QString &text, std::optional<IconData> icon, ButtonKind kind, int height, Busy busyShows,
                       QWidget *parent)
    : SizedButton(text, parent)
    , m_label(text)
    , m_icon(icon)
    , m_kind(kind)
    , m_busyShows(busyShows)
    , m_height(height)
    , m_ring(new Spinner(busyShows == Busy::icon ? 18 : 20, busyShows == Busy::icon ? 2.4 : 2.2, std::nullopt, this))
{
    setCursor(Qt::PointingHandCursor);
    setButtonKind(this, m_kind);
    keepSize();
    setIconSize(QSize(18, 18));
    m_ring->hide();
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    VekTheme::follow(this, [this] { restyle(); });
}

// The theme's button minimum (48 px of content, plus the outline) would outgrow a smaller
// set height, which the layout then cuts; the look stays the theme's.
void BusyButton::keepSize()
{
    if (m_height > 0)
        setFixedHeight(m_height);
}

void BusyButton::restyle()
{
    keepSize(); // a scope change polishes without an event, then restyles
    const VekColors &c = VekTheme::vek(this);
    const bool filled = m_kind == ButtonKind::filled;
    const QColor fg = filled ? c.surface : c.ink;
    m_ring->setColor(filled ? (m_busy ? c.muted : c.surface) : c.muted);
    if (m_icon && !(m_busy && m_busyShows == Busy::icon))
        setIcon(AppIcon::pixmap(*m_icon, 18, isEnabled() ? fg : c.muted, 2, devicePixelRatioF()));
    else
        setIcon(QIcon());
}

void BusyButton::setLabel(const QString &text)
{
    m_label = text;
    if (!(m_busy && m_busyShows == Busy::label))
        setText(text);
}

void BusyButton::setIconData(std::optional<IconData> icon)
{
    m_icon = icon;
    restyle();
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy && m_allowed);
    setText(busy && m_busyShows == Busy::label ? QString() : m_label);
    m_ring->setVisible(busy);
    restyle();
    place();
}

void BusyButton::setAllowed(bool allowed)
{
    m_allowed = allowed;
    setEnabled(allowed && !m_busy);
    restyle();
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    place();
}

void BusyButton::place()
{
    const QSize ring = m_ring->size();
    if (m_busyShows == Busy::label || m_label.isEmpty()) {
        m_ring->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
        return;
    }
    // Where the icon would be: left of the centred label.
    const int textWidth = fontMetrics().horizontalAdvance(m_label);
    const int x = (width() - textWidth - ring.width() - 8) / 2;
    m_ring->move(std::max(8, x), (height() - ring.height()) / 2);
}

ChoiceChip::ChoiceChip(const QString &text, QWidget *parent, int maxWidth)
    : QAbstractButton(parent)
    , m_maxWidth(maxWidth)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(nunito(13, 700));
}

QSize ChoiceChip::sizeHint() const
{
    const int width = QFontMetrics(nunito(13, 700)).horizontalAdvance(text()) + 30;
    return {m_maxWidth > 0 ? std::min(width, m_maxWidth) : width, 32};
}

void ChoiceChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(isChecked() ? Qt::NoPen : QPen(c.line, 1));
    p.setBrush(isChecked() ? withAlpha(c.accent, 0.22) : c.surface);
    p.drawRoundedRect(box, 8, 8);
    if (hasFocus()) {
        p.setPen(QPen(c.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }
    p.setPen(isEnabled() ? c.ink : c.muted);
    const QFont font = nunito(13, 700);
    p.setFont(font);
    const QRect inner = rect().adjusted(12, 0, -12, 0);
    p.drawText(inner, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, inner.width()));
}

} // namespace vek
