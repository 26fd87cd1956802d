#pragma once

// What the office tab shows, apart from its widgets: the view mode, the focused department,
// the card, the pick, the feed toast; and what the header, counters and banner read from
// the store. Plain code, so it is tested without a window.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/office/office_kinds.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace vek {

// "OfficeMode.iso", "OfficeMode.top", "OfficeMode.list".
QString officeModeText(OfficeMode mode);

// One pill of the counter row. colour names a status colour ("working", "needs", "error",
// "done") or "accent"; inbox is the inbox filter a tap opens, empty for the studio's videos.
struct OfficeCounter {
    QString label;
    QString colour;
    int number = 0;
    bool lit = false;
    QString inbox;

    QString text() const { return label + QStringLiteral(": ") + QString::number(number); }
    friend bool operator==(const OfficeCounter &, const OfficeCounter &) = default;
};

// The counters shown, in their order.
QList<OfficeCounter> officeCounters(const VekStore &store);

// The one banner under the counters. colour: "accent", "muted", "needs" or "error".
struct OfficeBanner {
    QString colour;
    QString text;
    bool leavesDemo = false; // a tap leaves the sample office
    bool staffNote = false;  // the office shows fewer staff than the engine lists
    friend bool operator==(const OfficeBanner &, const OfficeBanner &) = default;
};

std::optional<OfficeBanner> officeBanner(const VekStore &store);

// What the office leaves out of the staff the engine lists (members past what the app
// keeps, members without a desk in the scene), or none when it shows them all.
std::optional<QString> staffLeftOutText(const VekStore &store);

// The connection dot's colour name ("done", "muted", "error") and tooltip.
std::pair<QString, QString> connectionDot(Conn conn);

class OfficeTabState final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 toastMs = 6000;

    explicit OfficeTabState(VekStore &store, QObject *parent = nullptr);

    OfficeMode mode = OfficeMode::iso;
    std::optional<QString> focus;
    int refit = 0;
    std::optional<FeedEvent> shownEvent;
    qint64 lastFeedAt = 0;
    bool cardOpen = true;
    std::optional<QString> picked;

    // Focuses a department (none: the whole office), leaving the partner floor and another
    // department's arrange mode; opens the card and refits.
    void _setFocus(std::optional<QString> id);
    void _toggleCard(bool open);
    // Shows a partner office's floor (none: the own one).
    void _showFloor(std::optional<QString> id);
    // Focuses the next (+1) or previous (-1) department, wrapping round.
    void _step(int delta);
    void setMode(OfficeMode mode);
    void setPicked(std::optional<QString> id);
    // Takes a new newest feed line as the toast: called on every store notification.
    void _onStore();

    // The focused department, when it still exists.
    const Dept *focusedDept() const;
    // The department card shows.
    bool cardShown() const;
    bool toastRunning() const { return m_toastTimer != nullptr; }

Q_SIGNALS:
    void changed();

private:
    VekStore &m_store;
    QPointer<Alarm> m_toastTimer;
};

} // namespace vek
