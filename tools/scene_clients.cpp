// The visitor pictures of the office scene: a man and a woman for each of four looks, as
// stickers with a white edge, looking down at a phone held in both hands. Each picture is
// 320 × 400 px with the feet at (160, 387.4) and 148.15 px to a scene unit (142.22 px to
// 0.96); the phone sits at (160, 280), 70 % down, where the scene puts the channel's glow.

#include "scene_clients.h"

#include "tools/art_kit.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kWidth = 320, kHeight = 400;

struct Look {
    QColor shirt, trousers, hair, skin, shoes;
};

Look lookOf(int variant)
{
    switch (variant) {
    case 1:
        return {QColor(0x3D5A80), QColor(0x6D6875), QColor(0xB07D48), QColor(0xE0AC85), QColor(0x3A2A22)};
    case 2:
        return {QColor(0x81B29A), QColor(0x3D405B), QColor(0x1D1B18), QColor(0xC68B63), QColor(0x222222)};
    case 3:
        return {QColor(0xF2CC8F), QColor(0x5B3A1E), QColor(0x8C5A3C), QColor(0xF5D6BA), QColor(0x6B4A2E)};
    default:
        return {QColor(0xE07A5F), QColor(0x2F3440), QColor(0x2A1A12), QColor(0xF1C9A5), QColor(0x1D1B18)};
    }
}

// One shape of the figure: drawn once in white, grown, for the sticker's edge, then filled.
struct Shape {
    QPainterPath path;
    QColor fill;
    double line = 0; // a stroked line of that width instead of a filled shape
};

QPainterPath ellipse(double cx, double cy, double rx, double ry)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), rx, ry);
    return p;
}

QPainterPath rounded(double x, double y, double w, double h, double r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QPainterPath arm(QPointF shoulder, QPointF elbow, QPointF hand)
{
    QPainterPath p(shoulder);
    p.quadTo(elbow, hand);
    return p;
}

// Hair behind the head (long styles) and on top of it.
void hairShapes(QList<Shape> &back, QList<Shape> &front, int variant, bool woman, const QColor &hair)
{
    if (woman) {
        switch (variant) {
        case 0: { // long, past the shoulders
            QPainterPath p;
            p.moveTo(104, 150);
            p.cubicTo(100, 90, 220, 90, 216, 150);
            p.lineTo(222, 250);
            p.quadTo(160, 262, 98, 250);
            p.closeSubpath();
            back.append({p, hair});
            break;
        }
        case 1: // a bob to the chin
            back.append({rounded(102, 110, 116, 105, 44), hair});
            break;
        case 2: // a bun on top
            front.append({ellipse(160, 98, 24, 20), hair});
            break;
        default: { // a ponytail to the side
            QPainterPath p;
            p.moveTo(200, 130);
            p.cubicTo(250, 140, 246, 210, 226, 236);
            p.cubicTo(224, 200, 214, 170, 196, 156);
            p.closeSubpath();
            back.append({p, hair});
            break;
        }
        }
        QPainterPath cap;
        cap.moveTo(106, 160);
        cap.cubicTo(100, 96, 220, 96, 214, 160);
        cap.cubicTo(196, 128, 150, 120, 106, 160);
        front.append({cap, hair});
        return;
    }
    QPainterPath cap;
    switch (variant) {
    case 1: // very short
        cap.moveTo(110, 146);
        cap.cubicTo(108, 100, 212, 100, 210, 146);
        cap.cubicTo(190, 124, 130, 124, 110, 146);
        break;
    case 2: // curls
        for (int k = 0; k < 7; ++k)
            cap.addEllipse(QPointF(116 + k * 14.5, 122 - 10 * std::sin(k * 0.52)), 17, 15);
        break;
    default: // short with a side parting
        cap.moveTo(106, 154);
        cap.cubicTo(98, 92, 222, 92, 214, 150);
        cap.cubicTo(190, 120, 160, 118, 140, 132);
        cap.cubicTo(126, 136, 114, 144, 106, 154);
        break;
    }
    front.append({cap, hair});
    if (variant == 3) // and a short beard
        front.append({ellipse(160, 196, 30, 14), hair.darker(110)});
}

QImage picture(int key)
{
    const int variant = key / 2;
    const bool woman = key % 2 == 1;
    const Look look = lookOf(variant);
    QList<Shape> back, shapes, front;
    hairShapes(back, front, variant, woman, look.hair);

    // Feet, legs and the body, from the floor up.
    shapes.append({ellipse(143, 381, 17, 8), look.shoes});
    shapes.append({ellipse(179, 381, 17, 8), look.shoes});
    if (woman) {
        shapes.append({rounded(137, 300, 14, 80, 7), look.skin});
        shapes.append({rounded(169, 300, 14, 80, 7), look.skin});
        QPainterPath skirt;
        skirt.moveTo(124, 270);
        skirt.lineTo(196, 270);
        skirt.lineTo(210, 330);
        skirt.quadTo(160, 340, 110, 330);
        skirt.closeSubpath();
        shapes.append({skirt, look.trousers});
    } else {
        shapes.append({rounded(131, 290, 26, 90, 10), look.trousers});
        shapes.append({rounded(163, 290, 26, 90, 10), look.trousers});
    }
    shapes.append({rounded(120, 210, 80, woman ? 80 : 92, 30), look.shirt});
    shapes.append({rounded(150, 192, 20, 26, 8), look.skin}); // neck
    // The phone and the hands holding it.
    shapes.append({rounded(147, 259, 26, 42, 6), QColor(0x1D1B18)});
    shapes.append({rounded(151, 263, 18, 32, 4), QColor(0x4A5560)});
    shapes.append({arm(QPointF(127, 226), QPointF(112, 290), QPointF(148, 288)), look.shirt, 22});
    shapes.append({arm(QPointF(193, 226), QPointF(208, 290), QPointF(172, 288)), look.shirt, 22});
    shapes.append({ellipse(148, 288, 10, 10), look.skin});
    shapes.append({ellipse(172, 288, 10, 10), look.skin});
    shapes.append({ellipse(160, 158, 52, 50), look.skin}); // head
    shapes.append({ellipse(108, 162, 8, 11), look.skin});  // ears
    shapes.append({ellipse(212, 162, 8, 11), look.skin});

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto draw = [&p](const Shape &s, const QColor &colour, double grow) {
        if (s.line > 0) {
            p.setPen(QPen(colour, s.line + 2 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(s.path);
            return;
        }
        if (grow > 0) {
            p.setPen(QPen(colour, 2 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(colour);
        p.drawPath(s.path);
    };
    QList<Shape> all = back;
    all += shapes;
    all += front;
    // The sticker's edge: a soft grey rim, then white, around everything.
    for (const Shape &s : std::as_const(all))
        draw(s, QColor(0, 0, 0, 40), 9);
    for (const Shape &s : std::as_const(all))
        draw(s, Qt::white, 7);
    for (const Shape &s : std::as_const(all))
        draw(s, s.fill, 0);

    // A little shading, then the face looking down at the phone.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(QRectF(120, 210, 80, 14), 7, 7);
    p.setBrush(QColor(0x2A, 0x1F, 0x1A));
    p.setPen(QPen(QColor(0x2A, 0x1F, 0x1A), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(136, 166, 16, 10), 200 * 16, 140 * 16);
    p.drawArc(QRectF(168, 166, 16, 10), 200 * 16, 140 * 16);
    p.setPen(QPen(QColor(0x9A, 0x4A, 0x3A), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(153, 186, 14, 8), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x80, 0x80, 60));
    p.drawEllipse(QPointF(132, 184), 9, 6);
    p.drawEllipse(QPointF(188, 184), 9, 6);
    p.end();
    return image;
}

} // namespace

bool paintClients(const QString &out, QStringList &files)
{
    for (int key = 0; key < 8; ++key) {
        const QString path = out + QStringLiteral("/clients/c%1.png").arg(key);
        QDir().mkpath(QFileInfo(path).path());
        if (!art::savePng(picture(key), path))
            return false;
        files.append(QDir(out).relativeFilePath(path));
    }
    return true;
}
