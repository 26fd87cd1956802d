// Paints a simple portrait for every staff member of the sample office, in the colours and
// hair style of the member's look, and writes it as <id>.png (128 × 128, transparent, the
// figure standing on the bottom centre, where the sticker's anchor points).

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

constexpr int side = 128;

QColor colourOf(const nlohmann::json &look, const char *key, const char *fallback)
{
    const auto it = look.find(key);
    return QColor(QString::fromStdString(it != look.end() && it->is_string() ? it->get<std::string>() : fallback));
}

void paintHairBack(QPainter &p, const QString &style, const QColor &hair)
{
    p.setBrush(hair);
    if (style == QLatin1String("long"))
        p.drawRoundedRect(QRectF(34, 36, 60, 66), 22, 22);
    else if (style == QLatin1String("bob"))
        p.drawRoundedRect(QRectF(35, 34, 58, 50), 22, 22);
}

void paintHairFront(QPainter &p, const QString &style, const QColor &hair)
{
    p.setBrush(hair);
    QPainterPath cap;
    if (style == QLatin1String("buzz")) {
        cap.moveTo(41, 52);
        cap.cubicTo(41, 28, 87, 28, 87, 52);
        cap.cubicTo(80, 42, 48, 42, 41, 52);
        p.drawPath(cap);
        return;
    }
    cap.moveTo(38, 58);
    cap.cubicTo(36, 22, 92, 22, 90, 58);
    cap.cubicTo(84, 44, 70, 40, 64, 40);
    cap.cubicTo(56, 44, 46, 46, 38, 58);
    p.drawPath(cap);
    if (style == QLatin1String("bun"))
        p.drawEllipse(QPointF(64, 24), 11, 10);
    if (style == QLatin1String("messy")) {
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(44 + i * 10, 32 + (i % 2) * 4), 7, 6);
    }
}

QImage portrait(const nlohmann::json &look)
{
    const QColor skin = colourOf(look, "skin", "#e6b892");
    const QColor hair = colourOf(look, "hair", "#2b2118");
    const QColor shirt = colourOf(look, "shirt", "#3a3f4a");
    const QString style = QString::fromStdString(look.value("style", "short"));

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    paintHairBack(p, style, hair);

    // Shoulders and neck.
    p.setBrush(shirt);
    p.drawRoundedRect(QRectF(24, 92, 80, 44), 26, 26);
    p.setBrush(skin.darker(108));
    p.drawRect(QRectF(56, 80, 16, 16));
    p.setBrush(shirt.darker(115));
    QPainterPath collar;
    collar.moveTo(52, 94);
    collar.lineTo(64, 106);
    collar.lineTo(76, 94);
    p.drawPath(collar);

    // Head and ears.
    p.setBrush(skin);
    p.drawEllipse(QPointF(42, 62), 5, 7);
    p.drawEllipse(QPointF(86, 62), 5, 7);
    p.drawEllipse(QRectF(42, 34, 44, 52));

    paintHairFront(p, style, hair);

    // Face.
    p.setBrush(QColor(0x2a, 0x22, 0x1d));
    p.drawEllipse(QPointF(55, 62), 3, 3.5);
    p.drawEllipse(QPointF(73, 62), 3, 3.5);
    p.setBrush(skin.darker(125));
    p.drawEllipse(QPointF(64, 69), 2.5, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8a, 0x3b, 0x2e), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(56, 68, 16, 10), 200 * 16, 140 * 16);
    p.setPen(QPen(skin.darker(160), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(51, 55), QPointF(59, 54));
    p.drawLine(QPointF(69, 54), QPointF(77, 55));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vek_demo_avatars office.json avatar-folder\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto office = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!office.is_object() || !office["meta"]["staff"].is_array()) {
        std::fprintf(stderr, "%s has no meta.staff list\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const auto &member : office["meta"]["staff"]) {
        const QString id = QString::fromStdString(member.value("id", ""));
        if (id.isEmpty())
            continue;
        const QString path = out.filePath(id + QStringLiteral(".png"));
        if (!portrait(member.value("look", nlohmann::json::object())).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
