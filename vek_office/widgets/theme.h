#pragma once

// The widget theme: a QPalette and one application style sheet built from a VekColors
// palette (palette.h), and the process-wide VekTheme that installs them and switches
// between light and dark.
//
// How a screen takes its look:
//   - Colours: `const VekColors &c = VekTheme::vek(this);` gives the palette in force for
//     a widget (the nearest VekTheme::scope among it and its parents, else the app's).
//     Read it where it is used: in paintEvent, or in a restyle function (below). Never
//     keep a copy across theme changes.
//   - Type: VekTheme::setTextStyle(label, TextRole::bodySmall) gives a label a role of
//     the text theme (font and colour, kept across theme changes); nunito(size, weight)
//     and display(size) from palette.h give a QFont for anything else. Sizes are logical
//     pixels as everywhere in the app.
//   - Plain Qt controls (labels, buttons, fields, menus, tabs, progress bars, scroll bars,
//     tool tips) already take the style sheet; labels are ink. Another text colour is set
//     with VekTheme::setTextColor(label, c.muted), not with the label's QPalette: under a
//     style sheet Qt does not pass palettes down, and the sheet outranks them. Buttons come filled (ink on surface);
//     setButtonKind gives one of the other two kinds, before the first show.
//   - Reacting to a theme change: widgets that paint themselves only need to read
//     VekTheme::vek in paintEvent (Qt repaints every widget while the theme changes).
//     Widgets that set fonts or colours on children do it in one function and hand it to
//     VekTheme::follow(this, [this] { restyle(); }): it runs before the first show and
//     after every change of palette, for as long as the widget lives.
//   - Labels showing text from outside (agents, the engine, partners) are plain text:
//     setTextFormat(Qt::PlainText), so a "<" in a chat line stays a "<".

#include "vek_office/gui/palette.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QWidget;

namespace vek {

// What a palette gives Qt Widgets.
struct WidgetTheme {
    QPalette palette;
    QString styleSheet;
};

// The complete widget theme for the light or the dark palette.
WidgetTheme vekTheme(bool dark);

// The kinds of button the style sheet draws: filled (the default), outlined, or text alone.
enum class ButtonKind { filled, outlined, text };
// Gives a button its kind, before its first show (the style sheet reads it when polishing).
void setButtonKind(QPushButton *button, ButtonKind kind);

class VekTheme final : public QObject {
    Q_OBJECT
public:
    static constexpr int switchMs = 200;

    // The process-wide theme (light until told otherwise). Needs a QApplication.
    static VekTheme *get();

    // The palette in force for widget; nullptr asks for the application's.
    static const VekColors &vek(const QWidget *widget = nullptr);

    // Gives root and its children a palette of their own (previews, the gallery), whatever
    // the application's theme: VekTheme::vek and the style sheet follow it there.
    static void scope(QWidget *root, bool dark);

    // Gives a label a text colour other than ink, through its own style sheet (which
    // outranks the application's). Call it again from a restyle on theme changes.
    static void setTextColor(QLabel *label, const QColor &color);
    // Gives a label a text role's font and colour and keeps the colour across theme changes.
    static void setTextStyle(QLabel *label, TextRole role);
    // A style sheet's font declaration (family, size, weight) for a widget whose font the
    // application's style sheet would otherwise set: a style sheet outranks setFont.
    static QString fontRule(qreal px, int weight);

    // Runs restyle before widget's first show and after every change of palette; it stops
    // with the widget.
    static void follow(QWidget *widget, std::function<void()> restyle);

    bool dark() const { return m_shownDark; }

    // Installs a theme at once, without animation.
    void apply(bool dark);
    // Changes to a theme over 200 ms: Qt's palette blends over the whole time; VekColors
    // and the style sheet switch at the middle (they hold no blended values).
    void animateTo(bool dark);
    // A point t (0..1) of the change from the current theme to `to`; the animation drives
    // it and tests call it directly.
    void step(bool to, qreal t);

Q_SIGNALS:
    // The palette that VekTheme::vek gives has changed (or a scope was set).
    void changed();

private:
    explicit VekTheme(QObject *parent);
    void show(bool dark);

    bool m_shownDark = false;  // what vek() gives now
    bool m_fromDark = false;   // where it came from
    QPointer<QVariantAnimation> m_animation;
};

} // namespace vek
