#include "vek_office/screens/page_kit/text.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

namespace vek {

QColor toneColor(const VekColors &colors, Tone tone)
{
    switch (tone) {
    case Tone::muted:
        return colors.muted;
    case Tone::red:
        return colors.red;
    case Tone::green:
        return colors.green;
    case Tone::amber:
        return colors.amber;
    case Tone::accent:
        return colors.accent;
    case Tone::ink:
        break;
    }
    return colors.ink;
}

void setTone(QLabel *label, Tone tone)
{
    const bool followed = label->property("vekToneFollowed").toBool();
    if (followed && label->property("tone").toInt() == int(tone))
        return;
    label->setProperty("tone", int(tone));
    if (followed) {
        VekTheme::setTextColor(label, toneColor(VekTheme::vek(label), tone));
        return;
    }
    label->setProperty("vekToneFollowed", true);
    VekTheme::follow(label, [label] {
        VekTheme::setTextColor(label, toneColor(VekTheme::vek(label), Tone(label->property("tone").toInt())));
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

QLabel *textLabel(const QString &text, const QFont &font, Tone tone, bool selectable)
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

QLabel *textLabel(const QString &text, qreal size, int weight, Tone tone, QWidget *parent)
{
    QLabel *label = textLabel(text, nunito(size, weight), tone);
    if (parent)
        label->setParent(parent);
    return label;
}

QLabel *titleLabel(const QString &text, qreal size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(display(size));
    return label;
}

QLabel *sectionHeader(const QString &text)
{
    QLabel *label = textLabel(text, 13.5, 800, Tone::muted);
    label->setContentsMargins(4, 10, 0, 0);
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

QSize ElidedLabel::sizeHint() const
{
    const QString single = QString(m_full).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QMargins m = contentsMargins();
    const int width = QFontMetrics(font()).horizontalAdvance(single) + m.left() + m.right() + 2 * margin();
    return {width, QLabel::sizeHint().height()};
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

} // namespace vek
