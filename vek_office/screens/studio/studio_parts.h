#pragma once

// Small pieces the studio screens share: the colour and label of a review key, counts in
// words, a repeating alarm and the badges drawn on pictures. The chips and the page fill
// are the page kit's.

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class QPainter;

namespace vek {

struct VekColors;

// The colour of a review key: building working, new the accent, approved done, rework
// needs, anything else muted.
QColor reviewColor(const VekColors &palette, const QString &key);
// The label of a review key; a review status the studio does not know shows its own word.
QString reviewLabel(const QString &key);

// "1 234" shortened: 1.2 млн, 15 тыс, 999.
QString shortNumber(double value);
// "<n> хуков", "<n> слайдов" with the right ending for n.
QString hooksCount(qint64 n);
QString slidesCount(qint64 n);

// Runs an action every ms milliseconds on vek::Clock until stopped or destroyed.
class Repeater final : public QObject {
    Q_OBJECT
public:
    Repeater(qint64 ms, std::function<void()> action, QObject *parent);
    void start();
    void stop();
    bool running() const { return m_alarm != nullptr; }

private:
    void arm();

    qint64 m_ms;
    std::function<void()> m_action;
    QObject *m_alarm = nullptr;
};

// A small rounded badge with text at a point (its top left), in fill with text colour ink;
// returns its rectangle.
QRectF paintBadge(QPainter &painter, const QPointF &at, const QString &text, const QColor &fill, const QColor &ink);
// The white play mark on a black disc at 60 % opacity, centred in a square of side.
void paintPlayBadge(QPainter &painter, const QPointF &centre, qreal side);

} // namespace vek
