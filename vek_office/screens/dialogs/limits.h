#pragma once

// The usage limits of the Claude account that runs the agents ("Лимиты Claude"): a
// five-hour window and a weekly window, each with the share used and the time it resets,
// read from the engine at GET /api/limits. One reading serves the whole process:
//   LimitsButton     the small gauge among the office's floating buttons (polls each 60 s);
//   showLimitsSheet  a bottom sheet with a fresh reading;
//   LimitsCard       the two bars with their reset times (the sheet, the settings page).
// The engine is asked at most once in 50 s by all of them together; only opening the
// sheet asks at once (with "fresh" = "1").

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/notifiers.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace vek {

class Alarm;
class BottomSheet;
class VekStore;
struct VekColors;

// One usage window.
struct Limit {
    int used = 0;                        // per cent used, 0 to 100
    std::optional<QDateTime> resetsAt;   // local time; none when unknown

    // A window from the engine's {"used", "resetsAt"}: none unless it is an object whose
    // "used" is a number. "used" is truncated toward zero and held within 0 to 100; a
    // reset time that does not read as an ISO-8601 date and time is none.
    static std::optional<Limit> from(const Json &value);
};

struct LimitsReading {
    std::optional<QString> error; // why the last load failed; the windows are then the old ones
    std::optional<Limit> five;
    std::optional<Limit> week;

    bool hasWindows() const { return five || week; }
    // The fuller window (the five-hour one when both are equal), or none.
    std::optional<Limit> fuller() const;
};

class Limits {
public:
    static constexpr qint64 minGapMs = 50'000;
    static constexpr qint64 pollMs = 60'000;

    // The current reading; none until the first load has finished.
    static const std::optional<LimitsReading> &now();
    // Tells when the reading changes.
    static Notifier &changes();

    // Loads the limits, unless less than 50 s have passed since the last load began and
    // force is not set. A failure keeps the old windows and records the owner's text of
    // the failure. Loads may overlap; the last to finish sets the reading.
    static QCoro::Task<> load(VekStore &store, bool force = false);

    // Green below 70 %, amber below 90 %, red from 90 %.
    static QColor colorOf(int used, const VekColors &colors);
    // "обновится через 1 ч 30 мин", "обновится вт в 09:05", "обновится сейчас", or empty
    // without a time.
    static QString _left(const std::optional<QDateTime> &resetsAt);

    // Forgets the reading and when it was loaded (a fresh start, for tests).
    static void reset();
};

// The gauge: a ring filled to the fuller window's share and its percentage.
class LimitsGauge final : public QWidget {
    Q_OBJECT
public:
    explicit LimitsGauge(QWidget *parent = nullptr);
    void setUsed(int used);
    int used() const { return m_used; }
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_used = 0;
};

class LimitsButton final : public QWidget {
    Q_OBJECT
public:
    // Wraps the gauge in the embedding screen's own chip with a tap action.
    using Frame = std::function<QWidget *(QWidget *content, std::function<void()> onTap)>;

    // Without a frame the gauge sits in a frosted chip. Without windows to show the
    // button takes no room.
    LimitsButton(VekStore &store, Frame frame = {}, QWidget *parent = nullptr);

    LimitsGauge *gauge() const { return m_gauge; }
    // Opens the limits sheet, as a tap does.
    void tap();

private:
    void follow();
    void poll();

    VekStore &m_store;
    LimitsGauge *m_gauge;
    QWidget *m_frame;
    QPointer<Alarm> m_poll;
};

class LimitsCard final : public QWidget {
    Q_OBJECT
public:
    explicit LimitsCard(VekStore &store, QWidget *parent = nullptr);

    // What the card says when it shows no bars (empty while it shows them).
    QString message() const;
    // The rows shown, as "<label> <used>% <reset text>", for tests and tools.
    QStringList rows() const;

private:
    void follow();

    QLabel *m_message;
    QWidget *m_five;
    QWidget *m_week;
};

// Opens the limits sheet over context's window and asks the engine afresh.
BottomSheet *showLimitsSheet(QWidget *context, VekStore &store);

} // namespace vek
