#pragma once

// The card of the focused department over the scene: its tile, title and subtitle, the
// furnishing button, the "Ещё" menu, the hide button, a sideways swipe to the next or
// previous department, and a strip of its staff.

#include "vek_office/core/store/store.h"
#include "vek_office/screens/office/office_parts.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;

namespace vek {

class CardBtn;

// The subtitle's parts: "<n> чел. · ур. <level>" or "общая комната · ур. <level>", the
// number working and the number waiting (0: that part is left out).
struct DeptSubtitle {
    QString head;
    int working = 0;
    int waiting = 0;
    QString text() const;
};
DeptSubtitle deptSubtitle(const VekStore &store, const QString &deptId);

// The "Ещё" entries of a department (label, value), in order.
QList<std::pair<QString, QString>> deptMoreEntries(const VekStore &store, const QString &deptId);

// The department a swipe of this speed (px/s, negative to the left) moves to: +1 next,
// -1 previous, 0 none.
int swipeStep(qreal velocity);

// The department name up to its first " · ".
QString shortDeptName(const QString &name);

class DeptCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal swipeSpeed = 200;
    // The strip shows the first members; a tile after them tells how many more there are
    // and opens the list, where every member is.
    static constexpr int stripTiles = 40;

    struct Actions {
        std::function<void()> previous;
        std::function<void()> next;
        std::function<void()> hide;
        std::function<void(const QString &value)> more; // "furnish", "arrange", "remove"
        std::function<void(const QString &staffId)> openStaff;
        std::function<void()> openList; // the list mode, this department's staff in it
    };

    DeptCard(VekStore &store, Actions actions, QWidget *parent = nullptr);

    // Shows the department (updates in place).
    void setDept(const QString &deptId);
    const QString &deptId() const { return m_deptId; }

    QString titleText() const;
    QString subtitleText() const;
    QString tileText() const { return m_tileText; }
    // The staff tiles: (staff id, faded); and the number the tile after them tells of (0:
    // no such tile).
    QList<std::pair<QString, bool>> tiles() const;
    int moreTileCount() const;
    QWidget *moreTile() const;
    CardBtn *furnishButton() const { return m_furnish; }
    CardBtn *moreButton() const { return m_more; }
    CardBtn *hideButton() const { return m_hide; }
    QList<std::pair<QString, QString>> moreEntries() const;
    // A horizontal drag of dx px over ms milliseconds across the header.
    void swipe(qreal dx, qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillStrip();

    VekStore &m_store;
    Actions m_actions;
    QString m_deptId;
    QString m_tileText;
    QColor m_tileColour;
    QWidget *m_header;
    QWidget *m_tile;
    QLabel *m_title;
    QLabel *m_subtitle;
    CardBtn *m_furnish;
    CardBtn *m_more;
    CardBtn *m_hide;
    QScrollArea *m_strip;
    QHBoxLayout *m_stripRow;
    QString m_stripKey;
    QPointF m_pressAt;
    qint64 m_pressMs = 0;
    bool m_pressed = false;
};

// The card's place in the bottom overlay. A card comes in, or changes department, with a
// fade and a slide up from a quarter of its height over enterMs while the card it replaces
// fades out and slides down the same way; the space the card takes grows or shrinks over
// sizeMs (ease-out cubic), anchored at the bottom.
class CardSlot final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 enterMs = 200;
    static constexpr qint64 sizeMs = 240;

    explicit CardSlot(DeptCard *card, QWidget *parent = nullptr);

    // Shows the card of the department key, or no card for an empty key; animated while
    // the slot is on screen.
    void setKey(const QString &key);
    const QString &key() const { return m_key; }
    DeptCard *card() const { return m_card; }

    // The stages, for tests: the card's opacity (0 to 1) and how far it sits below its
    // place, the height the slot takes, and whether a replaced card is still fading out.
    qreal cardOpacity() const { return m_enter.value(); }
    qreal cardDrop() const;
    int slotHeight() const;
    bool leaving() const { return !m_leaving.isNull() && m_enter.running(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The height the slot takes changed.
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int cardHeight() const;
    void frame();
    void placeCard();

    DeptCard *m_card;
    QString m_key;
    QPixmap m_leaving;
    ClockTween m_enter;
    ClockTween m_size;
    QGraphicsOpacityEffect *m_fade = nullptr;
};

} // namespace vek
