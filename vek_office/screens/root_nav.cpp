#include "vek_office/screens/root_nav.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vek {

namespace {

// Destination 0 is the office itself; destination 2 reads "Директор" in the rail and
// needs a shorter word under an icon in the bottom bar.
QString labelOf(int index, bool rail)
{
    switch (index) {
    case 0: return QStringLiteral("Офис");
    case 1: return QStringLiteral("Входящие");
    case 2: return rail ? QStringLiteral("Директор") : QStringLiteral("Босс");
    default: return QStringLiteral("Студия");
    }
}

constexpr qreal glyphSize = 24;
constexpr qreal iconStroke = 1.8;

} // namespace

NavButton::NavButton(IconData icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void NavButton::setShape(Shape shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    updateGeometry();
    update();
}

void NavButton::setBadge(int count)
{
    if (count == m_badge)
        return;
    m_badge = count;
    update();
}

QSize NavButton::sizeHint() const
{
    switch (m_shape) {
    case Shape::extended: return {190, 48};
    case Shape::compact: return {80, 64};
    case Shape::bottom: break;
    }
    return {72, 64};
}

void NavButton::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QFont font = nunito(m_shape == Shape::bottom ? 12 : 14, selected ? 800 : 700);
    const QColor textColor = selected ? c.ink : c.muted;

    // The selection indicator: a pill behind the icon (beside the label when extended).
    QRectF iconRect;
    QRectF labelRect;
    QRectF pill;
    if (m_shape == Shape::extended) {
        pill = QRectF(8, (height() - 40) / 2.0, width() - 16, 40);
        iconRect = QRectF(pill.left() + 16, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        labelRect = QRectF(iconRect.right() + 12, 0, width() - iconRect.right() - 20, height());
    } else {
        pill = QRectF((width() - 56) / 2.0, 8, 56, 30);
        iconRect = QRectF((width() - glyphSize) / 2.0, pill.center().y() - glyphSize / 2, glyphSize, glyphSize);
        labelRect = QRectF(0, pill.bottom() + 2, width(), height() - pill.bottom() - 2);
    }
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.accent, 0.22));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    // The focus ring only for keyboard users; the focus a click leaves shows nothing.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        p.setPen(QPen(c.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), pill.height() / 2 + 2, pill.height() / 2 + 2);
    }
    paintIcon(p, m_icon, iconRect, textColor, iconStroke);
    p.setFont(font);
    p.setPen(textColor);
    p.drawText(labelRect, (m_shape == Shape::extended ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop),
               text());

    if (m_badge > 0) {
        const QString count = QString::number(m_badge);
        const QFont badgeFont = nunito(11, 800);
        const qreal w = std::max<qreal>(18, QFontMetricsF(badgeFont).horizontalAdvance(count) + 10);
        const QRectF badge = m_shape == Shape::extended
            ? QRectF(pill.right() - w - 12, (height() - 18) / 2.0, w, 18)
            : QRectF(iconRect.right() - 6, iconRect.top() - 6, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawRoundedRect(badge, 9, 9);
        p.setFont(badgeFont);
        p.setPen(c.onAccent);
        p.drawText(badge, Qt::AlignCenter, count);
    }
}

NavBar::NavBar(bool rail, QWidget *parent)
    : QWidget(parent)
    , m_rail(rail)
{
    setObjectName(rail ? QStringLiteral("sideRail") : QStringLiteral("bottomBar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (rail) {
        m_title = new QLabel;
        m_title->setObjectName(QStringLiteral("railTitle"));
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setContentsMargins(8, 18, 8, 18);
        outer->addWidget(m_title);
        m_buttonsLayout = new QVBoxLayout;
    } else {
        m_buttonsLayout = new QHBoxLayout;
    }
    m_buttonsLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonsLayout->setSpacing(rail ? 4 : 0);
    outer->addLayout(m_buttonsLayout);
    if (rail)
        outer->addStretch(1);

    const IconData iconsOf[] = {icons::building, icons::inbox, icons::star, icons::videoCamera};
    for (int i = 0; i < 4; ++i) {
        auto *button = new NavButton(iconsOf[i]);
        button->setObjectName(QStringLiteral("nav%1").arg(i));
        button->setText(labelOf(i, rail));
        button->setShape(rail ? NavButton::Shape::compact : NavButton::Shape::bottom);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            // A destination stays chosen until the root screen says otherwise.
            setCurrent(i);
            Q_EMIT chosen(i);
        });
        m_buttonsLayout->addWidget(button);
        m_buttons.append(button);
    }
    VekTheme::follow(this, [this] { relabel(); });
}

void NavBar::setExtended(bool extended)
{
    if (!m_rail || extended == m_extended)
        return;
    m_extended = extended;
    for (NavButton *button : std::as_const(m_buttons))
        button->setShape(extended ? NavButton::Shape::extended : NavButton::Shape::compact);
    setFixedWidth(extended ? 190 : 80);
    relabel();
}

void NavBar::setTitle(const QString &shortName)
{
    if (shortName == m_shortName)
        return;
    m_shortName = shortName;
    relabel();
}

QString NavBar::titleText() const
{
    return m_title ? m_title->text() : QString();
}

void NavBar::relabel()
{
    if (!m_title)
        return;
    const VekColors &c = VekTheme::vek(this);
    m_title->setText(m_extended ? m_shortName.toUpper() : QStringLiteral("VEK"));
    m_title->setFont(display(m_extended ? 17 : 13));
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, c.ink);
    m_title->setPalette(pal);
}

void NavBar::setCurrent(int index)
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
}

void NavBar::setBadge(int index, int count)
{
    if (NavButton *button = m_buttons.value(index))
        button->setBadge(count);
}

void NavBar::setStudioShown(bool shown)
{
    m_buttons[3]->setVisible(shown);
}

void NavBar::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.fillRect(rect(), c.surface);
    if (!m_rail) {
        p.setPen(c.line);
        p.drawLine(0, 0, width(), 0);
    }
}

} // namespace vek
