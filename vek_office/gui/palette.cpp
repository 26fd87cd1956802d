#include "vek_office/gui/palette.h"

#include "vek_office/core/base/rgb.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

// The font resources live in this static library; their initialiser must be called by
// name from the global namespace or the linker drops them.
static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace vek {

namespace {

VekColors makePalette(bool dark)
{
    VekColors c;
    if (!dark) {
        c.bg = hex(u"#F6F0E6");
        c.surface = hex(u"#FFFCF6");
        c.surface2 = hex(u"#EFE7DA");
        c.ink = hex(u"#1D1B18");
        c.muted = hex(u"#6A635A");
        c.line = hex(u"#E2D8C8");
        c.accent = hex(u"#FF6A2B");
        c.blue = hex(u"#2F6BEB");
        c.amber = hex(u"#B87A06");
        c.red = hex(u"#D03A3A");
        c.green = hex(u"#1F8F52");
        c.grey = hex(u"#7A8494");
    } else {
        c.bg = hex(u"#141311");
        c.surface = hex(u"#1F1D1A");
        c.surface2 = hex(u"#2A2723");
        c.ink = hex(u"#F4EEE4");
        c.muted = hex(u"#A89F91");
        c.line = hex(u"#38342D");
        c.accent = hex(u"#FF7A40");
        c.blue = hex(u"#6C9BFF");
        c.amber = hex(u"#F2B33A");
        c.red = hex(u"#FF6B6B");
        c.green = hex(u"#4CCB85");
        c.grey = hex(u"#9AA3B2");
    }
    c.onAccent = hex(u"#1D1B18");
    c.dark = dark;
    return c;
}

constexpr qreal pointsPerPx = 0.75;

QFont sized(const QString &family, qreal px)
{
    QFont font(family);
    font.setPointSizeF(px * pointsPerPx);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

const VekColors &VekColors::light()
{
    static const VekColors palette = makePalette(false);
    return palette;
}

const VekColors &VekColors::night()
{
    static const VekColors palette = makePalette(true);
    return palette;
}

QColor VekColors::status(QStringView status) const
{
    if (status == u"working")
        return blue;
    if (status == u"queued")
        return grey;
    if (status == u"needs")
        return amber;
    if (status == u"error")
        return red;
    if (status == u"done")
        return green;
    return muted;
}

QColor hex(QStringView text)
{
    return QColor::fromRgba(hexRgb(text));
}

QColor shade(const QColor &color, qreal factor)
{
    const auto channel = [factor](int value) { return qRound(std::clamp(value * factor, 0.0, 255.0)); };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()), color.alpha());
}

QColor lerp(const QColor &a, const QColor &b, qreal t)
{
    const auto mix = [t](int x, int y) { return std::clamp(qRound(x + (y - x) * t), 0, 255); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

qreal fontPx(const QFont &font)
{
    return font.pointSizeF() / pointsPerPx;
}

QFont::Weight weightStep(int w)
{
    return QFont::Weight(std::clamp(w / 100, 1, 9) * 100);
}

QFont nunito(qreal size, int w, qreal spacing)
{
    loadFonts();
    QFont font = sized(QStringLiteral("Nunito"), size);
    font.setWeight(weightStep(w));
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QFont display(qreal size)
{
    loadFonts();
    QFont font = sized(QStringLiteral("Oswald"), size * 1.16);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

TextStyle textStyle(TextRole role, const VekColors &c)
{
    switch (role) {
    case TextRole::displaySmall:
        return {display(24), c.ink, 1.15};
    case TextRole::headlineSmall:
        return {display(18), c.ink, 1.2};
    case TextRole::titleLarge:
        return {nunito(20, 800), c.ink};
    case TextRole::titleMedium:
        return {nunito(17, 800), c.ink};
    case TextRole::titleSmall:
        return {nunito(15, 800), c.ink};
    case TextRole::bodyLarge:
        return {nunito(17, 600), c.ink, 1.4};
    case TextRole::bodyMedium:
        return {nunito(15.5, 600), c.ink, 1.4};
    case TextRole::bodySmall:
        return {nunito(13.5, 600), c.muted, 1.35};
    case TextRole::labelLarge:
        return {nunito(15.5, 800), c.ink};
    case TextRole::labelMedium:
        return {nunito(13.5, 700), c.ink};
    case TextRole::labelSmall:
        return {nunito(12, 700), c.muted};
    }
    return {nunito(15.5, 600), c.ink, 1.4};
}

void loadFonts()
{
    static const bool loaded = [] {
        initFontResources();
        static const char *const files[] = {
            "Nunito_400Regular",  "Nunito_500Medium",   "Nunito_600SemiBold",
            "Nunito_600SemiBold_Italic", "Nunito_700Bold", "Nunito_800ExtraBold",
            "Nunito_800ExtraBold_Italic", "Nunito_900Black", "Oswald_700Bold",
        };
        bool all = true;
        for (const char *file : files) {
            const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(file));
            if (QFontDatabase::addApplicationFont(path) < 0) {
                qWarning("font %s did not load", file);
                all = false;
            }
        }
        return all;
    }();
    Q_UNUSED(loaded);
}

} // namespace vek
