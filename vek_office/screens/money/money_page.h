#pragma once

// "Бухгалтерия": what the owner's apps earned in the app stores, what the office recorded
// as spent and the profit, for one month or the whole period, for the year and month by
// month, in whole tenge with an optional dollar estimate. The engine collects and
// converts the figures; the page asks for them, can ask for fresh ones, and while the
// engine collects asks again every 6 seconds.

#include "vek_office/core/base/json_read.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vek {

class Alarm;
class VekStore;

class MoneyPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 rerunMs = 6000;

    explicit MoneyPage(VekStore &store, QWidget *parent = nullptr);

    // Loads the figures (refresh asks the engine to collect fresh ones first).
    QCoro::Task<> _load(bool refresh = false);

    // The period shown for a reply and a selection ("all", a month key or none), and
    // whether it is the whole period.
    struct Shown {
        Json period = Json::object();
        bool all = false;
    };
    static Shown shownPeriod(const Json &reply, const std::optional<QString> &selected);
    // The footnote's sentences that apply, joined by spaces.
    static QString footnote(const Json &reply);

    // What is on screen, for tests.
    enum class State { progress, empty, figures };
    State state() const;
    const std::optional<Json> &reply() const { return m_reply; }
    const std::optional<QString> &error() const { return m_error; }
    void select(const QString &period);
    // The texts of every label of the figures, top to bottom.
    QStringList texts() const;
    bool rerunPending() const { return !m_rerun.isNull(); }

private:
    void rebuild();
    void fillFigures(const Json &reply);
    QWidget *periodChips(const Json &reply, bool allShown, const QString &shownMonth);
    void addSummary(const Json &period, double usd);
    void addPeriodLists(const Json &period, bool allShown);
    void addYear(const Json &reply);
    void openPayments();

    VekStore &m_store;
    std::optional<Json> m_reply;
    std::optional<QString> m_error;
    std::optional<QString> m_selected;
    QPointer<Alarm> m_rerun;
    QStackedWidget *m_stack;
    QWidget *m_progress;
    QVBoxLayout *m_emptyBox;
    QVBoxLayout *m_figures;
};

} // namespace vek
