#pragma once

// The furnishing sheet's cards: one card widget for every choice of every tab, and the
// horizontally scrolling row that holds a tab's cards.
//
// A row is filled with a list of card descriptions (FurnishCardSpec) on every refresh;
// it keeps its card widgets and only changes what differs (label, picture, selected,
// locked, count, pending), so focus and the scroll position survive a refresh. A vertical
// wheel scrolls the row sideways; Tab enters the row, the arrow keys move between cards
// and Enter or Space picks one.

#include "vek_office/gui/icons.h"
#include "vek_office/office/furniture.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace vek {

class Spinner;
struct VekColors;

// Card pictures. Each is made once for its kind and the screen's pixel ratio and kept
// (until the scene images load again), so every card of the same choice shares it.

// A catalogue picture by image key: none gives the cross of a "nothing" choice, "bookcase"
// the shelf, "reception" a people icon; the basic, wood and gamer desks face the other
// way; the floor form is a 70-pixel square with corners of 10, covered by the picture.
// A picture the scene has not loaded is null (the card shows its label alone).
QPixmap furnishPicture(const std::optional<QString> &key, bool floorForm, const QColor &iconColor);
// A catalogue entry's picture as furnishPicture gives it; a desk, chair or decoration whose
// picture does not ship (or has not loaded) is drawn with the scene's vector shapes instead,
// as the office itself draws it, so no card is left without a picture.
QPixmap catalogueItemPicture(const Furn::FurnItem &item, bool floorForm, const VekColors &colors);
// A stroke icon of side pixels in colour.
QPixmap iconPicture(IconData icon, const QColor &color, int side = 40);
// The painted preview of a rug id ("boss", "round", "stripe", "shag", else "persian").
QPixmap rugPicture(const QString &rugId);
// A wall picture of the art catalogue, fitted inside the card.
QPixmap artPicture(const QString &artId);

// One card as a tab describes it.
struct FurnishCardSpec {
    QString id;        // the choice's id; empty for a "nothing" choice
    QString label;
    QPixmap picture;   // null: the label on an empty tile
    bool selected = false;
    bool locked = false;
    int tier = 1;      // the level that unlocks it ("ур. N" on a locked card)
    bool addMode = false;
    int count = 0;     // "стоит ×N" when above 0
    bool pending = false; // the choice is on its way to the engine
    std::function<void()> action; // what a tap does (a locked card's tap included)
};

class FurnishCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int cardWidth = 104;
    static constexpr int cardHeight = 138;
    // The area the picture is fitted into.
    static constexpr QSize pictureSize{88, 76};

    explicit FurnishCard(QWidget *parent = nullptr);

    // Changes only what differs; a card that did not change is not repainted.
    void set(const FurnishCardSpec &spec);
    const FurnishCardSpec &spec() const { return m_spec; }
    bool isSelected() const { return m_spec.selected; }
    bool isLocked() const { return m_spec.locked; }
    bool isPending() const { return m_spec.pending; }
    // How many times the card painted (tests: a refresh that changes nothing paints nothing).
    int paints() const { return m_paints; }

    QSize sizeHint() const override { return {cardWidth, cardHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    FurnishCardSpec m_spec;
    Spinner *m_spinner;
    int m_paints = 0;
};

class FurnishRow final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 150;

    explicit FurnishRow(QWidget *parent = nullptr);

    // Shows these cards, in order, reusing the card widgets it has.
    void setCards(const QList<FurnishCardSpec> &cards);
    int count() const { return m_shown; }
    FurnishCard *card(int i) const;
    // The card with that id, or nullptr.
    FurnishCard *cardOf(const QString &id) const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_strip;
    QHBoxLayout *m_layout;
    QList<FurnishCard *> m_cards;
    int m_shown = 0;
};

} // namespace vek
