#pragma once

// The kits page ("Готовые отделы"): the catalogue of ready-made departments the engine
// offers, each with its roles, tools, what the computer lacks and the progress of its
// background job; adding a kit's department, delivering what it lacks, removing it, and
// the way to a department of the owner's own. While a job runs the page asks again every
// 2 s, with one timer at most; the cards update in place, so the scroll and an open dialog
// stay.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/json_read.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace vek {

class KeyedList;
class LoadView;
class VekStore;

class KitsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 repollMs = 2'000;

    explicit KitsPage(VekStore &store, QWidget *parent = nullptr);

    // "инструмент", "инструмента" or "инструментов" for n.
    static QString toolsWord(qint64 n);
    // The tools line of a kit.
    static QString toolsLine(const Json &kit);
    // What the reply says of a kit: its job (the last), its installed and hired entries.
    static std::optional<Json> jobOf(const Json &reply, const QString &id);
    static std::optional<Json> installedOf(const Json &reply, const QString &id);
    static std::optional<Json> hiredOf(const Json &reply, const QString &id);
    // The requirements a kit lacks.
    static QList<Json> missing(const Json &kit);
    // An extra's name as the owner reads it.
    static QString extraName(const QString &name);

    QCoro::Task<> load();
    LoadView *view() const { return m_view; }
    bool repolling() const { return m_repoll != nullptr; }
    // Opens the hire (or delivery) dialog of the kit with that id and acts on its answer.
    QCoro::Task<> install(QString kitId, bool hire);

private:
    QWidget *kitCard(const Json &kit, QWidget *parent) const;
    QWidget *customCard();
    QCoro::Task<> removeDept(QString deptId, QString name);

    VekStore &m_store;
    LoadView *m_view;
    KeyedList *m_kits;
    std::optional<Json> m_reply;
    QPointer<Alarm> m_repoll;
};

} // namespace vek
