#pragma once

// Small pieces shared by the first-run screens (connect start, pairing, onboarding,
// sign-in): a centred scrolling column, text labels in the palette's roles, buttons with
// an icon or a progress ring, and the text of a caught failure.

#include "vek_office/gui/icons.h"
#include "vek_office/widgets/app_icon.h"

#include <QPushButton>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vek {

class Spinner;
struct VekColors;

// The colour a setup label takes from the palette.
enum class Tone { ink, muted, red, green, amber };

QColor toneColor(const VekColors &colors, Tone tone);

// A word-wrapped plain-text label of size and weight in a tone (kept across themes).
QLabel *setupLabel(const QString &text, qreal size, int weight = 600, Tone tone = Tone::ink, QWidget *parent = nullptr);
// Changes a setup label's tone.
void setTone(QLabel *label, Tone tone);
// A title in the display face.
QLabel *setupTitle(const QString &text, qreal size, QWidget *parent = nullptr);

// A button of a kind ("" filled, "outlined", "text") with an optional stroke icon, a
// fixed height (0: the theme's), that can show a progress ring in place of its icon or its
// label while busy.
class SetupButton final : public QPushButton {
    Q_OBJECT
public:
    enum class Busy { label, icon }; // what the ring stands in for

    SetupButton(const QString &text, std::optional<IconData> icon = std::nullopt, const char *kind = "", int height = 0,
                Busy busyShows = Busy::label, QWidget *parent = nullptr);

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

private:
    void restyle();
    void place();

    QString m_label;
    std::optional<IconData> m_icon;
    QString m_kind;
    Busy m_busyShows;
    Spinner *m_ring;
    bool m_busy = false;
    bool m_allowed = true;
};

// A scroll area holding one column at most maxWidth wide, centred, with margins; the
// caller fills the returned layout.
struct SetupColumn {
    QScrollArea *scroll;
    QVBoxLayout *column;
};
SetupColumn setupColumn(int maxWidth, QWidget *parent = nullptr);

// Fills a page with the palette's background (pages of the stack are opaque).
void paintPageBackground(QWidget *page);

// The text of a caught failure as the setup screens show it: the engine's message for an
// engine refusal, else the failure's own text.
QString shownText(const std::exception_ptr &failure);

// Opens an address in the system browser; only http and https addresses are opened.
bool openAddress(const QString &address);

} // namespace vek
