#include "vek_office/office/laid_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace vek {

LaidText::LaidText(const QString &text, const QFont &font, const QColor &color, int lines, double maxW,
                   double lineHeight)
    : m_text(text)
    , m_font(font)
    , m_color(color)
{
    const QFontMetricsF metrics(font);
    // Without a bound a line may be a million pixels long: the layout engine keeps widths
    // in fixed point, where anything near the largest double overflows and elides it all.
    const double width = maxW > 0 ? maxW : 1e6;
    lines = std::max(1, lines);
    m_pitch = lineHeight > 0 ? font.pixelSize() > 0 ? font.pixelSize() * lineHeight : metrics.height() * lineHeight
                             : metrics.lineSpacing();

    // Break into lines as the layout engine would, then end the last kept line in "…"
    // when anything is left over.
    QStringList out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == lines - 1) {
            // The last line takes the rest of the text, elided to the width.
            QString rest = text.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            out.append(maxW > 0 ? metrics.elidedText(rest, Qt::ElideRight, width) : rest);
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (out.isEmpty())
        out.append(QString());

    double widest = 0;
    for (const QString &line : std::as_const(out)) {
        QStaticText st(line);
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform(), font);
        widest = std::max(widest, metrics.horizontalAdvance(line));
        m_lines.append(st);
    }
    m_size = QSizeF(widest, m_pitch * out.size());
}

void LaidText::draw(QPainter &painter, QPointF topLeft, const QColor &color) const
{
    painter.setFont(m_font);
    painter.setPen(color);
    const QFontMetricsF metrics(m_font);
    // Each line sits in its pitch with the face's own height centred in it.
    const double inset = (m_pitch - metrics.height()) / 2;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        painter.drawStaticText(QPointF(topLeft.x(), topLeft.y() + inset + m_pitch * double(i)), m_lines.at(i));
}

const QPainterPath &LaidText::outline() const
{
    if (!m_outline) {
        QPainterPath path;
        const QFontMetricsF metrics(m_font);
        const double inset = (m_pitch - metrics.height()) / 2;
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            path.addText(QPointF(0, inset + m_pitch * double(i) + metrics.ascent()), m_font, m_lines.at(i).text());
        m_outline = std::move(path);
    }
    return *m_outline;
}

} // namespace vek
