#pragma once

// Saving the furnishing maps, made visible.
//
// Three kinds of map carry the office's look: the office style, each department's style
// and each staff member's furniture. Every writer (the furnishing sheet, the office view's
// drags) hands the store a whole new map; the store shows it at once and saves it with
// POST /api/furnish, one write per map at a time:
//
//   * a change made while the map's write runs is shown at once and sent after it; only
//     the newest such change is sent (it holds every earlier one, being a whole map);
//   * the engine's confirmation makes the sent map the map's confirmed value;
//   * a refusal puts only that map back to its confirmed value, and a queued change of it
//     goes with it; other maps and everything else in the office stay as they are;
//   * an office meta that arrives during a write becomes the confirmed value of the maps
//     being saved (it is the engine's word), and the maps on their way stay on screen.
//
// Screens read a map's save here (is it on its way, what was confirmed) and hear when a
// write starts and ends; the store's own change signal follows as usual.

#include "vek_office/core/base/json_read.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace vek {

// One furnishing map of the office meta.
struct FurnishMap {
    enum class Kind { office, dept, staff };
    Kind kind = Kind::office;
    QString id; // the department's or staff member's id; empty for the office

    static FurnishMap office() { return {}; }
    static FurnishMap dept(const QString &deptId) { return {Kind::dept, deptId}; }
    static FurnishMap staff(const QString &staffId) { return {Kind::staff, staffId}; }

    // "office", "dept:<id>" or "staff:<id>".
    QString key() const;
    // The POST /api/furnish body that stores value as this map.
    Json body(const Json &value) const;
    // The map's node in a meta document, or none when the meta has none (an absent map;
    // an unknown department or staff member).
    std::optional<Json> read(const Json &meta) const;
    // Puts value (none: removes the map) into meta; false when the meta has no place for
    // it (an unknown department or staff member).
    bool write(Json &meta, const std::optional<Json> &value) const;

    friend bool operator==(const FurnishMap &, const FurnishMap &) = default;
};

// The save of one map while it runs.
struct FurnishSave {
    FurnishMap map;
    std::optional<Json> confirmed; // the engine's last word on the map; none: no such map
    Json sending;                  // the write in flight
    std::optional<Json> queued;    // the newest change, sent when the running write ends
    quint64 sendingSeq = 0;        // the newest change the running write carries
    quint64 queuedSeq = 0;

    // What the screens show of the map.
    const Json &newest() const { return queued ? *queued : sending; }
    // Whether key of the map differs between what is shown and what was confirmed: the
    // choice under key is on its way.
    bool pendingKey(const char *key) const;
};

class FurnishSaving : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The running save of a map, or nullptr when nothing of it is on its way.
    const FurnishSave *find(const FurnishMap &map) const;
    bool busy(const FurnishMap &map) const { return find(map) != nullptr; }
    // Every running save, by map key.
    const QHash<QString, FurnishSave> &all() const { return m_saves; }

Q_SIGNALS:
    // A map's first write went out (a chain of queued writes starts once).
    void started(const QString &key);
    // A write ended: every change up to seq is confirmed (error empty) or refused and
    // rolled back (error: the owner's text).
    void ended(const QString &key, quint64 seq, const QString &error);

private:
    friend class VekStore;
    QHash<QString, FurnishSave> m_saves;
    quint64 m_seq = 0; // numbers every change handed in
};

} // namespace vek
