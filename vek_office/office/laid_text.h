#pragma once

// A text laid out once and drawn many times: lines of static text in one font and colour.
// The scene's text cache (OfficePainter::_tp) hands these out.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <optional>

class QPainter;

namespace vek {

class LaidText {
public:
    // Lays text out left to right in at most lines lines of maxW pixels (no bound when
    // maxW is not positive); overflow ends in "…". lineHeight is a multiple of the font's
    // size, 0 for the face's own.
    LaidText(const QString &text, const QFont &font, const QColor &color, int lines, double maxW,
             double lineHeight = 0);

    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }
    QColor color() const { return m_color; }
    int lineCount() const { return int(m_lines.size()); }
    QSizeF size() const { return m_size; }
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }

    // Draws the text with its top-left corner at topLeft in the given colour.
    void draw(QPainter &painter, QPointF topLeft, const QColor &color) const;
    // The glyphs' outlines with the top-left corner at (0, 0), made at the first call.
    // Filling them blends like any other shape (glyph rendering applies its own gamma).
    const QPainterPath &outline() const;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    QList<QStaticText> m_lines;
    double m_pitch = 0;
    QSizeF m_size;
    mutable std::optional<QPainterPath> m_outline;
};

} // namespace vek
