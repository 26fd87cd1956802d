#pragma once

// The card of the focused department over the scene: its tile, title and subtitle, the
// furnishing button, the "Ещё" menu, the hide button, a sideways swipe to the next or
// previous department, and a strip of its staff.

#include "vek_office/core/store/store.h"

#include <QPointer>
#include <QWidget>

#include <functional>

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

    struct Actions {
        std::function<void()> previous;
        std::function<void()> next;
        std::function<void()> hide;
        std::function<void(const QString &value)> more; // "furnish", "arrange", "remove"
        std::function<void(const QString &staffId)> openStaff;
    };

    DeptCard(VekStore &store, Actions actions, QWidget *parent = nullptr);

    // Shows the department (updates in place).
    void setDept(const QString &deptId);
    const QString &deptId() const { return m_deptId; }

    QString titleText() const;
    QString subtitleText() const;
    QString tileText() const { return m_tileText; }
    // The staff tiles: (staff id, faded).
    QList<std::pair<QString, bool>> tiles() const;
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

} // namespace vek
