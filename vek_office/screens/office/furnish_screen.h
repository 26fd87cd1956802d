#pragma once

// The seat's "Экран" tab: what the staff member's monitor shows in the office. The cards
// are the upload of a picture of the owner's own, the member's own icon ("Своя"), its
// letter ("Буква") and every icon the engine offers; the choice is the furniture key
// "screen".
//
// The upload: one picture from the picker (at most 2000 pixels wide, quality 95), cut to
// a 256-pixel square on the crop page, sent to the engine, which names it; the name joins
// the store's icon list, its picture is loaded and the seat shows it. While it runs the
// upload card reads "Загружаю…" and ignores taps. A sheet closed meanwhile lets the
// upload finish (the list change and the furniture write still happen) and shows nothing.

#include "vek_office/screens/office/furnish_sheet.h"

#include <QPixmap>
#include <QSet>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

class FurnishRow;
class VekStore;
struct Staff;

namespace furnish {

inline const QString uploadErrorPrefix = QStringLiteral("Не получилось загрузить картинку: ");
inline const QString uploadingLabel = QStringLiteral("Загружаю…");
inline constexpr int screenPictureWidth = 2000;
inline constexpr int screenPictureQuality = 95;
inline constexpr int screenIconSize = 256;
// The id of the upload card in the row (no icon name starts with a colon).
inline const QString letterScreen = QStringLiteral("letter");
inline const QString uploadCardId = QStringLiteral(":upload");

// A member's letter: its badge, else the first character of its name; none without either.
std::optional<QString> letterOf(const Staff &member);
// The icon names the tab offers for the member, in the engine's order, without its own icon.
QStringList screenChoices(const VekStore &store, const Staff *member);
// The preview of a screen (64 x 64): the icon's picture when the store holds it, else a
// letter tile ("kavo": its own capital on near-black; else the letter, or "?", on slate).
// Previews are made once and shared. (The tab asks the store to load the icons it shows.)
QPixmap screenArt(const VekStore &store, const std::optional<QString> &icon, const std::optional<QString> &letter);

} // namespace furnish

class FurnishScreenTab final : public FurnishTab {
    Q_OBJECT
public:
    explicit FurnishScreenTab(FurnishSheet &sheet);

    // Brings the cards up to the store (in place).
    void refresh() override;
    FurnishRow *row() const { return m_row; }

    // Picks, crops, uploads and selects a picture (nothing while an upload runs).
    QCoro::Task<> uploadScreen();

private:
    FurnishRow *m_row;
    QSet<QString> m_asked; // icons this sheet asked the store for
};

} // namespace vek
