#pragma once

// The office tab's list mode: the departments (or only the focused one), each with its
// header and a card of its staff rows; a row opens the member's agent sheet. The list is
// built once per set of departments and members; a store change updates the rows in place.
// Rows have one height; a row's pictures are made once it comes near the visible part.
// A long list makes its first rows at once and the rest a batch per turn of the event loop,
// so thousands of members never hold the window for long.

#include "vek_office/core/store/store.h"

#include <QHash>
#include <QScrollArea>

#include <functional>


class QBoxLayout;

namespace vek {

class ProductIcon;
class StaffAvatar;
class StaffRow;

class StaffList final : public QScrollArea {
    Q_OBJECT
public:
    // Rows made by the build itself (more than two screens), and by each later batch.
    static constexpr int firstRows = 60;
    static constexpr int rowsPerBatch = 200;

    StaffList(VekStore &store, std::function<void(const QString &staffId)> onOpen, QWidget *parent = nullptr);

    // The focus, the top inset and the bottom reserve; rebuilds only when what is listed
    // changes, else updates the rows. A hidden list does either once it shows.
    void set(const std::optional<QString> &focus, int topInset, int bottomReserve);
    void refresh();

    // The status line of a member, and whether it is muted.
    static QString _line(VekStore &store, const Staff &staff);
    static bool lineMuted(VekStore &store, const Staff &staff);

    // Listed departments' ids and staff rows, in order.
    QStringList deptIds() const { return m_deptIds; }
    QStringList rowIds() const;
    StaffRow *row(const QString &staffId) const { return m_rows.value(staffId); }
    // How many times the list was built (tests: a status change does not rebuild).
    int builds() const { return m_builds; }
    // Whether rows are still to be made (a batch is on its way).
    bool filling() const { return m_made < m_listed.size(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void build();
    // Makes up to count more rows, in list order, and gives the columns they went into;
    // asks for the next batch while any remain.
    QList<QBoxLayout *> makeRows(int count);
    // Gives the rows within a screen of the visible part their pictures, now or once
    // the rows are laid out.
    void dressVisible();
    void dressSoon();

    VekStore &m_store;
    std::function<void(const QString &)> m_onOpen;
    std::optional<QString> m_focus;
    int m_top = 0;
    int m_bottom = 0;
    QString m_key;
    QStringList m_deptIds;
    QHash<QString, StaffRow *> m_rows;
    int m_builds = 0;
    // The rows of this build in list order: the member and the department card's column
    // it goes into (the first of a department has no divider above it).
    struct Listed {
        QString staffId;
        QBoxLayout *column = nullptr;
        bool first = false;
    };
    QList<Listed> m_listed;
    qsizetype m_made = 0;
    bool m_stale = false; // changed while hidden
};

// One member's row: avatar, product tile, name over the status line, chevron. The texts,
// the chevron and the divider above the row are painted by the row itself.
class StaffRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int dividerIndent = 108;
    static constexpr int rowHeight = 64;

    StaffRow(VekStore &store, const Staff &staff, bool divider, std::function<void()> onTap, QWidget *parent = nullptr);
    // Reads the status line, the fading and the pictures again; true when anything changed.
    bool refresh();
    // Makes the avatar and the product tile (once).
    void dress();
    bool dressed() const { return m_avatar != nullptr; }
    QString lineText() const { return m_line; }
    QColor lineColour() const { return m_lineColour; }
    bool faded() const { return m_faded; }
    int updates() const { return m_updates; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    VekStore &m_store;
    QString m_id;
    bool m_divider;
    std::function<void()> m_onTap;
    StaffAvatar *m_avatar = nullptr;
    ProductIcon *m_product = nullptr;
    QString m_name;
    QString m_line;
    QColor m_lineColour;
    QString m_lineKey;
    bool m_faded = false;
    int m_updates = 0;
};

} // namespace vek
