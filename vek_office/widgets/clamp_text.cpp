#include "vek_office/widgets/clamp_text.h"

#include "vek_office/widgets/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vek {

ClampText::ClampText(const QString &text, const QFont &font, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_maxLines(maxLines)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

void ClampText::setLead(const QString &lead, const QFont &font)
{
    if (lead == m_lead && font == m_leadFont)
        return;
    m_lead = lead;
    m_leadFont = font;
    changed();
}

void ClampText::setTextFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    changed();
}

void ClampText::setMaxLines(int lines)
{
    if (lines == m_maxLines)
        return;
    m_maxLines = lines;
    changed();
}

void ClampText::setTone(Tone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

void ClampText::setColor(std::optional<QColor> color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ClampText::forgetLines()
{
    for (Laid &laid : m_laid)
        laid.width = -1;
}

void ClampText::changed()
{
    forgetLines();
    setAccessibleName(m_lead.isEmpty() ? m_text : m_lead + QLatin1Char(' ') + m_text);
    updateGeometry();
    update();
}

void ClampText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetLines();
    QWidget::changeEvent(event);
}

const ClampText::Laid &ClampText::laid(int width) const
{
    width = qMax(width, 1);
    for (const Laid &laid : m_laid)
        if (laid.width == width)
            return laid;
    Laid &out = m_laid[m_nextLaid];
    m_nextLaid = (m_nextLaid + 1) % int(m_laid.size());
    out = Laid();
    out.width = width;
    const QString full = m_lead.isEmpty() ? m_text : m_lead + QLatin1Char(' ') + m_text;
    if (full.isEmpty())
        return out;
    QTextLayout layout(full, m_font);
    if (!m_lead.isEmpty()) {
        QTextCharFormat format;
        format.setFont(m_leadFont);
        layout.setFormats({QTextLayout::FormatRange{0, int(m_lead.size()), format}});
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lastStart = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (m_maxLines > 0 && out.lines.size() == m_maxLines) {
            out.cut = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        lastStart = line.textStart();
        out.lines << full.mid(line.textStart(), line.textLength());
        out.tops << y;
        y += line.height();
    }
    layout.endLayout();
    if (out.cut && !out.lines.isEmpty()) {
        // The last line takes the rest of the text and ends with an ellipsis.
        QString rest = full.mid(lastStart);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString elided = QFontMetricsF(m_font).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
        out.lines.last() = elided.endsWith(QStringLiteral("…")) ? elided : elided + QStringLiteral("…");
    }
    out.height = int(std::ceil(y));
    return out;
}

QStringList ClampText::lines(int width) const
{
    return laid(width).lines;
}

bool ClampText::cut(int width) const
{
    return laid(width).cut;
}

int ClampText::heightForWidth(int width) const
{
    const Laid &l = laid(width);
    if (l.lines.isEmpty())
        return int(std::ceil(QFontMetricsF(m_font).height()));
    return l.height;
}

QSize ClampText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_lead + QLatin1Char(' ') + m_text)));
    const int width = qBound(40, natural, 360);
    return {width, heightForWidth(width)};
}

QSize ClampText::minimumSizeHint() const
{
    return {20, int(std::ceil(QFontMetricsF(m_font).height()))};
}

void ClampText::paintEvent(QPaintEvent *)
{
    const Laid &l = laid(width());
    if (l.lines.isEmpty())
        return;
    const VekColors &c = VekTheme::vek(this);
    const QColor color = m_color.value_or(m_tone == Tone::muted ? c.muted : c.ink);
    QPainter painter(this);
    painter.setPen(color);
    const QFontMetricsF body(m_font);
    int leadLeft = m_lead.isEmpty() ? 0 : int(m_lead.size()) + 1;
    for (qsizetype i = 0; i < l.lines.size(); ++i) {
        const QString &line = l.lines.at(i);
        const qreal base = l.tops.at(i) + body.ascent();
        qreal x = 0;
        qsizetype from = 0;
        if (leadLeft > 0) {
            const qsizetype n = qMin<qsizetype>(leadLeft, line.size());
            const QString part = line.left(n);
            painter.setFont(m_leadFont);
            painter.drawText(QPointF(0, base), part);
            x = QFontMetricsF(m_leadFont).horizontalAdvance(part);
            leadLeft -= int(n);
            from = n;
        }
        painter.setFont(m_font);
        painter.drawText(QPointF(x, base), line.mid(from));
    }
}

} // namespace vek
