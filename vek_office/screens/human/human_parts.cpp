#include "vek_office/screens/human/human_parts.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vek {

QColor humanColor(const VekColors &palette, const QString &status)
{
    switch (humanTone(status)) {
    case HumanTone::queued:
        return palette.status(u"queued");
    case HumanTone::needs:
        return palette.status(u"needs");
    case HumanTone::working:
        return palette.status(u"working");
    case HumanTone::accent:
        return palette.accent;
    case HumanTone::done:
        return palette.status(u"done");
    case HumanTone::muted:
        return palette.muted;
    }
    return palette.status(u"queued");
}

// ---------------------------------------------------------------------------------------

namespace {

constexpr int pillPadX = 10, pillPadY = 4;

QFont pillFont()
{
    return nunito(13, 800);
}

} // namespace

HumanPill::HumanPill(const QString &status, QWidget *parent)
    : QWidget(parent), m_status(status)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void HumanPill::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize HumanPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(pillPadX * 2 + metrics.horizontalAdvance(text()))),
            int(std::ceil(pillPadY * 2 + metrics.height()))};
}

QSize HumanPill::minimumSizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(pillPadX * 2 + metrics.horizontalAdvance(QStringLiteral("…")))), sizeHint().height()};
}

void HumanPill::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    const QColor c = humanColor(palette, m_status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip(rect());
    const qreal radius = chip.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(chip, radius, radius);
    painter.fillPath(shape, withAlpha(c, 0.2));
    painter.setFont(pillFont());
    painter.setPen(palette.ink);
    const QRectF textRect = chip.adjusted(pillPadX, 0, -pillPadX, 0);
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// ---------------------------------------------------------------------------------------

HumanBadge::HumanBadge(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(40, 40);
}

void HumanBadge::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    update();
}

void HumanBadge::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(humanColor(palette, m_status), 0.16));
    painter.drawEllipse(QRectF(rect()));
    paintIcon(painter, icons::people, QRectF(10, 10, 20, 20), palette.ink);
}

// ---------------------------------------------------------------------------------------

TintCard::TintCard(Pick color, qreal opacity, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_opacity(opacity), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(6);
}

void TintCard::setColor(Pick color, qreal opacity)
{
    m_color = std::move(color);
    m_opacity = opacity;
    update();
}

void TintCard::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, withAlpha(m_color(palette), m_opacity));
}

// ---------------------------------------------------------------------------------------

namespace {

// Paints a page in the page colour of the palette in force (a scoped preview may differ
// from the application's palette, which autoFillBackground would use).
class PageFill final : public QObject {
public:
    explicit PageFill(QWidget *page) : QObject(page), m_page(page)
    {
        page->setAttribute(Qt::WA_OpaquePaintEvent, false);
        page->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Paint) {
            QPainter painter(m_page);
            painter.fillRect(m_page->rect(), VekTheme::vek(m_page).bg);
        }
        return false;
    }

private:
    QWidget *m_page;
};

} // namespace

PageFrame buildPageFrame(QWidget *page, const QString &title)
{
    PageFrame frame;
    new PageFill(page);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 12, 8);
    bar->setSpacing(4);
    QPushButton *back = backButton(page);
    bar->addWidget(back);
    auto *label = new ElidedLabel;
    label->setObjectName(QStringLiteral("title"));
    label->setFont(nunito(19, 800));
    label->setFullText(title);
    bar->addWidget(label, 1);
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

// ---------------------------------------------------------------------------------------

namespace {

QColor toneColor(const VekColors &c, TextTone tone)
{
    switch (tone) {
    case TextTone::ink:
        return c.ink;
    case TextTone::muted:
        return c.muted;
    case TextTone::error:
        return c.red;
    case TextTone::accent:
        return c.accent;
    case TextTone::done:
        return c.status(u"done");
    }
    return c.ink;
}

} // namespace

void setTone(QLabel *label, TextTone tone)
{
    label->setProperty("vekTone", int(tone));
    if (label->property("vekToneFollowed").toBool()) {
        VekTheme::setTextColor(label, toneColor(VekTheme::vek(label), tone));
        return;
    }
    label->setProperty("vekToneFollowed", true);
    VekTheme::follow(label, [label] {
        VekTheme::setTextColor(label, toneColor(VekTheme::vek(label), TextTone(label->property("vekTone").toInt())));
    });
}

int WrapLabel::heightForWidth(int width) const
{
    const QString shown = text();
    for (const Known &known : m_known)
        if (known.width == width && known.text == shown && known.font == font())
            return known.height;
    Known &known = m_known[m_next];
    m_next = (m_next + 1) % int(m_known.size());
    known = {width, shown, font(), QLabel::heightForWidth(width)};
    return known.height;
}

QLabel *textLabel(const QString &text, const QFont &font, TextTone tone, bool selectable)
{
    auto *label = new WrapLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTone(label, tone);
    return label;
}

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_full && !QLabel::text().isNull())
        return;
    m_full = text;
    setAccessibleName(text);
    fit();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::fit()
{
    const QString single = QString(m_full).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int room = width() > 0 ? width() : 100000;
    setText(QFontMetrics(font()).elidedText(single, Qt::ElideRight, room));
}

// ---------------------------------------------------------------------------------------

QPushButton *humanButton(const QString &text, std::optional<IconData> icon, const char *kind)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    const bool filled = !(kind && *kind);
    if (!filled)
        button->setProperty("kind", QString::fromLatin1(kind));
    if (icon) {
        const IconData data = *icon;
        VekTheme::follow(button, [button, data, filled] {
            const VekColors &c = VekTheme::vek(button);
            QIcon shown(AppIcon::pixmap(data, 18, filled ? c.surface : c.ink, 2, button->devicePixelRatioF()));
            shown.addPixmap(AppIcon::pixmap(data, 18, c.muted, 2, button->devicePixelRatioF()), QIcon::Disabled);
            button->setIcon(shown);
        });
        button->setIconSize(QSize(18, 18));
    }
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

} // namespace vek
