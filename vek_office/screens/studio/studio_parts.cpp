#include "vek_office/screens/studio/studio_parts.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/records/video_item.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vek {

QColor reviewColor(const VekColors &palette, const QString &key)
{
    if (key == QLatin1String("building"))
        return palette.status(u"working");
    if (key == QLatin1String("new"))
        return palette.accent;
    if (key == QLatin1String("approved"))
        return palette.status(u"done");
    if (key == QLatin1String("rework"))
        return palette.status(u"needs");
    return palette.muted;
}

QString reviewLabel(const QString &key)
{
    const QString label = VideoItem::label(key);
    return label.isEmpty() ? key : label;
}

QString shortNumber(double value)
{
    if (value >= 1'000'000)
        return QString::number(value / 1'000'000, 'f', 1) + QStringLiteral(" млн");
    if (value >= 1'000)
        return QString::number(std::llround(value / 1'000)) + QStringLiteral(" тыс");
    return QString::number(value, 'g', 15);
}

namespace {

// The Russian ending of a count: one, few (2-4) or many.
QString counted(qint64 n, const char *one, const char *few, const char *many)
{
    const qint64 tens = n % 100;
    const qint64 last = n % 10;
    const char *word = many;
    if (tens < 11 || tens > 14) {
        if (last == 1)
            word = one;
        else if (last >= 2 && last <= 4)
            word = few;
    }
    return QString::number(n) + u' ' + QString::fromUtf8(word);
}

} // namespace

QString hooksCount(qint64 n)
{
    return counted(n, "хук", "хука", "хуков");
}

QString slidesCount(qint64 n)
{
    return counted(n, "слайд", "слайда", "слайдов");
}

Repeater::Repeater(qint64 ms, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_ms(ms)
    , m_action(std::move(action))
{
}

void Repeater::start()
{
    if (!m_alarm)
        arm();
}

void Repeater::stop()
{
    delete m_alarm;
    m_alarm = nullptr;
}

void Repeater::arm()
{
    Alarm *alarm = Clock::get()->alarm(m_ms, this);
    m_alarm = alarm;
    connect(alarm, &Alarm::rang, this, [this, alarm] {
        alarm->deleteLater();
        if (m_alarm != alarm)
            return;
        m_alarm = nullptr;
        arm();
        m_action();
    });
}

QRectF paintBadge(QPainter &painter, const QPointF &at, const QString &text, const QColor &fill, const QColor &ink)
{
    const QFont font = nunito(11, 800);
    const QFontMetricsF metrics(font);
    const QRectF box(at, QSizeF(metrics.horizontalAdvance(text) + 14, 20));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

void paintPlayBadge(QPainter &painter, const QPointF &centre, qreal side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawEllipse(centre, side / 2, side / 2);
    QPainterPath play;
    const qreal r = side * 0.22;
    play.moveTo(centre + QPointF(-r * 0.7, -r));
    play.lineTo(centre + QPointF(r * 1.1, 0));
    play.lineTo(centre + QPointF(-r * 0.7, r));
    play.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(play);
    painter.restore();
}

} // namespace vek
