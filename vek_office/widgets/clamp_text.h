#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

namespace vek {

// Plain text wrapped to the widget's width and cut after a number of lines with an
// ellipsis; an optional lead-in in a font of its own runs on in the same paragraph
// ("по задаче: …"). It paints itself: a list of hundreds of cards stays cheap to build,
// and text from outside is never read as markup.
class ClampText : public QWidget {
    Q_OBJECT
public:
    enum class Tone { ink, muted };

    explicit ClampText(const QString &text = {}, const QFont &font = QFont(), int maxLines = 0,
                       QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // A lead-in before the text, followed by one space.
    void setLead(const QString &lead, const QFont &font);
    QString lead() const { return m_lead; }
    void setTextFont(const QFont &font);
    // 0: as many lines as the text needs.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    void setTone(Tone tone);
    // A colour of its own instead of a tone of the palette.
    void setColor(std::optional<QColor> color);

    // The lines as drawn at a width: the last one ends with "…" when the text was cut.
    QStringList lines(int width) const;
    // Whether the text is cut at that width.
    bool cut(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid {
        int width = -1;
        QStringList lines;
        QList<qreal> tops;
        int height = 0;
        bool cut = false;
    };
    const Laid &laid(int width) const;
    void forgetLines();
    void changed();

    QString m_text;
    QString m_lead;
    QFont m_font;
    QFont m_leadFont;
    int m_maxLines = 0;
    Tone m_tone = Tone::ink;
    std::optional<QColor> m_color;
    // The lines at the last few widths asked: a layout asks for the height at more than one
    // width on each pass (its natural width and the width it settles on).
    mutable std::array<Laid, 3> m_laid;
    mutable int m_nextLaid = 0;
};

} // namespace vek
