#pragma once

// The small pieces the human-request screens share: the status colour, the status pill,
// the round badge, a tinted card, the title bar of a pushed page and plain text labels.
// Everything a person, an agent or the engine wrote is shown as plain text.

#include "vek_office/core/records/human_texts.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vek {

// The colour of a request's status in a palette.
QColor humanColor(const VekColors &palette, const QString &status);

// The status as a pill: its label (the raw word when it has none) on the status colour
// at 20 % opacity.
class HumanPill final : public QWidget {
    Q_OBJECT
public:
    explicit HumanPill(const QString &status = QString(), QWidget *parent = nullptr);
    void setStatus(const QString &status);
    QString status() const { return m_status; }
    QString text() const { return humanLabel(m_status); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
};

// A round badge of 40 filled with the status colour at 16 % opacity, the people icon in
// the middle in the ink colour.
class HumanBadge final : public QWidget {
    Q_OBJECT
public:
    explicit HumanBadge(QWidget *parent = nullptr);
    void setStatus(const QString &status);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
};

// A rounded card filled with a colour of the palette at an opacity, around a column.
class TintCard final : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<QColor(const VekColors &)>;
    TintCard(Pick color, qreal opacity, QWidget *parent = nullptr);
    void setColor(Pick color, qreal opacity);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pick m_color;
    qreal m_opacity;
    QVBoxLayout *m_column;
};

// The frame of a pushed page: a title bar (back button, title cut with an ellipsis, room
// for actions at the right) over one scrolling column.
struct PageFrame {
    QLabel *title = nullptr;
    QHBoxLayout *actions = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr; // inside the scroll area
    QWidget *body = nullptr;       // the scroll area's widget
};
// Builds the frame into page (which gets the layout); back pops the page's navigator.
PageFrame buildPageFrame(QWidget *page, const QString &title);

// A plain-text label: wrapped, in a font, muted or ink, optionally selectable.
enum class TextTone { ink, muted, error, accent, done };
QLabel *textLabel(const QString &text, const QFont &font, TextTone tone = TextTone::ink, bool selectable = false);
// Sets a label's colour by a tone, now and after every theme change.
void setTone(QLabel *label, TextTone tone);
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
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString m_full;
};

// A button of the human screens: kind "" (filled), "outlined" or "text", with an icon in
// the button's text colour.
QPushButton *humanButton(const QString &text, std::optional<IconData> icon = std::nullopt, const char *kind = "");
// An icon-only button (40 x 40, icon 20) with a tooltip; the icon's colour is picked from
// the palette in force.
class IconButton final : public QAbstractButton {
    Q_OBJECT
public:
    using Pick = std::function<QColor(const VekColors &)>;
    IconButton(IconData icon, const QString &tooltip, Pick color, QWidget *parent = nullptr);
    void setColor(Pick color);
    void setToolTipText(const QString &tooltip);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconData m_icon;
    Pick m_color;
};

} // namespace vek
