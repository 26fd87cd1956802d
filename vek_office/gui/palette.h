#pragma once

// The app's two fixed palettes, its two type faces and the colour helpers. Everything
// here is plain Qt Gui so that the painted office scene and the widgets read the same
// colours; the widget theme built from a palette lives in theme.h.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

namespace vek {

struct VekColors {
    QColor bg;       // page background, app bar, bottom sheets
    QColor surface;  // cards, bars, input fill, menus; text on filled buttons
    QColor surface2; // a deeper surface tone: chat bubbles, header rows, code
    QColor ink;      // main text and icons; filled buttons; the toast
    QColor muted;    // secondary text, hints, unselected navigation
    QColor line;     // dividers, outlines, borders
    QColor accent;   // badges, indicators, progress
    QColor onAccent; // text on the accent
    QColor blue;     // status working
    QColor amber;    // status needs
    QColor red;      // status error
    QColor green;    // status done
    QColor grey;     // status queued
    bool dark = false;

    static const VekColors &light();
    static const VekColors &night();
    static const VekColors &of(bool dark) { return dark ? night() : light(); }

    // The colour of an agent or task status; the match is exact ("Done" is not "done"),
    // anything unknown (such as "idle") is muted.
    QColor status(QStringView status) const;

    friend bool operator==(const VekColors &, const VekColors &) = default;
};

// A colour from "#rgb" or "#rrggbb" (any "#" removed, only the low 24 bits count, always
// opaque, unreadable text gives #888888). It shares vek::hexRgb with the records.
QColor hex(QStringView text);

// Red, green and blue times factor (below 1 darkens, above lightens, each channel
// stopping at 0 and 255); alpha stays.
QColor shade(const QColor &color, qreal factor);

// The colour a fraction t of the way from a to b, every channel (alpha too) linear.
QColor lerp(const QColor &a, const QColor &b, qreal t);

// color with its opacity set to opacity (0..1).
QColor withAlpha(QColor color, qreal opacity);

// Sizes in this app are logical pixels. Qt fonts take points, so a font of px logical
// pixels is px * 0.75 points at Qt's 96-dpi logical resolution; fontPx reads it back.
qreal fontPx(const QFont &font);

// The weight step of a requested weight: clamp(w / 100, 1, 9) hundreds, so 650 is 600
// and 1000 is 900. The static face of that weight stands in for the variable axis.
QFont::Weight weightStep(int w);

// Body text: Nunito at size px in the weight step of w, with letter spacing in px.
// Colour and line height belong to the caller (palette, style sheet or painter).
QFont nunito(qreal size, int w = 600, qreal spacing = 0);

// Display titles: Oswald bold at 1.16 times size with 0.2 px letter spacing.
QFont display(qreal size);

// The app's text roles and their styles.
enum class TextRole {
    displaySmall,  // display, ink, 24, line height 1.15
    headlineSmall, // display, ink, 18, line height 1.2
    titleLarge,    // Nunito 20 / 800, ink
    titleMedium,   // Nunito 17 / 800, ink
    titleSmall,    // Nunito 15 / 800, ink
    bodyLarge,     // Nunito 17 / 600, ink, line height 1.4
    bodyMedium,    // Nunito 15.5 / 600, ink, line height 1.4
    bodySmall,     // Nunito 13.5 / 600, muted, line height 1.35
    labelLarge,    // Nunito 15.5 / 800, ink
    labelMedium,   // Nunito 13.5 / 700, ink
    labelSmall,    // Nunito 12 / 700, muted
};

struct TextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 0; // a multiple of the font size; 0 leaves the face's own
};

TextStyle textStyle(TextRole role, const VekColors &colors);

// Registers the bundled faces once; nunito and display call it, so callers only need it
// when they name the families themselves. Needs a QGuiApplication.
void loadFonts();

} // namespace vek
