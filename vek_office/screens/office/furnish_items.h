#pragma once

// The department's "Вещи" tab: what already stands in the department (a tile per item; a
// tap hands the item to the office's arrange mode) and a card per rug and decor item to
// add. Adding finds the first free spot (furnish_spots.h), writes the item into the
// department's style, closes the sheet and hands the new item over the same way.

#include "vek_office/screens/office/furnish_sheet.h"
#include "vek_office/screens/office/furnish_spots.h"

#include <QAbstractButton>
#include <QPixmap>
#include <qcorotask.h>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vek {

class FurnishRow;

namespace furnish {

// The label of an item kind: a rug's label ("Ковёр" for an unknown rug), a decor item's,
// else the kind itself.
QString nameOf(const QString &kind);
// The picture of an item kind: a rug's painted preview, else the decor item's picture
// (the cross, in iconColor, for an unknown kind), fitted into a placed tile's box.
QPixmap artOf(const QString &kind, const VekColors &colors);
// The new item a card adds: "rug_" + id with the rug's footprint, or a decor item's.
NewItem rugItem(const QString &rugId);
NewItem decorNewItem(const QString &decorId);

} // namespace furnish

// One placed item: a tinted box with the picture and a move badge, the name under it.
class PlacedTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileWidth = 74;
    static constexpr QSize boxSize{62, 56};

    explicit PlacedTile(QWidget *parent = nullptr);
    // Changes only what differs.
    void set(const QString &name, const QPixmap &picture);
    QString name() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QPixmap m_picture;
};

class FurnishItemsTab final : public FurnishTab {
    Q_OBJECT
public:
    explicit FurnishItemsTab(FurnishSheet &sheet);

    // Brings the placed list and the cards up to the store (in place).
    void refresh() override;

    // Adds one item at the first free spot and hands it over (see the file's comment).
    QCoro::Task<> add(furnish::NewItem item);
    // Selects item n of the department for arranging and closes the sheet.
    void hand(int n);

    FurnishRow *row() const { return m_row; }
    int placedCount() const { return m_placedShown; }
    PlacedTile *tile(int i) const;
    QLabel *emptyBox() const { return m_empty; }

private:
    void placedHeader(int count);

    QVBoxLayout *m_column;
    QWidget *m_placedHeader = nullptr;
    int m_headerCount = -1;
    QScrollArea *m_placed;
    QHBoxLayout *m_tiles;
    QList<PlacedTile *> m_tileList;
    int m_placedShown = 0;
    QWidget *m_hint;
    QLabel *m_empty;
    QWidget *m_divider;
    FurnishRow *m_row;
};

// Makes the sheet's "Вещи" and "Экран" tabs from these widgets (once per process).
void registerFurnishTabs();

} // namespace vek
