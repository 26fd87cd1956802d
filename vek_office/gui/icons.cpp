#include "vek_office/gui/icons.h"

#include <QHash>
#include <QPainter>
#include <QTransform>

#include <cctype>
#include <cstdlib>

namespace vek {

namespace {

constexpr IconElement stroke(const char *d, Qt::PenCapStyle cap = Qt::RoundCap, const char *transform = nullptr)
{
    return IconElement{IconElement::Tag::path, d, 0, 0, 0, cap, transform};
}

constexpr IconElement ring(float cx, float cy, float r)
{
    return IconElement{IconElement::Tag::circle, nullptr, cx, cy, r, Qt::RoundCap, nullptr};
}

// A reader of SVG path data for the commands the icons use.
class PathReader {
public:
    explicit PathReader(const char *text) : p(text) {}

    QPainterPath read()
    {
        QPainterPath path;
        char command = 0;
        while (skipSpace(), *p) {
            if (std::isalpha(static_cast<unsigned char>(*p)))
                command = *p++;
            else if (command == 0)
                break; // numbers before any command: malformed, keep what was read
            if (!step(path, command))
                break;
            // After a move, further pairs are lines.
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
        }
        return path;
    }

private:
    bool step(QPainterPath &path, char command)
    {
        const bool rel = std::islower(static_cast<unsigned char>(command));
        const QPointF here = path.currentPosition();
        const QPointF origin = rel ? here : QPointF();
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M': {
            QPointF to;
            if (!point(to))
                return false;
            path.moveTo(origin + to);
            return true;
        }
        case 'L': {
            QPointF to;
            if (!point(to))
                return false;
            path.lineTo(origin + to);
            return true;
        }
        case 'H': {
            double x;
            if (!number(x))
                return false;
            path.lineTo((rel ? here.x() : 0) + x, here.y());
            return true;
        }
        case 'V': {
            double y;
            if (!number(y))
                return false;
            path.lineTo(here.x(), (rel ? here.y() : 0) + y);
            return true;
        }
        case 'C': {
            QPointF c1, c2, to;
            if (!point(c1) || !point(c2) || !point(to))
                return false;
            path.cubicTo(origin + c1, origin + c2, origin + to);
            return true;
        }
        case 'Z':
            path.closeSubpath();
            return true;
        default:
            return false;
        }
    }

    void skipSpace()
    {
        while (*p == ' ' || *p == ',' || *p == '\n' || *p == '\t')
            ++p;
    }

    bool number(double &out)
    {
        skipSpace();
        char *end = nullptr;
        out = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
        return true;
    }

    bool point(QPointF &out)
    {
        double x, y;
        if (!number(x) || !number(y))
            return false;
        out = QPointF(x, y);
        return true;
    }

    const char *p;
};

// "matrix(a b c d e f)": x' = a x + c y + e, y' = b x + d y + f.
QTransform readMatrix(const char *text)
{
    double m[6] = {1, 0, 0, 1, 0, 0};
    const char *p = text;
    while (*p && *p != '(')
        ++p;
    for (double &value : m) {
        if (!*p)
            break;
        ++p;
        char *end = nullptr;
        value = std::strtod(p, &end);
        p = end;
    }
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

} // namespace

QPainterPath iconPath(const IconElement &element)
{
    static QHash<const IconElement *, QPainterPath> parsed;
    if (const auto found = parsed.constFind(&element); found != parsed.cend())
        return *found;
    QPainterPath path;
    if (element.tag == IconElement::Tag::circle)
        path.addEllipse(QPointF(element.cx, element.cy), element.r, element.r);
    else if (element.d)
        path = PathReader(element.d).read();
    if (element.transform)
        path = readMatrix(element.transform).map(path);
    parsed.insert(&element, path);
    return path;
}

void paintIcon(QPainter &painter, IconData icon, const QRectF &rect, const QColor &color, qreal stroke)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    painter.setBrush(Qt::NoBrush);
    for (const IconElement &element : icon) {
        painter.setPen(QPen(color, stroke, Qt::SolidLine, element.cap, Qt::RoundJoin));
        painter.drawPath(iconPath(element));
    }
    painter.restore();
}

namespace icons {

namespace {

// a cube
constexpr IconElement cubeData[] = {
    stroke("M12 2.8L20.2 7.2V16.8L12 21.2L3.8 16.8V7.2Z"),
    stroke("M3.8 7.2L12 11.6L20.2 7.2"),
    stroke("M12 11.6V21.2"),
};
// a plus
constexpr IconElement plusData[] = {
    stroke("M12 5V19"),
    stroke("M5 12H19"),
};
// two people
constexpr IconElement peopleData[] = {
    ring(9, 8, 3.3),
    stroke("M3 19.5C3 16.2 5.7 14 9 14C12.3 14 15 16.2 15 19.5"),
    ring(16.8, 9, 2.6),
    stroke("M17.4 14.1C19.6 14.5 21 16.5 21 19"),
};
// a cross
constexpr IconElement closeData[] = {
    stroke("M6 6L18 18"),
    stroke("M18 6L6 18"),
};
// arrow left
constexpr IconElement arrowLeftData[] = {
    stroke("M19 12H5"),
    stroke("M11 6L5 12L11 18"),
};
// four arrows
constexpr IconElement moveData[] = {
    stroke("M12 3V21"),
    stroke("M3 12H21"),
    stroke("M9.5 5.5L12 3L14.5 5.5"),
    stroke("M9.5 18.5L12 21L14.5 18.5"),
    stroke("M5.5 9.5L3 12L5.5 14.5"),
    stroke("M18.5 9.5L21 12L18.5 14.5"),
};
// a star
constexpr IconElement starData[] = {
    stroke("M12 3.5L14.53 9.32L20.84 9.93L16.09 14.13L17.47 20.32L12 17.1L6.53 20.32L7.91 14.13L3.16 9.93L9.47 9.32Z"),
};
// a video camera
constexpr IconElement videoCameraData[] = {
    stroke("M5.5 6.5H13C14.38 6.5 15.5 7.62 15.5 9V15C15.5 16.38 14.38 17.5 13 17.5H5.5C4.12 17.5 3 16.38 3 15V9C3 7.62 4.12 6.5 5.5 6.5Z"),
    stroke("M15.5 10.5L21 7.5V16.5L15.5 13.5"),
};
// a lightning bolt
constexpr IconElement lightningData[] = {
    stroke("M13 2.5L4.5 13.5H11.5L10.5 21.5L19.5 10H12.5Z"),
};
// a growth chart
constexpr IconElement growthData[] = {
    stroke("M3.5 20.5H20.5"),
    stroke("M4.5 16L9.5 11L13 14L20 6.5"),
    stroke("M15.5 6.5H20V11"),
};
// a bar chart in a square
constexpr IconElement barChartData[] = {
    stroke("M7 3.5H17C18.93 3.5 20.5 5.07 20.5 7V17C20.5 18.93 18.93 20.5 17 20.5H7C5.07 20.5 3.5 18.93 3.5 17V7C3.5 5.07 5.07 3.5 7 3.5Z"),
    stroke("M8.5 16.5V12.5"),
    stroke("M12 16.5V8"),
    stroke("M15.5 16.5V10.5"),
};
// coins
constexpr IconElement coinsData[] = {
    stroke("M15.5 6.5C15.5 7.88 12.81 9 9.5 9C6.19 9 3.5 7.88 3.5 6.5C3.5 5.12 6.19 4 9.5 4C12.81 4 15.5 5.12 15.5 6.5Z"),
    stroke("M3.5 6.5V14.5C3.5 15.88 6.19 17 9.5 17C12.81 17 15.5 15.88 15.5 14.5V6.5"),
    stroke("M3.5 10.5C3.5 11.9 6.2 13 9.5 13"),
    ring(16.5, 15.5, 4.5),
};
// a circular arrow
constexpr IconElement refreshData[] = {
    stroke("M18.58 15.8C16.48 19.44 11.84 20.68 8.2 18.58C4.56 16.48 3.32 11.84 5.42 8.2C7.52 4.56 12.16 3.32 15.8 5.42"),
    stroke("M12.65 5.97L15.8 5.42L14.71 2.41"),
};
// a check mark
constexpr IconElement checkData[] = {
    stroke("M5 12.5L10 17.5L19.5 7"),
};
// a trash can
constexpr IconElement trashData[] = {
    stroke("M4.5 6.5H19.5"),
    stroke("M9.5 6.5V4.5H14.5V6.5"),
    stroke("M6.5 6.5L7.5 20H16.5L17.5 6.5"),
    stroke("M10.2 10.5V16"),
    stroke("M13.8 10.5V16"),
};
// an undo arrow
constexpr IconElement undoData[] = {
    stroke("M9 5L4.5 9.5L9 14"),
    stroke("M4.5 9.5H14.5C17.8 9.5 20 11.9 20 15C20 18.1 17.8 20 14.5 20H10"),
};
// the Google mark
constexpr IconElement googleData[] = {
    stroke("M18.32 6.31C15.58 3.27 11.05 2.61 7.56 4.75C4.07 6.89 2.6 11.22 4.06 15.05C5.53 18.87 9.52 21.1 13.55 20.36C17.58 19.61 20.5 16.1 20.5 12H12.5"),
};
// an eye crossed out
constexpr IconElement eyeOffData[] = {
    stroke("M2.5 12C5 7.5 8.3 5.5 12 5.5C15.7 5.5 19 7.5 21.5 12C19 16.5 15.7 18.5 12 18.5C8.3 18.5 5 16.5 2.5 12Z"),
    ring(12, 12, 3),
    stroke("M4 4L20 20"),
};
// an eye
constexpr IconElement eyeData[] = {
    stroke("M2.5 12C5 7.5 8.3 5.5 12 5.5C15.7 5.5 19 7.5 21.5 12C19 16.5 15.7 18.5 12 18.5C8.3 18.5 5 16.5 2.5 12Z"),
    ring(12, 12, 3),
};
// a pointing hand
constexpr IconElement pointerData[] = {
    stroke("M9.2 13.5V5C9.2 4 9.9 3.3 10.8 3.3C11.7 3.3 12.4 4 12.4 5V10.5L17.2 11.4C18.6 11.7 19.5 13 19.3 14.4L18.6 18.6C18.3 20.2 17 21.2 15.4 21.2H12.3C11.2 21.2 10.2 20.7 9.6 19.8L6.4 15.2C5.9 14.5 6 13.5 6.7 13C7.4 12.5 8.3 12.6 8.9 13.2Z"),
    stroke("M15 11V14"),
};
// a keyboard
constexpr IconElement keyboardData[] = {
    stroke("M5 6H19C20.38 6 21.5 7.12 21.5 8.5V15.5C21.5 16.88 20.38 18 19 18H5C3.62 18 2.5 16.88 2.5 15.5V8.5C2.5 7.12 3.62 6 5 6Z"),
    stroke("M6 10H6.01M9 10H9.01M12 10H12.01M15 10H15.01M18 10H18.01M7.5 13H7.51M10.5 13H10.51M13.5 13H13.51M16.5 13H16.51"),
    stroke("M8 15.8H16"),
};
// arrow up
constexpr IconElement arrowUpData[] = {
    stroke("M12 19V5"),
    stroke("M6 11L12 5L18 11"),
};
// a globe
constexpr IconElement globeData[] = {
    ring(12, 12, 9),
    stroke("M3 12H21"),
    stroke("M12 3C9.3 5.6 8 8.6 8 12C8 15.4 9.3 18.4 12 21C14.7 18.4 16 15.4 16 12C16 8.6 14.7 5.6 12 3Z"),
};
// a chat bubble with dots
constexpr IconElement chatDotsData[] = {
    stroke("M6.5 4.5H17.5C19.2 4.5 20.5 5.8 20.5 7.5V14C20.5 15.7 19.2 17 17.5 17H10L5.5 20.5V17C4.3 16.6 3.5 15.4 3.5 14V7.5C3.5 5.8 4.8 4.5 6.5 4.5Z"),
    stroke("M8.5 10.8H8.51M12 10.8H12.01M15.5 10.8H15.51"),
};
// a paper clip
constexpr IconElement clipData[] = {
    stroke("M20 11.2L12.2 19C10.3 20.9 7.1 20.9 5.2 19C3.3 17.1 3.3 13.9 5.2 12L13 4.2C14.3 2.9 16.4 2.9 17.7 4.2C19 5.5 19 7.6 17.7 8.9L10 16.6C9.4 17.2 8.3 17.2 7.7 16.6C7.1 16 7.1 14.9 7.7 14.3L14.8 7.2"),
};
// arrow right
constexpr IconElement arrowRightData[] = {
    stroke("M5 12H19"),
    stroke("M13 6L19 12L13 18"),
};
// chevron left
constexpr IconElement chevronLeftData[] = {
    stroke("M15 5L8 12L15 19"),
};
// chevron right
constexpr IconElement chevronRightData[] = {
    stroke("M9 5L16 12L9 19"),
};
// an exclamation in a circle
constexpr IconElement alertData[] = {
    ring(12, 12, 9),
    stroke("M12 7.5V13"),
    stroke("M12 16.5H12.01"),
};
// a key
constexpr IconElement keyData[] = {
    ring(8, 15.5, 4.5),
    stroke("M11.2 12.3L20 3.5"),
    stroke("M17 6.5L19.5 9"),
    stroke("M14.5 9L16.5 11"),
};
// network lost: waves with a cross
constexpr IconElement netLostData[] = {
    stroke("M2.5 9C6.9 5.2 12.8 4.4 18 6.6"),
    stroke("M5.5 12.5C8.3 10.2 11.3 9.6 14.2 10.2"),
    stroke("M8.8 15.8C10.2 14.8 11.8 14.5 13.3 14.9"),
    stroke("M12 19.3H12.01"),
    stroke("M16.5 14.5L21 19"),
    stroke("M21 14.5L16.5 19"),
};
// the ChatGPT knot mark
constexpr IconElement chatgptData[] = {
    stroke("M8.6 6.1C9.6 4.3 11.9 3.4 14 4C16 4.6 17.4 6.5 17.3 8.6L12 11.7V6.9"),
    stroke("M8.6 6.1C9.6 4.3 11.9 3.4 14 4C16 4.6 17.4 6.5 17.3 8.6L12 11.7V6.9", Qt::RoundCap, "matrix(0.5 0.87 -0.87 0.5 16.39 -4.39)"),
    stroke("M8.6 6.1C9.6 4.3 11.9 3.4 14 4C16 4.6 17.4 6.5 17.3 8.6L12 11.7V6.9", Qt::RoundCap, "matrix(-0.5 0.87 -0.87 -0.5 28.39 7.61)"),
    stroke("M8.6 6.1C9.6 4.3 11.9 3.4 14 4C16 4.6 17.4 6.5 17.3 8.6L12 11.7V6.9", Qt::RoundCap, "matrix(-1 0 0 -1 24 24)"),
    stroke("M8.6 6.1C9.6 4.3 11.9 3.4 14 4C16 4.6 17.4 6.5 17.3 8.6L12 11.7V6.9", Qt::RoundCap, "matrix(-0.5 -0.87 0.87 -0.5 7.61 28.39)"),
    stroke("M8.6 6.1C9.6 4.3 11.9 3.4 14 4C16 4.6 17.4 6.5 17.3 8.6L12 11.7V6.9", Qt::RoundCap, "matrix(0.5 -0.87 0.87 0.5 -4.39 16.39)"),
};
// the Claude starburst mark
constexpr IconElement claudeData[] = {
    stroke("M12 9.4L12 2.8M13.3 9.75L15.7 5.59M14.25 10.7L19.97 7.4M14.6 12L19.4 12M14.25 13.3L19.97 16.6M13.3 14.25L15.7 18.41M12 14.6L12 21.2M10.7 14.25L8.3 18.41M9.75 13.3L4.03 16.6M9.4 12L4.6 12M9.75 10.7L4.03 7.4M10.7 9.75L8.3 5.59"),
};
// a check in a circle
constexpr IconElement checkCircleData[] = {
    ring(12, 12, 9),
    stroke("M8 12.3L10.8 15L16.2 9.5"),
};
// an open book
constexpr IconElement bookData[] = {
    stroke("M12 6.5C10 5 7 4.5 3.5 5V18.5C7 18 10 18.5 12 20C14 18.5 17 18 20.5 18.5V5C17 4.5 14 5 12 6.5Z"),
    stroke("M12 6.5V20"),
};
// arrow up-right
constexpr IconElement arrowUpRightData[] = {
    stroke("M7 17L17 7"),
    stroke("M9 7H17V15"),
};
// arrow down-left
constexpr IconElement arrowDownLeftData[] = {
    stroke("M17 7L7 17"),
    stroke("M15 17H7V9"),
};
// a parcel
constexpr IconElement parcelData[] = {
    stroke("M3.5 7.5L12 3.5L20.5 7.5V16.5L12 20.5L3.5 16.5Z"),
    stroke("M3.5 7.5L12 11.5L20.5 7.5"),
    stroke("M12 11.5V20.5"),
    stroke("M7.8 5.5L16.2 9.5"),
};
// a palette
constexpr IconElement paletteData[] = {
    stroke("M12 3C7 3 3 7 3 12C3 17 7 21 12 21C13.4 21 14 20 13.6 18.8C13.1 17.4 14 16 15.5 16H17.5C19.5 16 21 14.5 21 12.3C21 7.2 17 3 12 3Z"),
    ring(7.8, 11.2, 1.2),
    ring(10.2, 7.4, 1.2),
    ring(14.6, 7.4, 1.2),
    ring(17.2, 11, 1.2),
};
// a gear
constexpr IconElement gearData[] = {
    stroke("M18.34 10.18L21.09 10.56L21.09 13.44L18.34 13.82L17.77 15.2L19.44 17.41L17.41 19.44L15.2 17.77L13.82 18.34L13.44 21.09L10.56 21.09L10.18 18.34L8.8 17.77L6.59 19.44L4.56 17.41L6.23 15.2L5.66 13.82L2.91 13.44L2.91 10.56L5.66 10.18L6.23 8.8L4.56 6.59L6.59 4.56L8.8 6.23L10.18 5.66L10.56 2.91L13.44 2.91L13.82 5.66L15.2 6.23L17.41 4.56L19.44 6.59L17.77 8.8Z"),
    ring(12, 12, 3),
};
// pause in a circle
constexpr IconElement pauseCircleData[] = {
    ring(12, 12, 9),
    stroke("M10 9V15"),
    stroke("M14 9V15"),
};
// an office building
constexpr IconElement buildingData[] = {
    stroke("M4 21V5C4 4.2 4.6 3.5 5.5 3.5H13.5C14.3 3.5 15 4.2 15 5V21"),
    stroke("M15 9.5H19C19.6 9.5 20 9.9 20 10.5V21"),
    stroke("M2.5 21H21.5"),
    stroke("M7.5 7.5H7.51M11.5 7.5H11.51M7.5 11H7.51M11.5 11H11.51M7.5 14.5H7.51M11.5 14.5H11.51"),
    stroke("M8.5 21V18H11V21"),
};
// arrow down
constexpr IconElement arrowDownData[] = {
    stroke("M12 5V19"),
    stroke("M6 13L12 19L18 13"),
};
// a person with a plus
constexpr IconElement personPlusData[] = {
    ring(10, 8, 3.5),
    stroke("M3.5 20C3.5 16.4 6.4 14 10 14C11.6 14 13 14.4 14.1 15.2"),
    stroke("M18.5 13V19"),
    stroke("M15.5 16H21.5"),
};
// three dots
constexpr IconElement dotsData[] = {
    ring(5.5, 12, 0.9),
    ring(12, 12, 0.9),
    ring(18.5, 12, 0.9),
};
// a microphone
constexpr IconElement micData[] = {
    stroke("M12 3H12C13.66 3 15 4.34 15 6V11C15 12.66 13.66 14 12 14H12C10.34 14 9 12.66 9 11V6C9 4.34 10.34 3 12 3Z"),
    stroke("M5.5 11C5.5 14.6 8.4 17.5 12 17.5C15.6 17.5 18.5 14.6 18.5 11"),
    stroke("M12 17.5V21"),
    stroke("M9 21H15"),
};
// stop in a circle
constexpr IconElement stopCircleData[] = {
    ring(12, 12, 9),
    stroke("M10 9H14C14.55 9 15 9.45 15 10V14C15 14.55 14.55 15 14 15H10C9.45 15 9 14.55 9 14V10C9 9.45 9.45 9 10 9Z"),
};
// an armchair
constexpr IconElement armchairData[] = {
    stroke("M5.5 11V7.5C5.5 5.8 6.8 4.5 8.5 4.5H15.5C17.2 4.5 18.5 5.8 18.5 7.5V11"),
    stroke("M5 11C3.9 11 3 11.9 3 13V17H21V13C21 11.9 20.1 11 19 11C17.9 11 17 11.9 17 13V14H7V13C7 11.9 6.1 11 5 11Z"),
    stroke("M5 17V19.5"),
    stroke("M19 17V19.5"),
};
// a clock
constexpr IconElement clockData[] = {
    ring(12, 12, 9),
    stroke("M12 7V12L15.5 14"),
};
// a turn arrow
constexpr IconElement turnData[] = {
    stroke("M6 20V10.5C6 7 8.9 4 12.5 4C16.1 4 19 7 19 10.5V15"),
    stroke("M16 12L19 15L22 12"),
};
// a person with a no-entry sign
constexpr IconElement personBlockedData[] = {
    ring(9.5, 8, 3.5),
    stroke("M3 20C3 16.4 5.9 14 9.5 14C10.4 14 11.3 14.2 12 14.5"),
    ring(17.5, 17, 3.5),
    stroke("M15 19.5L20 14.5"),
};
// download into a tray
constexpr IconElement downloadData[] = {
    stroke("M12 3.5V14"),
    stroke("M7.5 9.5L12 14L16.5 9.5"),
    stroke("M4 14.5V18.5C4 19.6 4.9 20.5 6 20.5H18C19.1 20.5 20 19.6 20 18.5V14.5"),
};
// a person in a circle
constexpr IconElement personCircleData[] = {
    ring(12, 12, 9),
    ring(12, 10, 3),
    stroke("M6.5 18.5C7.8 16.5 9.8 15.5 12 15.5C14.2 15.5 16.2 16.5 17.5 18.5"),
};
// leave: an arrow out of a door
constexpr IconElement leaveData[] = {
    stroke("M10 20.5H6C4.9 20.5 4 19.6 4 18.5V5.5C4 4.4 4.9 3.5 6 3.5H10"),
    stroke("M15.5 7.5L20 12L15.5 16.5"),
    stroke("M20 12H9.5"),
};
// a bank card
constexpr IconElement cardData[] = {
    stroke("M5 5H19C20.38 5 21.5 6.12 21.5 7.5V16.5C21.5 17.88 20.38 19 19 19H5C3.62 19 2.5 17.88 2.5 16.5V7.5C2.5 6.12 3.62 5 5 5Z"),
    stroke("M2.5 9.5H21.5"),
    stroke("M6 15H9"),
};
// a pencil on a square
constexpr IconElement editData[] = {
    stroke("M11 4.5H6.5C5.4 4.5 4.5 5.4 4.5 6.5V17.5C4.5 18.6 5.4 19.5 6.5 19.5H17.5C18.6 19.5 19.5 18.6 19.5 17.5V13"),
    stroke("M17.6 3.9C18.4 3.1 19.6 3.1 20.4 3.9C21.2 4.7 21.2 5.9 20.4 6.7L12.5 14.6L9.5 15.3L10.2 12.3Z"),
};
// a chain link
constexpr IconElement linkData[] = {
    stroke("M9.5 14.5C11 16 13.4 16 14.9 14.5L19.1 10.3C20.6 8.8 20.6 6.4 19.1 4.9C17.6 3.4 15.2 3.4 13.7 4.9L12.5 6.1"),
    stroke("M14.5 9.5C13 8 10.6 8 9.1 9.5L4.9 13.7C3.4 15.2 3.4 17.6 4.9 19.1C6.4 20.6 8.8 20.6 10.3 19.1L11.5 17.9"),
};
// a camera
constexpr IconElement cameraData[] = {
    stroke("M3 9C3 7.9 3.9 7 5 7H7.5L9 4.5H15L16.5 7H19C20.1 7 21 7.9 21 9V18C21 19.1 20.1 20 19 20H5C3.9 20 3 19.1 3 18Z"),
    ring(12, 13, 3.8),
};
// copy: two overlapping rounded squares
constexpr IconElement copyData[] = {
    stroke("M11 8.5H18C19.38 8.5 20.5 9.62 20.5 11V18C20.5 19.38 19.38 20.5 18 20.5H11C9.62 20.5 8.5 19.38 8.5 18V11C8.5 9.62 9.62 8.5 11 8.5Z"),
    stroke("M15.5 8.5V6C15.5 4.6 14.4 3.5 13 3.5H6C4.6 3.5 3.5 4.6 3.5 6V13C3.5 14.4 4.6 15.5 6 15.5H8.5"),
};
// a picture: a frame with a sun and a hill
constexpr IconElement pictureData[] = {
    stroke("M5.5 4H18.5C19.88 4 21 5.12 21 6.5V17.5C21 18.88 19.88 20 18.5 20H5.5C4.12 20 3 18.88 3 17.5V6.5C3 5.12 4.12 4 5.5 4Z"),
    ring(8.5, 9.5, 1.8),
    stroke("M3.5 17.5L9 12.5L13 16L15.5 13.8L20.5 18"),
};
// a list: three bars
constexpr IconElement listData[] = {
    stroke("M4 6.5H20"),
    stroke("M4 12H20"),
    stroke("M4 17.5H20"),
};
// a lock in a frame
constexpr IconElement lockData[] = {
    stroke("M7 10.5H17C18.38 10.5 19.5 11.62 19.5 13V18C19.5 19.38 18.38 20.5 17 20.5H7C5.62 20.5 4.5 19.38 4.5 18V13C4.5 11.62 5.62 10.5 7 10.5Z"),
    stroke("M8 10.5V7.5C8 5.3 9.8 3.5 12 3.5C14.2 3.5 16 5.3 16 7.5V10.5"),
    stroke("M12 14.5V16.5"),
};
// an hourglass
constexpr IconElement hourglassData[] = {
    stroke("M6.5 3.5H17.5"),
    stroke("M6.5 20.5H17.5"),
    stroke("M7.5 3.5V6C7.5 8.5 9.5 10.5 12 12C14.5 10.5 16.5 8.5 16.5 6V3.5"),
    stroke("M7.5 20.5V18C7.5 15.5 9.5 13.5 12 12C14.5 13.5 16.5 15.5 16.5 18V20.5"),
};
// a cloud crossed out
constexpr IconElement cloudOffData[] = {
    stroke("M7 18.5C4.5 18.5 2.5 16.6 2.5 14.2C2.5 12 4.2 10.2 6.4 10C7.2 7.1 9.8 5 12.9 5C16.5 5 19.4 7.8 19.6 11.3C21.2 11.9 22 13.3 22 14.9C22 16.9 20.4 18.5 18.4 18.5Z"),
    stroke("M4 3.5L20 20.5"),
};
// a cloud with a check
constexpr IconElement cloudCheckData[] = {
    stroke("M7 18.5C4.5 18.5 2.5 16.6 2.5 14.2C2.5 12 4.2 10.2 6.4 10C7.2 7.1 9.8 5 12.9 5C16.5 5 19.4 7.8 19.6 11.3C21.2 11.9 22 13.3 22 14.9C22 16.9 20.4 18.5 18.4 18.5Z"),
    stroke("M9 13L11.3 15.3L15.5 11"),
};
// a phone
constexpr IconElement phoneData[] = {
    stroke("M9 2.5H15C16.38 2.5 17.5 3.62 17.5 5V19C17.5 20.38 16.38 21.5 15 21.5H9C7.62 21.5 6.5 20.38 6.5 19V5C6.5 3.62 7.62 2.5 9 2.5Z"),
    stroke("M10.5 18.5H13.5"),
};
// a plug
constexpr IconElement plugData[] = {
    stroke("M9 3V7.5"),
    stroke("M15 3V7.5"),
    stroke("M6.5 7.5H17.5V11C17.5 14 15 16.5 12 16.5C9 16.5 6.5 14 6.5 11Z"),
    stroke("M12 16.5V21"),
};
// a shield with a check
constexpr IconElement shieldCheckData[] = {
    stroke("M12 3L19.5 6V11.5C19.5 16 16.3 19.6 12 21C7.7 19.6 4.5 16 4.5 11.5V6Z"),
    stroke("M8.8 12L11 14.2L15.3 9.8"),
};
// a crown over a base line
constexpr IconElement crownData[] = {
    stroke("M4 17L3 7.5L8.2 11L12 4.5L15.8 11L21 7.5L20 17Z"),
    stroke("M4 20.5H20"),
};
// four squares
constexpr IconElement gridData[] = {
    stroke("M5.3 3.5H8.7C9.69 3.5 10.5 4.31 10.5 5.3V8.7C10.5 9.69 9.69 10.5 8.7 10.5H5.3C4.31 10.5 3.5 9.69 3.5 8.7V5.3C3.5 4.31 4.31 3.5 5.3 3.5Z"),
    stroke("M15.3 3.5H18.7C19.69 3.5 20.5 4.31 20.5 5.3V8.7C20.5 9.69 19.69 10.5 18.7 10.5H15.3C14.31 10.5 13.5 9.69 13.5 8.7V5.3C13.5 4.31 14.31 3.5 15.3 3.5Z"),
    stroke("M5.3 13.5H8.7C9.69 13.5 10.5 14.31 10.5 15.3V18.7C10.5 19.69 9.69 20.5 8.7 20.5H5.3C4.31 20.5 3.5 19.69 3.5 18.7V15.3C3.5 14.31 4.31 13.5 5.3 13.5Z"),
    stroke("M15.3 13.5H18.7C19.69 13.5 20.5 14.31 20.5 15.3V18.7C20.5 19.69 19.69 20.5 18.7 20.5H15.3C14.31 20.5 13.5 19.69 13.5 18.7V15.3C13.5 14.31 14.31 13.5 15.3 13.5Z"),
};
// music notes
constexpr IconElement musicData[] = {
    stroke("M9 18V5.5L20 3.5V16"),
    ring(6.5, 18, 2.5),
    ring(17.5, 16, 2.5),
    stroke("M9 9.5L20 7.5"),
};
// code brackets
constexpr IconElement codeData[] = {
    stroke("M8.5 7L3.5 12L8.5 17"),
    stroke("M15.5 7L20.5 12L15.5 17"),
    stroke("M13.5 4.5L10.5 19.5"),
};
// a film strip
constexpr IconElement filmData[] = {
    stroke("M5.5 3H18.5C19.6 3 20.5 3.9 20.5 5V19C20.5 20.1 19.6 21 18.5 21H5.5C4.4 21 3.5 20.1 3.5 19V5C3.5 3.9 4.4 3 5.5 3Z"),
    stroke("M7.5 3V21"),
    stroke("M16.5 3V21"),
    stroke("M3.5 8H7.5M3.5 12H7.5M3.5 16H7.5"),
    stroke("M16.5 8H20.5M16.5 12H20.5M16.5 16H20.5"),
};
// a light bulb
constexpr IconElement bulbData[] = {
    stroke("M9 17.5H15"),
    stroke("M10 20.5H14"),
    stroke("M9 17.5V15.8C7.2 14.6 6 12.6 6 10.3C6 6.8 8.7 4 12 4C15.3 4 18 6.8 18 10.3C18 12.6 16.8 14.6 15 15.8V17.5"),
};
// a pen
constexpr IconElement penData[] = {
    stroke("M14.5 4.5L19.5 9.5L8.5 20.5H3.5V15.5Z"),
    stroke("M12.5 6.5L17.5 11.5"),
};
// a megaphone
constexpr IconElement megaphoneData[] = {
    stroke("M3.5 10V14C3.5 14.8 4.2 15.5 5 15.5H7L17 20V4L7 8.5H5C4.2 8.5 3.5 9.2 3.5 10Z"),
    stroke("M8 15.5L9.5 20.5H12L11 16.8"),
    stroke("M20 10V14"),
};
// a headset
constexpr IconElement headsetData[] = {
    stroke("M4 14V12C4 7.6 7.6 4 12 4C16.4 4 20 7.6 20 12V14"),
    stroke("M5 13H6C6.83 13 7.5 13.67 7.5 14.5V18C7.5 18.83 6.83 19.5 6 19.5H5C4.17 19.5 3.5 18.83 3.5 18V14.5C3.5 13.67 4.17 13 5 13Z"),
    stroke("M18 13H19C19.83 13 20.5 13.67 20.5 14.5V18C20.5 18.83 19.83 19.5 19 19.5H18C17.17 19.5 16.5 18.83 16.5 18V14.5C16.5 13.67 17.17 13 18 13Z"),
    stroke("M20 19C20 20.2 19 21 17.8 21H13.5"),
};
// a brain
constexpr IconElement brainData[] = {
    stroke("M12 5C11 3.7 9 3.5 7.8 4.6C6.2 4.4 4.8 5.8 5 7.4C3.5 8.2 3 10.2 4 11.6C3 13 3.4 15 4.9 15.8C4.9 17.6 6.4 19 8.2 18.8C9.2 20.2 11.2 20.4 12 19"),
    stroke("M12 5C11 3.7 9 3.5 7.8 4.6C6.2 4.4 4.8 5.8 5 7.4C3.5 8.2 3 10.2 4 11.6C3 13 3.4 15 4.9 15.8C4.9 17.6 6.4 19 8.2 18.8C9.2 20.2 11.2 20.4 12 19", Qt::RoundCap, "matrix(-1 0 0 1 24 0)"),
    stroke("M12 5V19"),
    stroke("M8 9C9.1 9 10 9.9 10 11"),
    stroke("M16 9C14.9 9 14 9.9 14 11"),
};
// an inbox tray
constexpr IconElement inboxData[] = {
    stroke("M3.5 13L6 5.5C6.3 4.9 6.8 4.5 7.5 4.5H16.5C17.2 4.5 17.7 4.9 18 5.5L20.5 13V18C20.5 19.1 19.6 20 18.5 20H5.5C4.4 20 3.5 19.1 3.5 18Z"),
    stroke("M3.5 13H8.5L10 15.5H14L15.5 13H20.5"),
};
// play
constexpr IconElement playData[] = {
    stroke("M7.5 4.8L18.5 12L7.5 19.2Z"),
};
// expand: arrows apart
constexpr IconElement expandData[] = {
    stroke("M14 4H20V10"),
    stroke("M20 4L13.5 10.5"),
    stroke("M10 20H4V14"),
    stroke("M4 20L10.5 13.5"),
};
// collapse: arrows together
constexpr IconElement collapseData[] = {
    stroke("M4.5 14H10V19.5"),
    stroke("M10 14L3.5 20.5"),
    stroke("M19.5 10H14V4.5"),
    stroke("M14 10L20.5 3.5"),
};
// a coffee cup
constexpr IconElement coffeeData[] = {
    stroke("M5 9H16V14C16 17 13.5 19.5 10.5 19.5C7.5 19.5 5 17 5 14Z"),
    stroke("M16 10.5H17.5C19 10.5 20 11.5 20 13C20 14.5 19 15.5 17.5 15.5H16"),
    stroke("M8 3.5V6M11 3.5V6M14 3.5V6"),
};
// a seal with a check
constexpr IconElement sealCheckData[] = {
    stroke("M21.3 12L19.11 14.95L18.58 18.58L14.95 19.11L12 21.3L9.05 19.11L5.42 18.58L4.89 14.95L2.7 12L4.89 9.05L5.42 5.42L9.05 4.89L12 2.7L14.95 4.89L18.58 5.42L19.11 9.05Z"),
    stroke("M8.6 12.2L11 14.6L15.6 9.8"),
};
// a sun
constexpr IconElement sunData[] = {
    ring(12, 12, 4),
    stroke("M19 12L21.5 12M16.95 16.95L18.72 18.72M12 19L12 21.5M7.05 16.95L5.28 18.72M5 12L2.5 12M7.05 7.05L5.28 5.28M12 5L12 2.5M16.95 7.05L18.72 5.28"),
};
// a clipboard with a check
constexpr IconElement clipboardCheckData[] = {
    stroke("M9 4.5H7C5.9 4.5 5 5.4 5 6.5V19C5 20.1 5.9 21 7 21H17C18.1 21 19 20.1 19 19V6.5C19 5.4 18.1 4.5 17 4.5H15"),
    stroke("M10 3H14C14.55 3 15 3.45 15 4V5C15 5.55 14.55 6 14 6H10C9.45 6 9 5.55 9 5V4C9 3.45 9.45 3 10 3Z"),
    stroke("M9 13.5L11.2 15.7L15.3 11.5"),
};
// a folded map
constexpr IconElement mapData[] = {
    stroke("M3.5 6L9 3.5L15 6L20.5 3.5V18L15 20.5L9 18L3.5 20.5Z"),
    stroke("M9 3.5V18"),
    stroke("M15 6V20.5"),
};
// a moon
constexpr IconElement moonData[] = {
    stroke("M20 14.5C18.9 15 17.7 15.2 16.5 15.2C12 15.2 8.5 11.7 8.5 7.2C8.5 6 8.8 4.9 9.2 3.9C5.8 5.2 3.5 8.5 3.5 12.3C3.5 17.3 7.5 21.3 12.5 21.3C16 21.3 19 19.1 20 14.5Z"),
};

} // namespace

const IconData cube{cubeData};
const IconData plus{plusData};
const IconData people{peopleData};
const IconData close{closeData};
const IconData arrowLeft{arrowLeftData};
const IconData move{moveData};
const IconData star{starData};
const IconData videoCamera{videoCameraData};
const IconData lightning{lightningData};
const IconData growth{growthData};
const IconData barChart{barChartData};
const IconData coins{coinsData};
const IconData refresh{refreshData};
const IconData check{checkData};
const IconData trash{trashData};
const IconData undo{undoData};
const IconData google{googleData};
const IconData eyeOff{eyeOffData};
const IconData eye{eyeData};
const IconData pointer{pointerData};
const IconData keyboard{keyboardData};
const IconData arrowUp{arrowUpData};
const IconData globe{globeData};
const IconData chatDots{chatDotsData};
const IconData clip{clipData};
const IconData arrowRight{arrowRightData};
const IconData chevronLeft{chevronLeftData};
const IconData chevronRight{chevronRightData};
const IconData alert{alertData};
const IconData key{keyData};
const IconData netLost{netLostData};
const IconData chatgpt{chatgptData};
const IconData claude{claudeData};
const IconData checkCircle{checkCircleData};
const IconData book{bookData};
const IconData arrowUpRight{arrowUpRightData};
const IconData arrowDownLeft{arrowDownLeftData};
const IconData parcel{parcelData};
const IconData palette{paletteData};
const IconData gear{gearData};
const IconData pauseCircle{pauseCircleData};
const IconData building{buildingData};
const IconData arrowDown{arrowDownData};
const IconData personPlus{personPlusData};
const IconData dots{dotsData};
const IconData mic{micData};
const IconData stopCircle{stopCircleData};
const IconData armchair{armchairData};
const IconData clock{clockData};
const IconData turn{turnData};
const IconData personBlocked{personBlockedData};
const IconData download{downloadData};
const IconData personCircle{personCircleData};
const IconData leave{leaveData};
const IconData card{cardData};
const IconData edit{editData};
const IconData link{linkData};
const IconData camera{cameraData};
const IconData copy{copyData};
const IconData picture{pictureData};
const IconData list{listData};
const IconData lock{lockData};
const IconData hourglass{hourglassData};
const IconData cloudOff{cloudOffData};
const IconData cloudCheck{cloudCheckData};
const IconData phone{phoneData};
const IconData plug{plugData};
const IconData shieldCheck{shieldCheckData};
const IconData crown{crownData};
const IconData grid{gridData};
const IconData music{musicData};
const IconData code{codeData};
const IconData film{filmData};
const IconData bulb{bulbData};
const IconData pen{penData};
const IconData megaphone{megaphoneData};
const IconData headset{headsetData};
const IconData brain{brainData};
const IconData inbox{inboxData};
const IconData play{playData};
const IconData expand{expandData};
const IconData collapse{collapseData};
const IconData coffee{coffeeData};
const IconData sealCheck{sealCheckData};
const IconData sun{sunData};
const IconData clipboardCheck{clipboardCheckData};
const IconData map{mapData};
const IconData moon{moonData};


std::span<const Named> all()
{
    static const Named named[] = {
        {"cube", &cube},
        {"plus", &plus},
        {"people", &people},
        {"close", &close},
        {"arrowLeft", &arrowLeft},
        {"move", &move},
        {"star", &star},
        {"videoCamera", &videoCamera},
        {"lightning", &lightning},
        {"growth", &growth},
        {"barChart", &barChart},
        {"coins", &coins},
        {"refresh", &refresh},
        {"check", &check},
        {"trash", &trash},
        {"undo", &undo},
        {"google", &google},
        {"eyeOff", &eyeOff},
        {"eye", &eye},
        {"pointer", &pointer},
        {"keyboard", &keyboard},
        {"arrowUp", &arrowUp},
        {"globe", &globe},
        {"chatDots", &chatDots},
        {"clip", &clip},
        {"arrowRight", &arrowRight},
        {"chevronLeft", &chevronLeft},
        {"chevronRight", &chevronRight},
        {"alert", &alert},
        {"key", &key},
        {"netLost", &netLost},
        {"chatgpt", &chatgpt},
        {"claude", &claude},
        {"checkCircle", &checkCircle},
        {"book", &book},
        {"arrowUpRight", &arrowUpRight},
        {"arrowDownLeft", &arrowDownLeft},
        {"parcel", &parcel},
        {"palette", &palette},
        {"gear", &gear},
        {"pauseCircle", &pauseCircle},
        {"building", &building},
        {"arrowDown", &arrowDown},
        {"personPlus", &personPlus},
        {"dots", &dots},
        {"mic", &mic},
        {"stopCircle", &stopCircle},
        {"armchair", &armchair},
        {"clock", &clock},
        {"turn", &turn},
        {"personBlocked", &personBlocked},
        {"download", &download},
        {"personCircle", &personCircle},
        {"leave", &leave},
        {"card", &card},
        {"edit", &edit},
        {"link", &link},
        {"camera", &camera},
        {"copy", &copy},
        {"picture", &picture},
        {"list", &list},
        {"lock", &lock},
        {"hourglass", &hourglass},
        {"cloudOff", &cloudOff},
        {"cloudCheck", &cloudCheck},
        {"phone", &phone},
        {"plug", &plug},
        {"shieldCheck", &shieldCheck},
        {"crown", &crown},
        {"grid", &grid},
        {"music", &music},
        {"code", &code},
        {"film", &film},
        {"bulb", &bulb},
        {"pen", &pen},
        {"megaphone", &megaphone},
        {"headset", &headset},
        {"brain", &brain},
        {"inbox", &inbox},
        {"play", &play},
        {"expand", &expand},
        {"collapse", &collapse},
        {"coffee", &coffee},
        {"sealCheck", &sealCheck},
        {"sun", &sun},
        {"clipboardCheck", &clipboardCheck},
        {"map", &map},
        {"moon", &moon},
    };
    return named;
}

} // namespace icons

IconData Ic::dept(QStringView id)
{
    struct Row {
        QStringView id;
        const IconData *icon;
    };
    static const Row table[] = {
        {u"dir", &icons::crown},  {u"prod", &icons::grid},     {u"music", &icons::music},
        {u"dev", &icons::code},   {u"tumo", &icons::film},     {u"crea", &icons::bulb},
        {u"design", &icons::pen}, {u"mkt", &icons::megaphone}, {u"ana", &icons::barChart},
        {u"kavo", &icons::headset},
    };
    for (const Row &row : table) {
        if (row.id == id)
            return *row.icon;
    }
    return icons::building;
}

} // namespace vek
