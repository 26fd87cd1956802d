#include "vek_office/widgets/staff_avatar.h"

#include "vek_office/gui/palette.h"
#include "vek_office/core/store/staff_directory.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/staff_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <cmath>

namespace vek {

namespace {

constexpr qreal overhang = 3;
constexpr qreal dotBorder = 2.5;
const QString makerIcon = QStringLiteral("kavo");

// Draws image scaled to cover rect, centred.
void drawCovered(QPainter &painter, const QImage &image, const QRectF &rect)
{
    const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, image);
}

} // namespace

StaffAvatar::StaffAvatar(StaffDirectory *office, const Staff &staff, qreal size, bool status, QWidget *parent)
    : QWidget(parent), m_office(office), m_staff(staff), m_size(size), m_status(status),
      m_picture(new StaffPicture(office, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_picture, &StaffPicture::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void StaffAvatar::setStaff(const Staff &staff)
{
    m_staff = staff;
    refresh();
}

void StaffAvatar::refresh()
{
    QString url;
    m_face = false;
    if (m_office) {
        if (const auto face = m_office->faceUrl(m_staff.id); face && !face->isEmpty()) {
            url = *face;
            m_face = true;
        } else if (m_staff.icon && !m_staff.icon->isEmpty() && !maker())
            url = m_office->iconUrl(*m_staff.icon);
    }
    m_picture->want(url);
    setAccessibleName(m_staff.name);
    update();
}

QString StaffAvatar::letterOf(const Staff &staff)
{
    if (staff.icon == makerIcon)
        return QStringLiteral("K");
    if (staff.badge && !staff.badge->isEmpty())
        return *staff.badge;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, staff.name);
    const qsizetype end = graphemes.toNextBoundary();
    return end > 0 ? staff.name.left(end) : QString();
}

bool StaffAvatar::maker() const
{
    return m_staff.icon == makerIcon;
}

QColor StaffAvatar::deptColor() const
{
    const auto dept = m_office ? m_office->dept(m_staff.dept) : std::nullopt;
    return dept ? QColor::fromRgba(dept->color) : hex(u"#888888");
}

QColor StaffAvatar::tileColor() const
{
    if (m_staff.isTavo() || maker())
        return hex(u"#1D1B18");
    return shade(deptColor(), 0.55);
}

QColor StaffAvatar::letterColor() const
{
    return m_staff.isTavo() ? hex(u"#FFCC4D") : QColor(Qt::white);
}

bool StaffAvatar::dotShown() const
{
    return m_status && m_office && m_office->statusOf(m_staff.id) != QLatin1String("idle");
}

QColor StaffAvatar::dotColor() const
{
    return VekTheme::vek(this).status(m_office ? m_office->statusOf(m_staff.id) : QString());
}

QImage StaffAvatar::picture() const
{
    return m_picture->image();
}

QSize StaffAvatar::sizeHint() const
{
    const int side = int(std::ceil(m_size + (m_status ? overhang : 0)));
    return {side, side};
}

void StaffAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath tile;
    tile.addRoundedRect(square, 0.28 * m_size, 0.28 * m_size);

    const QImage &image = m_picture->image();
    painter.save();
    painter.setClipPath(tile);
    if (!image.isNull()) {
        painter.fillRect(square, m_face ? lerp(deptColor(), Qt::white, 0.35) : tileColor());
        drawCovered(painter, image, square);
    } else {
        painter.fillRect(square, tileColor());
        painter.setPen(letterColor());
        painter.setFont(nunito(0.5 * m_size, 800));
        painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, letterOf(m_staff));
    }
    painter.restore();

    if (dotShown()) {
        const qreal d = 0.34 * m_size;
        const QRectF dot(m_size + overhang - d, m_size + overhang - d, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VekTheme::vek(this).bg);
        painter.drawEllipse(dot);
        painter.setBrush(dotColor());
        painter.drawEllipse(dot.adjusted(dotBorder, dotBorder, -dotBorder, -dotBorder));
    }
}

} // namespace vek
