#pragma once

// The engine's office records: chat lines, tasks, agent state, quick actions, staff,
// looks, departments and stickers. Each is read by its fromJson under the reading rules
// of JsonReader; a strict field of the wrong type fails the whole record. Records are
// plain values and never change once read, except AgentState, which the store writes.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/rgb.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace vek {

// The store's connection state.
enum class Conn {
    connecting, // reaching the engine
    online,     // meta and state loaded, events flowing
    offline,    // an office is known but attempts to reach it keep failing
    setup,      // no office is known: the connect page shows
};

struct LogEntry {
    QString kind = QStringLiteral("tool");
    QString text;
    std::optional<QString> from;
    std::optional<QString> taskId;
    qint64 at = 0;
    std::optional<QString> view;
    bool sys = false;
    // App-only: shown before the engine echoes it / waiting in the outbox.
    bool pending = false;
    bool queued = false;

    static LogEntry fromJson(const Json &json);
    // A line the owner just wrote, shown until the engine echoes it (queued: in the outbox).
    static LogEntry ownerLine(const QString &text, qint64 at, bool queued = false);
    // Keys in the engine's order; optional keys only when present, "sys" only when set.
    Json toJson() const;
    // A line the owner wrote.
    bool fromOwner() const { return kind == QLatin1String("in") && from == QLatin1String("you"); }

    friend bool operator==(const LogEntry &, const LogEntry &) = default;
};

struct VekTask {
    QString id = QStringLiteral("null");
    QString agentId;
    QString text;
    QString from = QStringLiteral("you");
    QString status = QStringLiteral("queued"); // queued, running, done, error, interrupted
    std::optional<QString> result;
    std::optional<QString> outcome; // "result": the result is an answer worth showing
    qint64 createdAt = 0;
    std::optional<qint64> startedAt;
    std::optional<qint64> finishedAt;
    bool external = false;
    QString chatTitle;

    static VekTask fromJson(const Json &json);
};

struct QuickAction {
    QString label;
    QString prompt;
    QString kind = QStringLiteral("action"); // action, recent, next
    qint64 count = 0;

    QuickAction() = default;
    QuickAction(QString label, QString prompt, QString kind = QStringLiteral("action"), qint64 count = 0);
    static QuickAction fromJson(const Json &json, const QString &kind = QStringLiteral("action"));

    friend bool operator==(const QuickAction &, const QuickAction &) = default;
};

// The live state of one agent; the only record the store writes after making it.
struct AgentState {
    QString model;
    QString realModel;
    QString provider = QStringLiteral("claude");
    QString status = QStringLiteral("idle"); // idle, working, needs, queued, error
    QString activity;                        // already passed through plainStep
    qint64 browserAt = 0;
    qint64 ctx = 0;
    QHash<QString, qint64> usage; // quick-action label -> times used
    QList<QuickAction> recent;
    QList<QuickAction> next;
};

struct Look {
    Rgb skin = 0xFFE6B892u;
    Rgb hair = 0xFF2B2118u;
    Rgb shirt = 0xFF3A3F4Au;
    QString style = QStringLiteral("short");

    // From an object, or every default from nothing (nullptr).
    static Look fromJson(const Json *json);
};

struct Staff {
    QString id;
    QString name;
    QString role;
    QString dept = QStringLiteral("dir");
    std::optional<QString> icon;
    std::optional<QString> badge;
    std::optional<QString> about;
    Look look;
    Json furniture = Json::object();

    static Staff fromJson(const Json &json);
    // True for the office's current director.
    bool isTavo() const { return id == directorId(); }

    // The process-wide director id: "tavo" until the store applies a meta that names
    // another. The painter of a partner office swaps it while it paints that office.
    static const QString &directorId();
    static void setDirectorId(const QString &id);
};

struct Dept {
    QString id;
    QString name;
    Rgb color = 0xFFDDDDDDu;
    double x = 0, y = 0, w = 0, h = 0; // zone on the office floor; y runs along the depth
    double stage = 0;
    Json style = Json::object();

    static Dept fromJson(const QString &id, const Json &json);
    // Edges included; a point with a NaN coordinate is outside.
    bool contains(QPointF point) const;
};

struct Sticker {
    double ax = 0;  // anchor in picture pixels
    double ay = 0;
    double ppu = 1; // picture pixels per floor unit
    bool face = false;
    bool desk = false;
    qint64 v = 0;

    static Sticker fromJson(const Json &json);
};

// The short Russian step shown for an agent's raw activity text.
QString plainStep(const QString &text);

} // namespace vek
