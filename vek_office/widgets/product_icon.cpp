#include "vek_office/widgets/product_icon.h"

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/core/store/staff_directory.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/staff_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vek {

namespace {

constexpr qreal shadowRoom = 3;
const QString makerIconKey = QStringLiteral("kavo");

} // namespace

ProductIcon::ProductIcon(StaffDirectory *office, const Staff &staff, qreal size, QWidget *parent)
    : QWidget(parent), m_office(office), m_staff(staff), m_size(size), m_picture(new StaffPicture(office, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_picture, &StaffPicture::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void ProductIcon::setStaff(const Staff &staff)
{
    m_staff = staff;
    refresh();
}

void ProductIcon::refresh()
{
    const bool picture = m_office && m_staff.icon && !m_staff.icon->isEmpty() && m_staff.icon != makerIconKey;
    m_picture->want(picture ? m_office->iconUrl(*m_staff.icon) : QString());
    const auto dept = m_office ? m_office->dept(m_staff.dept) : std::nullopt;
    setToolTip(m_staff.icon ? m_staff.role : dept ? dept->name : QString());
    update();
}

QSize ProductIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size + 2 * shadowRoom));
    return {side, side};
}

QRectF ProductIcon::tileRect() const
{
    return {shadowRoom, shadowRoom - 1, m_size, m_size};
}

void ProductIcon::paintDeptTile(QPainter &painter, const QRectF &tile) const
{
    const VekColors &c = VekTheme::vek(this);
    const qreal k = m_size / 30;
    const auto dept = m_office ? m_office->dept(m_staff.dept) : std::nullopt;
    const QColor color = dept ? QColor::fromRgba(dept->color) : hex(u"#888888");
    QPainterPath shape;
    shape.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 7.8 * k, 7.8 * k);
    painter.fillPath(shape, c.dark ? lerp(color, Qt::black, 0.55) : lerp(color, Qt::white, 0.62));
    painter.setPen(QPen(withAlpha(c.dark ? shade(color, 1.0) : shade(color, 0.8), 0.35), 1));
    painter.drawPath(shape);
    const qreal side = 16.8 * k;
    const QRectF glyph(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
    paintIcon(painter, Ic::dept(m_staff.dept), glyph,
              c.dark ? lerp(color, Qt::white, 0.45) : shade(color, 0.5), 1.7);
}

void ProductIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF tile = tileRect();
    const qreal radius = 7.8 * m_size / 30;

    // A soft shadow one point below the tile.
    for (int i = 1; i <= 3; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(tile.translated(0, 1).adjusted(-i * 0.7, -i * 0.5, i * 0.7, i * 0.9), radius + i,
                              radius + i);
        painter.fillPath(shadow, QColor(0, 0, 0, 9));
    }

    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);
    const QImage &image = m_picture->image();
    if (m_staff.icon == makerIconKey) {
        painter.fillPath(shape, hex(u"#16161A"));
        painter.setPen(Qt::white);
        painter.setFont(nunito(16.5 * m_size / 30, 800));
        painter.drawText(tile, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("K"));
    } else if (!image.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        const QSizeF size = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(tile.center().x() - size.width() / 2, tile.center().y() - size.height() / 2,
                                 size.width(), size.height()),
                          image);
        painter.restore();
    } else {
        paintDeptTile(painter, tile);
    }
}

} // namespace vek
