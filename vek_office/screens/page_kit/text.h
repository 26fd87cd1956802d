#pragma once

// The screens' text parts, shared by every area:
//   - Tone and toneColor: the colours a text or mark takes from the palette in force;
//   - textLabel: a word-wrapped plain-text label in a font (or the app's face at a size and
//     weight) and a tone kept across theme changes; setTone changes the tone;
//   - titleLabel: a title in the display face;
//   - sectionHeader: the small bold muted header over a section;
//   - WrapLabel: the wrapped label textLabel makes, which remembers its height at the last
//     few widths;
//   - ElidedLabel: a one-line label whose text is cut with "…" to its width.
// Everything a person, an agent or the engine wrote is shown as plain text.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <array>

namespace vek {

struct VekColors;

// The colour a text takes from the palette: ink, muted, the red of errors, the green of
// what is done, the amber of what waits for the owner, the accent.
enum class Tone { ink, muted, red, green, amber, accent };
QColor toneColor(const VekColors &colors, Tone tone);

// A word-wrapped plain-text label in a font and a tone (kept across themes), optionally
// selectable.
QLabel *textLabel(const QString &text, const QFont &font, Tone tone = Tone::ink, bool selectable = false);
// The same in the app's face at a size and weight.
QLabel *textLabel(const QString &text, qreal size, int weight = 600, Tone tone = Tone::ink, QWidget *parent = nullptr);
// Sets a label's colour by a tone, now and after every theme change.
void setTone(QLabel *label, Tone tone);
// A title in the display face.
QLabel *titleLabel(const QString &text, qreal size, QWidget *parent = nullptr);
// A small bold muted header over a section.
QLabel *sectionHeader(const QString &text);

// A wrapped label that remembers its height at the last few widths: nested layouts ask a
// label for its height many times in one pass, and each answer lays the whole text out.
class WrapLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override;

private:
    struct Known {
        int width = -1;
        QString text;
        QFont font;
        int height = 0;
    };
    mutable std::array<Known, 3> m_known;
    mutable int m_next = 0;
};

// A one-line label whose text is cut with "…" to its width.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    // As wide as the whole text; it may shrink to nothing.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString m_full;
};

} // namespace vek
