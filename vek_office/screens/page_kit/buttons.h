#pragma once

// The screens' buttons, shared by every area:
//   - cardButton: a button of a kind (filled, outlined, text) with an optional icon
//     in the button's text colour; setElidedText keeps its text on one line cut with "…";
//   - fillButton: paints a button in colours of the palette, across theme changes;
//   - tonalButton: a button filled with the accent at a low opacity;
//   - IconButton: a round icon-only button with a tooltip;
//   - SizedButton: a button that keeps a size of its own under the theme's button minimum;
//   - BusyButton: a button that shows a progress ring in place of its icon or label
//     while busy;
//   - ChoiceChip: the rounded selectable chip of filter rows and tab strips.

#include "vek_office/gui/icons.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

namespace vek {

class Spinner;
struct VekColors;

// A button of a kind (filled, outlined or text), with an optional icon drawn in the button's
// text colour.
QPushButton *cardButton(const QString &text, std::optional<IconData> icon = std::nullopt,
                        ButtonKind kind = ButtonKind::filled, QWidget *parent = nullptr);
// Keeps a button's text on one line cut with "…" to the button's width; setText on the
// button is replaced by setElidedText.
void setElidedText(QPushButton *button, const QString &text);
// Paints a button filled with a colour of the palette (accent or a status colour), text in
// another, across theme changes.
void fillButton(QPushButton *button, std::function<QColor(const VekColors &)> fill,
                std::function<QColor(const VekColors &)> ink, std::optional<IconData> icon = std::nullopt);

// A button filled with the accent at a low opacity ("tonal"), its text in ink.
QPushButton *tonalButton(const QString &text);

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

// A button that lays a size of its own again after each polish and style or font change:
// the theme's button minimum, laid on every button by each polish, would otherwise win over
// it. A change of scope polishes without an event: follow the theme and keep it there too.
class SizedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override;
    virtual void keepSize() = 0;
};

// A button of a kind (filled, outlined, text) with an optional stroke icon, a
// fixed height (0: the theme's), that can show a progress ring in place of its icon or its
// label while busy.
class BusyButton final : public SizedButton {
    Q_OBJECT
public:
    enum class Busy { label, icon }; // what the ring stands in for

    BusyButton(const QString &text, std::optional<IconData> icon = std::nullopt, ButtonKind kind = ButtonKind::filled,
               int height = 0, Busy busyShows = Busy::label, QWidget *parent = nullptr);

    void setLabel(const QString &text);
    void setIconData(std::optional<IconData> icon);
    QString label() const { return m_label; }
    // Disables the button and shows the ring; false shows the label or icon again.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // The enabled state to return to when not busy.
    void setAllowed(bool allowed);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keepSize() override;

private:
    void restyle();
    void place();

    QString m_label;
    std::optional<IconData> m_icon;
    ButtonKind m_kind;
    Busy m_busyShows;
    int m_height;
    Spinner *m_ring;
    bool m_busy = false;
    bool m_allowed = true;
};

// A rounded chip: a label, selected or not; no check mark. Width follows the label up to
// maxWidth (cut with an ellipsis).
class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString &text, QWidget *parent = nullptr, int maxWidth = 0);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxWidth;
};

} // namespace vek
