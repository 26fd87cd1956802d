#include "vek_office/widgets/vek_logo.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vek {

namespace {

const QString vekWord = QStringLiteral("Vek");
const QString moraWord = QStringLiteral("mora");

} // namespace

VekLogo::VekLogo(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setAccessibleName(QStringLiteral("Vekmora"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VekLogo::Layout VekLogo::layout() const
{
    const QFont font = display(m_size);
    const QFontMetricsF metrics(font);
    // Line height 1.0: each word's box is as tall as the font size.
    const qreal line = fontPx(font);
    const QMarginsF pad = boxPadding();
    const qreal vekWidth = metrics.horizontalAdvance(vekWord);
    const qreal moraWidth = metrics.horizontalAdvance(moraWord);
    const qreal boxHeight = pad.top() + line + pad.bottom();
    const qreal height = std::max(line, boxHeight);
    Layout out;
    out.vek = QRectF(0, (height - line) / 2, vekWidth, line);
    out.box = QRectF(vekWidth + gap(), (height - boxHeight) / 2, pad.left() + moraWidth + pad.right(), boxHeight);
    out.mora = QRectF(out.box.left() + pad.left(), out.box.top() + pad.top(), moraWidth, line);
    return out;
}

QSize VekLogo::sizeHint() const
{
    const Layout l = layout();
    return {int(std::ceil(l.box.right())), int(std::ceil(std::max(l.vek.bottom(), l.box.bottom())))};
}

void VekLogo::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    const Layout l = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(display(m_size));
    painter.setPen(c.ink);
    painter.drawText(l.vek, Qt::AlignCenter | Qt::TextSingleLine, vekWord);
    QPainterPath box;
    box.addRoundedRect(l.box, boxRadius(), boxRadius());
    painter.fillPath(box, c.dark ? hex(u"#F4EEE4") : hex(u"#1D1B18"));
    painter.setPen(c.dark ? hex(u"#1D1B18") : QColor(Qt::white));
    painter.drawText(l.mora, Qt::AlignCenter | Qt::TextSingleLine, moraWord);
}

} // namespace vek
