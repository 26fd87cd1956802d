#pragma once

// The furnishing sheet: the one editor of the office's look, a bottom sheet over the
// office tab (the office stays visible and usable above it) in one of three scopes: the
// whole office (walls, windows, pictures, surroundings, floor, how furniture is drawn), a
// department (items, floor, desks, chairs) or one seat (desk, chair, screen, rug, what
// stands left and right of the desk).
//
// The sheet is built once and follows the store in place. Its frame (title, scope chips,
// the floor-plan button or the level bar, tab chips, the error line, floor groups) is
// here; each tab is a FurnishTab: the catalogue tabs come from furnish_catalogue.h, the
// department's items and the seat's screen from makers registered with setFurnishTabMaker.
//
// A tapped card is selected at once (the store shows the change) with a small spinner
// while its map is on its way; a refusal brings the confirmed choice back and shows the
// error line for 5 s. The sheet talks to the office view only through store fields:
// furnishingDept, artMode, closeFurnish, furnishHidden and the sheet inset.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/store/furnish_saving.h"
#include "vek_office/screens/office/furnish_card.h"
#include "vek_office/screens/store_view.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;

namespace vek {

class Alarm;
class BottomSheet;
struct DeptLevel;
class FurnishChips;
class LevelBar;
struct Staff;
class VekStore;

// What a sheet edits: the office style, a department's style or a seat's furniture, the
// same three maps the store saves (kind and id; FurnishScope::dept(id) and so on).
using FurnishScope = FurnishMap;

// The tabs of a scope's kind, in order.
const QStringList &furnishTabs(FurnishScope::Kind kind);

// What the level bar shows for a department's levels entry (none: no entry).
struct LevelView {
    int level = 1;   // 1 to 3 (a level outside is read as the nearest)
    qreal fill = 1;  // the bar, 0 to 1
    QString note;    // "всё открыто" or "ещё N задач"
};
LevelView levelView(const DeptLevel *entry);

class FurnishSheet;

// One tab's contents. Made once, the first time its tab is shown, and kept while the
// sheet lives (also across scope changes between departments): refresh() is called
// whenever it is shown and on every store change while it is.
class FurnishTab : public QWidget {
    Q_OBJECT
public:
    explicit FurnishTab(FurnishSheet &sheet);
    virtual void refresh() = 0;

protected:
    FurnishSheet &sheet() const { return m_sheet; }

private:
    FurnishSheet &m_sheet;
};

// Makes the tab with that name for a sheet ("Вещи", "Экран"). A tab without a maker and
// without a catalogue shows nothing.
using FurnishTabMaker = std::function<FurnishTab *(FurnishSheet &sheet)>;
void setFurnishTabMaker(const QString &tab, FurnishTabMaker maker);

class FurnishSheet final : public QWidget, public StoreView {
    Q_OBJECT
public:
    using Focus = std::function<void(std::optional<QString> deptId)>;

    static constexpr qint64 errorMs = 5000;
    static constexpr int slideMs = 180;
    static constexpr qreal insetShare = 0.62; // of the window's height, at most

    // A sheet of store in scope; onFocus (the office tab's palette button only) adds the
    // scope chips and is told which department they chose.
    FurnishSheet(VekStore &store, FurnishScope scope, Focus onFocus = {}, QWidget *parent = nullptr);
    ~FurnishSheet() override;

    // Opens a sheet over context's window; it lives until it closes.
    static FurnishSheet *open(QWidget *context, VekStore &store, FurnishScope scope, Focus onFocus = {});

    // ----- State
    const FurnishScope &scope() const { return m_scope; }
    // As a scope chip does: the tab follows the keeping rule.
    void setScope(const FurnishScope &scope);
    const QString &tab() const { return m_tab; }
    void setTab(const QString &tab);
    const QString &floorGroup() const { return m_floorGroup; }
    void setFloorGroup(const QString &group);
    const std::optional<QString> &errorText() const { return m_errorText; }
    int errorSeq() const { return m_errorSeq; }
    bool uploading() const { return m_uploading; }
    void setUploading(bool on);

    // ----- Derived on demand
    QString title() const;
    QString subtitle() const;
    // The seat's staff member (staff scope), or nullptr.
    const Staff *person() const;
    // The scope's department: its id (dept), the person's department (staff), else none.
    std::optional<QString> deptId() const;
    // The level that locks cards.
    int level() const;
    // Copies of the maps the scope edits ({} when missing).
    Json deptStyle() const;
    Json seatFurniture() const;

    // ----- For the tabs
    // Shows text in the error line for 5 s (none, or a sheet no longer shown: nothing).
    void err(const std::optional<QString> &text);
    // The card maker: locks the card by the level (a locked card's tap shows the lock text
    // instead of running the action).
    FurnishCardSpec card(const QString &id, const QString &label, const QPixmap &picture, bool selected, int tier,
                         std::function<void()> action) const;
    // Whether the choice under key of the scope's map is on its way to the engine.
    bool pending(const char *key) const;
    // One key of a map changed and sent; the error text goes to the error line. The
    // returned text is the error, when there was one.
    QCoro::Task<std::optional<QString>> setOffice(QString key, Json value);
    QCoro::Task<std::optional<QString>> setDept(QString key, Json value);
    // none removes the key.
    QCoro::Task<std::optional<QString>> setStaff(QString key, std::optional<Json> value);
    // Tells the office tab which department to focus (only when opened with the callback).
    bool hasFocusCallback() const { return bool(m_onFocus); }
    void focusDept(const std::optional<QString> &deptId) const;
    // A section header: the title in capitals, a count badge when given, the note.
    static QWidget *section(const QString &title, const QString &note, std::optional<int> count = std::nullopt);
    // A card picture in this sheet's palette: the cross of a "nothing" choice and friends.
    QPixmap iconPicture(IconData icon) const;

    // Closes the sheet when it is still open and nothing was opened above it (_close).
    void close();
    // Whether the sheet is open (not closing) and shown.
    bool isOpen() const;
    BottomSheet *host() const;
    // The height last reported to the store.
    double reportedHeight() const { return m_reported; }
    // The tab widget shown now, or nullptr.
    FurnishTab *currentTab() const;

Q_SIGNALS:
    // The sheet went (every way of closing).
    void closed();

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FurnishTab *tabWidget(const QString &name);
    void reportHeight();
    void slide(bool hidden);
    void takenDown();
    void showFloorPlan();
    void placeTitle();

    FurnishScope m_scope;
    Focus m_onFocus;
    QString m_tab;
    QString m_floorGroup = QStringLiteral("Дерево");
    std::optional<QString> m_errorText;
    int m_errorSeq = 0;
    bool m_uploading = false;

    QPointer<BottomSheet> m_host;
    QPointer<QWidget> m_basePage; // the page the sheet was opened over
    QWidget *m_titleLine = nullptr;
    QPushButton *m_close;
    FurnishChips *m_scopeChips;
    QPushButton *m_plan;
    LevelBar *m_levelBar;
    FurnishChips *m_tabChips;
    QLabel *m_error;
    FurnishChips *m_groups;
    QStackedWidget *m_stack;
    QHash<QString, FurnishTab *> m_tabs;
    QVariantAnimation *m_slide;
    QPointer<Alarm> m_errorAlarm;
    bool m_hidden = false;
    bool m_reportQueued = false;
    double m_reported = -1;
};

} // namespace vek
