#pragma once

// The office tab: the painted office (or the staff list) under a header with the view
// switch, a row of counters, at most one banner, the newest feed line for a few seconds,
// the focused department's card and a row of chips. The overlays are built once and
// updated in place on every store notification and every change of the tab's state.

#include "vek_office/screens/office/office_actions.h"
#include "vek_office/screens/office/office_tab_state.h"
#include "vek_office/screens/store_view.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vek {

class CardSlot;
class CounterPill;
class DeptCard;
class DeptChip;
class ElidedLabel;
class FeedToast;
class Frost;
class FrostPill;
class ModeSwitch;
class OfficeBannerBox;
class OfficeView;
class StaffList;
struct Visitor;

class OfficeTab final : public QWidget, public StoreView {
    Q_OBJECT
public:
    using OpenInbox = std::function<void(const QString &filter)>;
    using OpenStudio = std::function<void(int section)>;

    // The header's and the chip row's heights, without the system insets (the top overlay
    // takes more with a banner).
    static constexpr int topInset = 104;
    static constexpr int chipRow = 62;
    static constexpr int cardSpace = 132;

    OfficeTab(VekStore &store, OpenInbox openInbox, OpenStudio openStudio, QWidget *parent = nullptr);
    ~OfficeTab() override;

    // The root screen runs the office's animations only while this tab is selected.
    void setAnimating(bool on);
    bool animating() const { return m_animating; }
    OfficeView *view() const { return m_view; }
    OfficeTabState &state() { return *m_state; }

    static QString demoBannerText();

    // What the office view is handed: the insets its overlays cover, the ring's items and
    // what a tap on a bubble, a visitor, a floor tile or a partner office does.
    QMargins viewInsets() const;
    QList<PieItem> ringItems(const QString &staffId, std::function<void()> close);
    void onPick(std::optional<QString> staffId);
    void onBubble(const QString &staffId);
    void onGuest(const Visitor &visitor);
    void onHotspot(const QString &id);
    void onArrangeDone(const QString &deptId);

    // For tests and tools: what the overlays show.
    QString headerName() const;
    QString dotTooltip() const;
    QList<OfficeCounter> shownCounters() const { return m_counters; }
    // The counter pills, in their order.
    QList<QWidget *> counterButtons() const;
    std::optional<OfficeBanner> shownBanner() const { return m_banner; }
    QWidget *bannerWidget() const;
    // The feed toast's text while it shows, else empty.
    QString toastText() const;
    FeedToast *feedToast() const { return m_toast; }
    DeptCard *card() const { return m_card; }
    CardSlot *cardSlot() const { return m_slot; }
    bool cardVisible() const;
    QList<DeptChip *> chips() const;
    ModeSwitch *modeSwitch() const { return m_switch; }
    StaffList *staffList() const { return m_list; }
    QWidget *arrangeHint() const { return m_hint; }
    QAbstractButton *paletteButton() const { return m_palette; }
    QAbstractButton *gearButton() const { return m_gear; }
    QAbstractButton *limitsButton() const { return m_limits; }
    Frost *frost() const { return m_frost; }
    // Changes of the overlays since the tab was made (tests: a notification that changes
    // nothing shown changes nothing).
    int overlayUpdates() const { return m_updates; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTop();
    void buildBottom();
    void buildArrangeHint();
    void restyle();
    void hookView();
    void sync();
    void syncView();
    void syncHeader();
    void syncCounters();
    void syncBanner();
    void syncToast();
    void syncChips();
    void place();
    void syncInsets();
    void maskBottom();
    void chipTapped(int index);
    QList<CounterPill *> counterPills() const;

    OpenInbox m_openInbox;
    OpenStudio m_openStudio;
    OfficeTabState *m_state;
    QStackedWidget *m_content;
    OfficeView *m_view;
    StaffList *m_list;
    Frost *m_frost;

    QWidget *m_top;
    ElidedLabel *m_name;
    QWidget *m_dot;
    ModeSwitch *m_switch;
    QAbstractButton *m_palette;
    QAbstractButton *m_gear;
    QAbstractButton *m_limits = nullptr;
    QScrollArea *m_counterScroll;
    QHBoxLayout *m_counterRow;
    OfficeBannerBox *m_bannerBox;

    QWidget *m_bottom;
    FeedToast *m_toast;
    DeptCard *m_card;
    CardSlot *m_slot;
    QScrollArea *m_chipScroll;
    QHBoxLayout *m_chipRow;
    QWidget *m_hint;
    QPushButton *m_hintDone;

    QList<OfficeCounter> m_counters;
    std::optional<OfficeBanner> m_banner;
    QString m_nameText;
    QString m_dotColour;
    QStringList m_chipKeys;
    // What each chip does when tapped: a floor (partner id or own), the whole office, or a
    // department.
    struct ChipTarget {
        enum Kind { floor, office, dept } kind;
        std::optional<QString> id;
    };
    QList<ChipTarget> m_chipTargets;
    bool m_animating = false;
    int m_updates = 0;
    int m_refitSeen = 0;
};

} // namespace vek
