#pragma once

// VekStore: the live office, the one source of truth of every screen and painter.
//
// How the store is organised
// --------------------------
// * One class, several source files, one per area: construction, fields and preferences
//   (store.cpp); server choice, connection and reconnection (store_connect.cpp); applying
//   the office meta and state, icons, stickers, side documents and the office cache
//   (store_office.cpp); event handling and the feed (store_events.cpp); asking, chat logs
//   and the outbox (store_ask.cpp); owner commands (store_commands.cpp); derived views
//   (store_queries.cpp); seat layout and desks (store_layout.cpp); furnishing
//   (store_furnish.cpp); partner offices and mirrors (store_partners.cpp); the studio
//   (store_studio.cpp); the staff controls' view of the office (store_directory.cpp).
//   This header is grouped the same way; a declaration kept in another file than its
//   group's names that file. The other files of this folder hold what the store uses:
//   the preferences (prefs) and their file's text (ini_text), the automatic seat layout
//   (seat_layout), hook sets (hooks), what a video review hands on (video_review),
//   partner offices as the scene sees them (partner_mirror), the picture and sound seams
//   (media_seams), furnishing saves (furnish_saving.h), setup steps (setup_act.h) and
//   the staff controls' directory (staff_directory.h).
//
// * Fields are read directly by screens and painters. Only the store's own operations
//   change them, except the few marked "set by the view" below.
//
// * Change notification: every operation that changes what a screen shows ends with
//   notify(). Notifications are coalesced: notify() only marks the store dirty and the
//   changed() signal is emitted once, from the event loop, for any number of notify() calls
//   before it. A burst of engine events therefore repaints once. Code that must see the
//   signal at once (tests) calls flushChanges().
//
// * The office documents. The engine describes the office in two JSON documents, the meta
//   (make-up: departments, staff, style, furniture) and the state (what is going on).
//   The meta is kept as one ordered JSON document, meta(), and it is the only place where
//   furnishing lives. Records read from it (Dept, Staff) are value snapshots for fast
//   reading; they are never edited. A change of furnishing edits the meta's own nodes
//   through editStaffEntry() / editDeptStyle(), which re-read the record from the edited
//   node before anyone can see it, and raise metaVersion. Whatever is posted to the engine
//   is taken from the meta node, never from a record, so what is posted is what is shown.
//   The office style is held as a shared, immutable document (style()): a drag of wall art
//   replaces it with a new document, and "the same style" means the same pointer.
//
// * Applying a document is all or nothing: the whole document is read into plain records
//   first (MetaDoc, StateDoc) and only then put into the fields in one step. A bad record
//   fails the read and leaves the previous office untouched.
//
// * Connection generations. gen grows with every connect(), detach() and leaveDemo().
//   Every asynchronous step remembers the generation it started under and stops at its
//   next check when the generation has moved on, so an old attempt never overwrites the
//   state of a newer one. A step also stops when the store itself is gone.
//
// * The event stream opens before the state is loaded: events that come while the state
//   is on its way are held and applied after it, in order. A new generation ends the old
//   stream at once. A direct stream that stays quiet is checked with a ping.
//
// * Time: every delay (retry back-off, the event loop's pause, the relay watch, the
//   stream's liveness check, the outbox's back-off) waits on vek::Clock, so tests move
//   time by hand.

#include "vek_office/core/engine/api.h"
#include "vek_office/core/store/furnish_saving.h"
#include "vek_office/core/store/engine_ops.h"
#include "vek_office/core/store/hooks.h"
#include "vek_office/core/base/json_read.h"
#include "vek_office/core/store/media_seams.h"
#include "vek_office/core/records/models.h"
#include "vek_office/core/base/ordered_map.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/staff_directory.h"
#include "vek_office/core/records/video_item.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRandomGenerator>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace vek {

class DemoOffice;
class Relay;

// ---------------------------------------------------------------------------------------
// Small records and notifiers the store keeps

// The time limits of a live connection (tests shorten them).
struct ConnLimits {
    qint64 quietMs = 30'000;     // a direct stream this long without a byte is checked
    qint64 pingMs = 3'000;       // the check's ping
    qint64 flushFirstMs = 3'000; // after a send timed out: the outbox is sent again after
    qint64 flushMaxMs = 30'000;  // 3, 6, 9 ... s, at most this
};

// A setup guide's step: its index (sent as a JSON number) or a word ("helper", "chrome").
struct SetupStep {
    SetupStep(int index)
        : value(index)
    {
    }
    SetupStep(const QString &word)
        : value(word.toStdString())
    {
    }
    Json value;
};

enum class ThemeMode { light, dark, system };

// A value that notifies its own listeners; the store's listeners are not told.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ThemeMode value = ThemeMode::system;
    void set(ThemeMode mode);
Q_SIGNALS:
    void changed();
};

class TextNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString value;
    void set(const QString &text);
Q_SIGNALS:
    void changed();
};

// One AI model the office offers.
struct ModelOption {
    QString id;
    QString name;
    QString note;
    static ModelOption fromJson(const Json &json);
    friend bool operator==(const ModelOption &, const ModelOption &) = default;
};

// A department's furnishing level.
struct DeptLevel {
    qint64 done = 0;
    qint64 level = 1;
    std::optional<qint64> next;
    friend bool operator==(const DeptLevel &, const DeptLevel &) = default;
};

// A line of the office activity feed.
struct FeedEvent {
    QString text;
    qint64 at = 0;
    std::optional<QString> agentId;
};

// Work flying from one desk to another.
struct Flight {
    QString from;
    QString to;
    double start = 0; // seconds of the store clock
};

// A monotonic stopwatch for scene animation. Under an installed test clock it follows
// that clock, so animation times can be driven by hand.
class Stopwatch {
public:
    void start();
    double seconds() const;

private:
    QElapsedTimer m_timer;
    qint64 m_startMs = 0;
};

// The most staff members the store keeps: an engine may list any number, and every screen
// that shows the staff (the list, the department card, the names page) and every frame of
// the scene walks them all.
inline constexpr int kStaffKept = 2000;

// The meta document read in full, before any of it reaches the store.
struct MetaDoc {
    Json style = Json::object();
    QStringList iconFiles;
    OrderedMap<DeptLevel> levels;
    OrderedMap<Dept> depts;
    // Only staff of listed departments: the first kStaffKept in list order, and the
    // director wherever it stands. The entries past them are not read.
    QList<Staff> staff;
    int staffLeftOut = 0; // members of listed departments past the kept ones
    QHash<QString, QList<QuickAction>> actions;
    QList<QuickAction> defaultActions;
    QString officeName;
    QString shortName;
    QString director;
    QSet<QString> features;
    std::optional<QString> appstatsAgent;
    bool starter = false;
    std::optional<QSizeF> size;
    OrderedMap<Sticker> stickers;

    // Throws RecordError on a meta without "depts", "staff" or "actions" or with a bad record.
    static MetaDoc read(const Json &meta);
    // The meta as the store keeps it: without the entries (staff, actions, avatars) of the
    // members left out; the document itself when none was.
    Json keptOf(const Json &meta) const;
};

// One agent's entry of the state document.
struct AgentUpdate {
    QString id;
    QString status;
    QString activity; // already through plainStep; empty when none was given
    QString model;
    QString realModel;
    QString provider;
    qint64 browserAt = 0;
    qint64 ctx = 0;
    QHash<QString, qint64> usage;
    QList<QuickAction> recent;
    QList<QuickAction> next;
};

// The state document read in full, before any of it reaches the store.
struct StateDoc {
    QString runner;
    bool claudeFound = true;
    QSet<QString> fired;
    QList<VekTask> tasks;
    OrderedMap<Json> hookPicks;
    OrderedMap<Json> hookDone;
    QList<TrashRequest> trash;
    QList<PayRequest> pay;
    QList<HumanRequest> human;
    QList<Person> people;
    std::optional<QList<Visitor>> wa; // none: the channel's visitors are kept
    std::optional<QList<Visitor>> tg;
    struct Partners {
        bool cloud = true;
        QList<PartnerOffice> list;
        std::optional<QList<Visitor>> visitors;
    };
    std::optional<Partners> partner; // none: nothing changes
    QList<ModelOption> models;
    QString defaultModel;
    bool chatgpt = false;
    QList<AgentUpdate> agents;

    // keepAgent, when given, picks the entries of "agents" that are read; the others are
    // passed over unread.
    static StateDoc read(const Json &state, const std::function<bool(const QString &)> &keepAgent = {});
    // The visitor list of a value, or none when it is not a list; non-objects are skipped.
    static std::optional<QList<Visitor>> readVisitors(const Json *value);
    // A partner block, or none when it is not an object.
    static std::optional<Partners> readPartners(const Json &block);
};

// ---------------------------------------------------------------------------------------
// Results of the owner's commands and views of the agents

// The result of a command that gives a value: exactly one of the two is set, except that
// a command may succeed without a value. error is the owner's text (VekStore::errorText).
template <typename T>
struct CommandResult {
    std::optional<T> value;
    std::optional<QString> error;
    bool ok() const { return !error.has_value(); }
};

// What an agent waits for: the "yes" questions of its last done task, and that task.
struct NeedText {
    QStringList questions;
    std::optional<VekTask> task;
};

// A lazy selection of staff members: filtered while it is iterated, over the staff list
// that was current when it was made (a later meta does not change it).
class StaffView {
public:
    using Keep = std::function<bool(const Staff &)>;
    StaffView(QList<Staff> staff, Keep keep) : m_staff(std::move(staff)), m_keep(std::move(keep)) {}

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Staff;
        using difference_type = std::ptrdiff_t;
        using pointer = const Staff *;
        using reference = const Staff &;

        Iterator() = default;
        Iterator(const StaffView *view, qsizetype at) : m_view(view), m_at(at) { skip(); }
        const Staff &operator*() const { return m_view->m_staff.at(m_at); }
        const Staff *operator->() const { return &m_view->m_staff.at(m_at); }
        Iterator &operator++()
        {
            ++m_at;
            skip();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_at == b.m_at; }

    private:
        void skip()
        {
            while (m_at < m_view->m_staff.size() && !m_view->m_keep(m_view->m_staff.at(m_at)))
                ++m_at;
        }
        const StaffView *m_view = nullptr;
        qsizetype m_at = 0;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_staff.size()); }
    QList<Staff> toList() const { return {begin(), end()}; }

private:
    QList<Staff> m_staff; // implicitly shared with the store's list at the time
    Keep m_keep;
};

// ---------------------------------------------------------------------------------------

class VekStore : public QObject {
    Q_OBJECT
public:
    // The store of the live office, or a mirror store of a partner office (never connects).
    explicit VekStore(Prefs &prefs, QObject *parent = nullptr);
    ~VekStore() override;

    // ===================================================================================
    // Change notification

    // Marks the store changed; changed() follows once from the event loop.
    void notify();
    // Emits a pending changed() now.
    void flushChanges();
    // How many changed() signals were emitted so far (for tests and benchmarks).
    quint64 changeCount() const { return m_changeCount; }

    // ===================================================================================
    // Fields, in the order of the store's description. Times are milliseconds since the
    // epoch unless said otherwise.

    Prefs &prefs;
    VekApi api; // the current engine client; replaced whole, never changed

    ThemeNotifier &theme() { return m_theme; }
    TextNotifier &night() { return m_night; }

    double lastMeowAt = -99; // seconds of clock
    std::unique_ptr<SoundPlayer> player;
    int lastSound = -1;
    QRandomGenerator rng{QRandomGenerator::securelySeeded()};

    Conn conn = Conn::connecting;
    std::optional<QString> connError;
    // Why the last office document could not be applied (the office stayed as it was).
    std::optional<QString> documentError;
    QString runner = QStringLiteral("cli");
    // False only when the engine's state says the coding tool is missing on its machine.
    bool claudeFound = true;
    std::optional<QString> limitResets;

    OrderedMap<Dept> depts;
    QList<Staff> staff; // empty while no office is known
    QString officeName = QStringLiteral("Vek");
    QString shortName = QStringLiteral("Vek");
    QString director = QStringLiteral("tavo");
    QSet<QString> features;
    std::optional<QString> appstatsAgent;
    bool starter = false;
    // The staff member with that id, or nullptr. Always agrees with staff.
    const Staff *staffById(const QString &id) const;
    QHash<QString, QList<QuickAction>> actions;
    QList<QuickAction> defaultActions;
    QSizeF size{41, 29};
    QHash<QString, QPointF> deskSeats;
    QSet<QString> turned;
    // What the office leaves out of what the engine lists: members of listed departments
    // past kStaffKept (not kept at all, nor their entries in the meta and their agent
    // states), and unfired kept members who got no desk (in the lists, not in the scene).
    int staffLeftOut = 0;
    int unseated = 0;
    OrderedMap<AgentState> agents;
    QSet<QString> fired;
    QList<VekTask> tasks; // newest first
    OrderedMap<Json> hookPicks;
    OrderedMap<Json> hookDone;
    QList<TrashRequest> trash;
    QList<PayRequest> pay;
    QList<HumanRequest> human; // newest first
    QList<Person> people;
    QHash<QString, QList<Visitor>> visitors; // by channel: "wa", "tg", "partner"
    QList<PartnerOffice> partners;
    bool cloud = true;
    std::optional<QString> floorView;
    QHash<QString, std::pair<qint64, std::shared_ptr<VekStore>>> mirrors;
    QHash<QString, Picture> mirrorImages;
    QSet<QString> mirrorLoading;
    QString mirrorDirector;
    QList<PermRequest> perms;
    QList<Json> setupRequests;
    std::optional<Json> setup;
    OrderedMap<QStringList> permAgents;
    QStringList permStaff;
    QStringList deny;
    bool autoAllow = false;
    std::optional<QString> permsError;
    // Permission, deletion and payment requests whose decision is on its way to the engine (ids).
    // Every card of such a request shows busy, and a second decision for it is not sent.
    QSet<QString> permsDeciding;
    QSet<QString> trashDeciding;
    QSet<QString> payDeciding;
    QList<VideoItem> videos;
    std::optional<Json> trendsLatest;
    bool trendsRunning = false;
    QList<FeedEvent> feed; // newest first, at most 40
    QList<Flight> flights;
    QHash<QString, QList<LogEntry>> logs; // chats loaded so far
    // A number that moves with every change of an agent's chat lines (0 before the first),
    // so a chat tells at once whether a notification concerned it. Every writer of logs
    // calls touchLog.
    quint64 logRevision(const QString &agentId) const { return m_logRevisions.value(agentId); }
    void touchLog(const QString &agentId);
    QHash<QString, Picture> icons;
    OrderedMap<Sticker> stickers;
    QHash<QString, Picture> stickerImages;
    Stopwatch clock;
    int gen = 0;
    ConnLimits limits;
    std::optional<Json> lastState;
    bool flushing = false;
    int retries = 0;
    // Events of the current stream held until the state they follow is applied.
    int heldEvents() const;
    // The last office meta applied, and its version (raised by every apply and edit).
    const Json &meta() const { return m_meta; }
    quint64 metaVersion() const { return m_metaVersion; }
    // The office style: an immutable document; a new pointer means a new style.
    std::shared_ptr<const Json> style() const { return m_style; }
    // Shows another office style (a wall-art drag) without touching the meta.
    void setStyle(std::shared_ptr<const Json> style) { m_style = std::move(style); }
    OrderedMap<DeptLevel> levels;
    std::optional<Json> appstats;
    QSet<QString> iconsLoading;
    QSet<QString> iconsFetched;
    QStringList iconFiles; // the furnishing sheet may replace it after an upload
    QList<ModelOption> models;
    QString defaultModel;
    bool chatgpt = false;
    const OrderedMap<QString> &closedBubbles() const; // agent id to the closed bubble's key
    std::optional<QList<HookSet>> hookSetCache; // parsed hook sets, none until asked
    std::optional<QString> lastAsk;
    qint64 lastAskAt = 0;
    double sheetInset = 0;
    std::optional<QString> arrangeDept;
    std::optional<int> arrangeItem;
    std::optional<QString> furnishingDept;       // set by the view
    std::function<void()> closeFurnish;          // set by the view
    bool artMode = false;                        // set by the view
    std::shared_ptr<const Json> artSnapshot;
    bool furnishHidden = false;
    std::optional<Json> metaSnapshot;
    std::optional<int> dragItem;                 // set by the view

    // ===================================================================================
    // Process-wide values

    // The engine client the store chose last, for code that holds no store; none before
    // the first connection.
    static std::optional<VekApi> currentApi();
    // The staff controls' view of this office (avatars, product tiles), made at first use.
    StaffDirectory &staffDirectory();

    // ===================================================================================
    // Preferences: theme, night, pet, closed bubbles

    void setTheme(ThemeMode mode);
    void setNight(const QString &value);
    bool isNight() const;
    bool isNightAt(int localHour) const;
    bool artStyle() const;

    bool petIsDog() const;
    QString petName() const;
    QString catName() const;
    QString dogName() const;
    void setPetIsDog(bool dog);
    void setPetName(bool dog, const QString &name);
    bool catSound() const;
    void setCatSound(bool on);
    QCoro::Task<> meow();

    void closeBubble(const QString &agentId, const QString &key);

    // ===================================================================================
    // Server choice, connection and reconnection

    QCoro::Task<> boot();
    // Start-up as the program was asked: the built-in sample office, or boot().
    QCoro::Task<> start(bool sampleOffice);
    QCoro::Task<> connect();
    QCoro::Task<> resume();
    // Saves the addresses and the token and connects; an address that is no engine's
    // address (serverError) saves nothing and comes back as the error text.
    QCoro::Task<std::optional<QString>> saveServer(QString address, QString token,
                                                   std::optional<QString> base2 = std::nullopt);
    QCoro::Task<> detach();
    QCoro::Task<> leaveDemo();
    // Enters the built-in sample office: a new generation on a sample-mode client.
    QCoro::Task<> enterDemo();
    QCoro::Task<> linkOfficeToAccount();

    QString server1() const;
    QString server2() const;
    bool isDemo() const;
    bool viaRelay() const;
    bool viaTailscale() const;
    // The office token (kept in the secret store, read by boot()).
    QString token() const { return m_token; }

    // Turns a typed address into a base URL: scheme and port added where missing. Only
    // for an address that serverError lets through (the rest gives an empty text).
    static QString _norm(const QString &address);
    // Why a typed address cannot be an engine's address, for the owner; none when it can
    // (an empty text can: it means the default). Only http and https with a host, an
    // optional port and an optional path; never a name and password before the host.
    static std::optional<QString> serverError(const QString &address);

    // Where the device push token arrives (no component delivers one on this platform).
    static void deliverPushToken(const QString &token);

    // Seams filled at start-up by the layers that own these services:
    // the local engine's token for a port ("" when there is none),
    using LocalTokenSource = std::function<QString(int port)>;
    static void setLocalTokenSource(LocalTokenSource source);
    // and the writer of the signed-in account's office link (OfficeLink::save unless replaced).
    using OfficeLinkSaver = std::function<QCoro::Task<bool>(QString token, QString name, QStringList urls)>;
    static void setOfficeLinkSaver(OfficeLinkSaver saver);

    // ===================================================================================
    // Applying the office meta and state, icons, stickers, side documents, office cache

    // Both throw RecordError on a bad document and then leave the store as it was.
    void _applyMeta(const Json &meta);
    void _applyState(const Json &state);
    QCoro::Task<> loadState();
    QCoro::Task<> _reloadMeta();
    QCoro::Task<> _loadCache();
    void _saveCache(const Json &meta, const std::optional<Json> &state);
    QString _cacheOwner() const;

    QCoro::Task<> _loadIcons();
    QCoro::Task<> loadIcon(QString name, bool notifyAfter = true);
    QCoro::Task<> _loadStickers();

    QCoro::Task<> loadPerms();
    QCoro::Task<> loadSetup(bool fresh = false);
    QCoro::Task<> loadAppStats();
    void markStatsSeen();
    bool newStats() const;
    bool hasStudio() const;
    QString directorName() const;

    // In-place edits of the meta document. Each finds the node, runs the edit on it, re-reads
    // the record made from it and raises metaVersion; false when there is no such node.
    bool editStaffEntry(const QString &staffId, const std::function<void(Json &entry)> &edit);
    bool editDeptStyle(const QString &deptId, const std::function<void(Json &style)> &edit);
    // The raw staff entry of the meta, or nullptr.
    const Json *staffEntry(const QString &staffId) const;

    // ===================================================================================
    // Event handling (the event loop hands every event here)

    // Applies one event and notifies once. Throws RecordError on a malformed event, before
    // anything is changed: the event loop then reloads the office instead.
    void _handle(const Json &event);
    void _putVisitors(const QString &channel, const Json &value);
    void _putPartners(const Json &block);
    double now() const { return clock.seconds(); }

    // The activity feed: a new line in front, at most 40 kept (store_events.cpp).
    void _feed(const QString &text, const std::optional<QString> &agentId = std::nullopt);
    // A hand-off flight between two seated desks; flights older than 3 s are dropped.
    void _fly(const QString &from, const QString &to);
    void _putHuman(const HumanRequest &request);
    // Drops the oldest pending line of the agent's chat with this text (the engine's echo).
    void _confirmPending(const QString &agentId, const QString &text);
    // The first meaningful line of a text, cleaned of markdown marks, at most 140 characters.
    static QString oneLine(const QString &text);
    // The owner's yes-questions of a result: every "НУЖНО ДА:" line's rest, cleaned of
    // markdown marks and a draft note, trimmed (empty lines stay). (store_queries.cpp)
    static QStringList needLines(const QString &result);
    // The display name of a sender id ("you", "schedule", ... or a staff id).
    QString nameOf(const QString &senderId) const;
    // The staff member's name, else the id itself.
    QString staffName(const QString &staffId) const;
    // On one line, trimmed, and cut to n characters with "…" at the end when longer.
    static QString _cut(const QString &text, int n);

    // ===================================================================================
    // Asking, chat logs and the outbox

    // (store_ask.cpp)
    //
    // The outbox is the preference "outbox": a JSON list of records {q, id, text, label,
    // at, owner}, oldest first. "q" is the message's id, made before its first send and sent
    // with every try as "qid", so the engine can tell a repeat from a new message. "owner"
    // is the cache owner key of the office the message was written for: a record is shown
    // and sent only while that office is the current one (records of older versions, which
    // have no owner, go to whichever office flushes first). The flush reads the preference
    // afresh before every write, so a record queued meanwhile is never lost.

    // The road of every message: repeat suppression, a pending line, usage, the send, and
    // the outbox when the office cannot be reached. The engine's refusal as text, or none;
    // a queued message that could not be saved is told in the feed (askTold gives its note).
    QCoro::Task<std::optional<QString>> ask(QString agentId, QString text, std::optional<QString> label = std::nullopt,
                                            std::optional<LogEntry> pending = std::nullopt);
    // The same road, telling what became of the message: sent, queued in the outbox until
    // the office can be reached, dropped (a blank text, or a repeat within 5 s), or refused
    // by the engine with its text.
    enum class AskFate { sent, queued, dropped, refused };
    struct AskOutcome {
        AskFate fate = AskFate::sent;
        std::optional<QString> error; // the refusal's text
        // A queued message that this computer's disk would not take: unsavedText.
        std::optional<QString> note;
    };
    // Said when a queued message could not be saved: it waits in memory only.
    static constexpr const char *unsavedText =
        "Задача в очереди, но не сохранилась на этом компьютере: диск заполнен или закрыт для записи. "
        "Она уйдёт, когда офис будет на связи, если не закрывать Vekmora.";
    QCoro::Task<AskOutcome> askTold(QString agentId, QString text, std::optional<QString> label = std::nullopt,
                                    std::optional<LogEntry> pending = std::nullopt);
    LogEntry addPending(const QString &agentId, const QString &text);
    // Removes that line (compared whole) from the agent's chat.
    void dropPending(const QString &agentId, const LogEntry &line);
    // The records waiting for the current office, oldest first.
    QList<Json> outbox() const;
    int outboxCount() const;
    // Whether messages wait in memory only: the preferences file did not take the outbox
    // (the disk was full or read-only). Each connection attempt tries to save it again.
    bool outboxUnsaved() const;
    // Shows every message waiting in the outbox in its agent's chat.
    void _outboxToChats();
    QCoro::Task<> _flushOutbox();
    // The agent's chat from the engine, merged with the lines not echoed yet; offline, the
    // cached copy. Throws the load's failure (see the chat view's retry).
    QCoro::Task<QList<LogEntry>> loadLog(QString agentId);

    // ===================================================================================
    // Owner commands (store_commands.cpp)
    //
    // Commands never throw. They give an error text or none, a CommandResult, or, for the
    // fire-and-forget ones, nothing: their failure becomes a feed line "Не получилось: …".

    // The owner's text of a failure: the engine's message, or the fixed text of a silent
    // office or a lost connection.
    static QString errorText(const std::exception_ptr &failure);

    QCoro::Task<> stop(QString agentId);
    QCoro::Task<> hire(QString staffId);
    QCoro::Task<> fire(QString staffId);
    QCoro::Task<> resetSession(QString agentId);
    QCoro::Task<> clearErrors(std::optional<QString> agentId = std::nullopt, bool needs = false);
    // A request is decided once: while its decision is on its way, another one for it
    // returns alreadyDeciding without posting. On success the request leaves the pending
    // list at once. When it is not known whether the engine took the decision (a time-out,
    // a lost connection, an answer of the wrong shape), the permissions (or the state) are
    // reloaded before the request can be decided again. Decisions never wait in the outbox.
    static const QString alreadyDeciding;
    QCoro::Task<std::optional<QString>> decidePerm(PermRequest request, PermScope scope);
    QCoro::Task<std::optional<QString>> decideTrash(TrashRequest request, bool yes);
    QCoro::Task<std::optional<QString>> editRule(QString agentId, QString rule, bool add);
    QCoro::Task<std::optional<QString>> setAutoAllow(bool on);
    // "Очищено: <n>[, ещё <m> — после текущей задачи]" or "Не получилось: <error>".
    QCoro::Task<QString> resetAll();
    QCoro::Task<CommandResult<HumanRequest>> humanDo(HumanOp operation, Json body);
    QCoro::Task<std::optional<QString>> savePerson(Json person);
    QCoro::Task<> removePerson(QString personId);
    // The cabinet link (none when revoking or when the engine gives none).
    QCoro::Task<CommandResult<QString>> invitePerson(QString personId, bool revoke = false);
    // The engine's message, "Готово", or the error text.
    QCoro::Task<QString> setupAct(QString guideId, SetupStep step, std::optional<QString> requestId = std::nullopt);
    QCoro::Task<> setupDismiss(QString requestId);
    // The reply object, or {"error": text}.
    QCoro::Task<Json> setupCheck(QString guideId, bool force, std::optional<QString> requestId = std::nullopt);
    std::optional<Json> guide(const QString &guideId) const;
    QCoro::Task<std::optional<QString>> setProvider(QString agentId, QString provider);
    QCoro::Task<std::optional<QString>> setModel(QString agentId, QString modelId);
    QCoro::Task<CommandResult<Json>> payAct(PayOp operation, Json body);
    // Decided once, as decidePerm; when the outcome is not known the payments are reloaded.
    QCoro::Task<std::optional<QString>> decidePay(PayRequest request, PayAction action);
    QCoro::Task<CommandResult<Json>> payData(std::optional<Json> settings = std::nullopt);
    // The one command whose error describes the failure itself rather than the owner's text.
    QCoro::Task<CommandResult<Json>> moneyData(bool refresh);
    QCoro::Task<std::optional<QString>> renameWorkspace(std::optional<QString> name = std::nullopt,
                                                        std::optional<QString> shortName = std::nullopt,
                                                        std::optional<Json> depts = std::nullopt,
                                                        std::optional<Json> staffNames = std::nullopt);
    QCoro::Task<std::optional<QString>> removeDept(QString deptId);
    QCoro::Task<std::optional<QString>> officeOp(Json operation);

    // "ChatGPT", or the readable name of the agent's model.
    QString modelLabel(const QString &agentId);
    // The option's name, or a readable form of the id: claude-sonnet-4-5 reads Sonnet 4.5.
    QString modelName(const QString &modelId) const;

    // A fire-and-forget post: a failure becomes the feed line "Не получилось: <error>".
    QCoro::Task<> _post(QString path, Json body);

    // ===================================================================================
    // Agent views

    // The agent's state, created with its defaults when missing (store_office.cpp).
    AgentState &agent(const QString &agentId);

    // (store_queries.cpp) Computed afresh on every call; none of them changes the store.
    bool isFired(const QString &staffId) const { return fired.contains(staffId); }
    QString statusOf(const QString &staffId) const;
    StaffView active() const;
    int count(const QString &status) const;
    QList<Staff> withStatus(const QStringList &statuses) const;
    StaffView deptStaff(const QString &deptId) const;
    std::optional<VekTask> lastTask(const QString &agentId, const QStringList &statuses) const;
    NeedText needText(const QString &agentId) const;
    QList<QuickAction> optionsFor(const QString &agentId);
    QList<PermRequest> permPending() const;
    QList<TrashRequest> trashPending() const;
    QList<PayRequest> payPending() const;
    QList<Json> setupPending() const;
    QList<HumanRequest> humanNeeds() const;
    QList<HumanRequest> humanOpen() const;
    std::optional<HumanRequest> humanById(const QString &requestId) const;
    int partnerWaiting() const;
    // The inbox badge: everything that waits for the owner, each thing counted once.
    int inboxCount() const;
    QList<VekTask> interrupted() const;
    // Tasks done on today's local date, and those of them whose result reads as a success.
    QList<VekTask> doneAllToday() const;
    QList<VekTask> doneToday() const;
    // Visitors addressed to the agent that are still there, oldest first.
    QList<Visitor> visitorsOf(const QString &agentId) const;
    // Whether a result line says that something failed (blocked, not done, not passed on).
    static bool readsAsFailure(const QString &line);

    // ===================================================================================
    // Seats and desks (store_layout.cpp)
    //
    // deskSeats and turned are rebuilt whole by _layout() and patched in place while a desk
    // is dragged. A manual seat lives in the staff entry's furniture in the meta as
    // "seat": {"x", "z", "t"}, relative to the department zone. Arrange mode addresses a
    // department's desks as kDeskHandle + their place in deskIds(); smaller numbers are
    // decor items. Commands that post complete with the owner's error text, or none.

    static constexpr int kDeskHandle = 1000;

    void _layout();
    // The desk of a seated member (with deskHw and its turned flag), or none.
    std::optional<QRectF> deskRect(const QString &staffId) const;
    double deskHw(const QString &staffId) const;
    // The department's seated, unfired staff in staff-list order.
    QStringList deskIds(const QString &deptId) const;
    std::optional<QString> deskAt(const QString &deptId, int handle) const;

    // Remembers the meta before a desk or furniture change (metaSnapshot) and returns it.
    Json dragItemStart();
    // One pointer move of a desk drag (zone-relative point): no new layout, nothing sent.
    void dragDeskTo(const QString &staffId, double x, double z);
    // Lays the office out again and sends the member's furniture; rolls back on failure.
    QCoro::Task<std::optional<QString>> deskEnd(QString staffId);
    QCoro::Task<std::optional<QString>> rotateDesk(QString staffId);
    QCoro::Task<std::optional<QString>> resetDesk(QString staffId);
    // The department being arranged and its selected piece (cleared with the department).
    void setArrange(std::optional<QString> deptId, std::optional<int> item = std::nullopt);
    void setFloorView(std::optional<QString> partnerId);
    // Sticker picture URLs of a member, or none.
    std::optional<QString> deskUrl(const QString &staffId) const;
    std::optional<QString> faceUrl(const QString &staffId) const;

    // ===================================================================================
    // Furnishing, decor items and wall art (store_furnish.cpp)
    //
    // A change shows at once and is then confirmed with POST /api/furnish; on failure the
    // office returns to what it was and the command completes with the error text.

    QCoro::Task<std::optional<QString>> furnishDept(QString deptId, Json style);
    QCoro::Task<std::optional<QString>> furnishStaff(QString staffId, Json furniture);
    QCoro::Task<std::optional<QString>> styleOffice(Json style);

    // Saving made visible (furnish_saving.h): every map is saved one write at a time.
    FurnishSaving &furnishSaving() { return m_saving; }
    const FurnishSaving &furnishSaving() const { return m_saving; }
    // Shows value as the map at once and saves it; completes with the owner's error text
    // when this change was refused (the map is then back at its confirmed value). before:
    // the map as it was before an in-place edit (a drag), when the meta already shows it.
    QCoro::Task<std::optional<QString>> saveFurnish(FurnishMap map, Json value,
                                                    std::optional<std::optional<Json>> before = std::nullopt);
    // Keeps the maps being saved on screen over an office meta from the engine, which
    // becomes their confirmed value.
    void _keepSaving(Json &meta);
    QCoro::Task<> _saveLoop(FurnishMap map);

    // The department's decor item maps (only the entries that are maps), read-only; edits
    // go through the commands below.
    QList<const Json *> deptItems(const QString &deptId) const;
    void dragItemTo(const QString &deptId, int item, double x, double z);
    QCoro::Task<std::optional<QString>> dragItemEnd(QString deptId);
    QCoro::Task<std::optional<QString>> removeItem(QString deptId, int item);
    QCoro::Task<std::optional<QString>> rotateItem(QString deptId, int item);

    std::shared_ptr<const Json> artDragStart();
    void dragArtTo(int pin, bool back, double at);
    QCoro::Task<std::optional<QString>> dragArtEnd();

    int levelOf(const QString &deptId) const;
    int officeLevel() const;
    void setSheetInset(double height);
    void setFurnishHidden(bool hidden);

    // ===================================================================================
    // Partner offices and mirror stores (store_partners.cpp)

    // The partner's read-only mirror store (built again only when the partner's shared
    // "t" changes), or nullptr when the partner shares no departments or its shared data
    // could not be read. The store keeps it; the pointer lives as long as this store.
    VekStore *mirrorOf(const PartnerOffice &partner);
    QList<const PartnerOffice *> sidePartners() const;
    const PartnerOffice *floorPartner() const;
    const PartnerOffice *viewedPartner() const;
    QSizeF houseSize() const;
    QCoro::Task<> loadPartners();
    // POST /api/partner/<operation>: (error text, none) or (none, the reply object).
    QCoro::Task<std::pair<std::optional<QString>, std::optional<Json>>> partnerCall(PartnerOp operation, Json body);

    // ===================================================================================
    // Studio hooks, videos and trends (store_studio.cpp)

    // The hook sets of the done tasks, newest first (cached until the tasks change).
    const QList<HookSet> &hookSets();
    int openHookSets();
    std::optional<QString> hookClosedWhy(const HookSet &set) const;
    const VideoItem *hookVideo(const HookSet &set) const;
    int pendingVideos() const;
    QCoro::Task<> setHookDone(HookSet set, bool done);
    // Records the owner's pick with the engine and hands it to the set's agent.
    QCoro::Task<> pickHook(HookSet set, Hook hook);
    // Records the review ("approved", "rework" or "new") and hands the video on: to
    // publishing when approved with publish, to editing for rework. A refused post puts
    // the old mark back, asks nobody and gives its error text.
    QCoro::Task<std::optional<QString>> reviewVideo(VideoItem video, QString status, QString note, bool publish = true);
    // Sets the review mark of the item with this file (none takes it off) in the list here
    // and notifies; the engine learns it from the review post or a contractor's rework.
    void markVideo(const QString &file, const std::optional<QString> &mark);
    QCoro::Task<> loadVideos();
    QCoro::Task<> loadTrends();
    QCoro::Task<> refreshTrends();

Q_SIGNALS:
    // The store changed; emitted once per burst of changes.
    void changed();

private:
    std::shared_ptr<StaffDirectory> m_directory;

    // Connection steps
    QCoro::Task<> _pickServer(int g);
    QCoro::Task<std::optional<QString>> _directServer();
    QCoro::Task<> _retryLater(int g);
    QCoro::Task<> _relayWatch(int g);
    // One event stream: its handle, and the events held until the state they follow is
    // applied (store_connect.cpp).
    struct EventFeed;
    // Ends the current stream and opens the next, returning once it is open or has failed;
    // its events are held until _releaseEvents.
    QCoro::Task<std::shared_ptr<EventFeed>> _openStream(int g);
    QCoro::Task<> _readStream(int g, VekApi client, std::shared_ptr<EventFeed> stream);
    void _releaseEvents(EventFeed &stream);
    // Pings a direct engine whose stream stays quiet; a failed ping ends the stream.
    QCoro::Task<> _watchStream(int g, VekApi client, std::shared_ptr<EventFeed> stream);
    // Asks the watch for a ping now (a send timed out).
    void _checkLive();
    QCoro::Task<> _listen(int g, std::shared_ptr<EventFeed> stream);
    // Raises the generation: every step of the old one stops, its stream ends at once.
    void newGeneration();
    void endStream();
    // The way out of the sample office: its generation and streams end, its documents go.
    void dropSample(DemoOffice &office);
    // Empties what the office shows: staff, departments, tasks, chats, feed, stickers.
    void forgetOffice();
    void _registerPush();
    QCoro::Task<> loadToken();
    QCoro::Task<> storeToken(QString token);
    void useApi(VekApi next); // (store.cpp)
    void closeRelay();
    // True when the store is gone or the generation moved on since g.
    static bool stale(const QPointer<VekStore> &self, int g) { return !self || self->gen != g; }
    // A document fetched for the generation that asked for it.
    struct Fetched {
        bool current = false;      // the store lives and its generation did not move on
        std::optional<Json> reply; // the reply, when the fetch succeeded
        QString error;             // the failure's owner-facing text, when it failed
    };
    // GETs path with the current client. Unless the result is current, the caller must not
    // touch the store: it may be gone. (store_office.cpp)
    QCoro::Task<Fetched> _fetch(QString path, Query query = {}, qint64 timeoutMs = VekApi::getTimeoutMs);

    // Events, asking and the outbox
    void applyTask(const Json &taskJson);
    void applyPartnerEvent(const Json &event);
    void applyMessengerEvent(const QString &channel, const Json &event);
    QString outboxOwner() const;
    QList<Json> readOutbox() const;
    // Stores the outbox and writes it through; false when the file did not take it.
    bool writeOutbox(const QList<Json> &records);
    QString newRecordId();
    // Queues a message; false when it waits in memory only.
    bool _enqueue(const QString &agentId, const QString &text, const std::optional<QString> &label,
                  const QString &owner, std::optional<QString> recordId = std::nullopt);
    void refreshLog(const QString &agentId);
    // After a send timed out while online: flushes again with a back-off (store_ask.cpp).
    QCoro::Task<> _flushLater(int g);
    bool m_flushAgain = false; // a flush was asked for while one was running
    int m_flushLaterGen = -1;  // the generation whose back-off flush runs
    std::shared_ptr<EventFeed> m_feed; // the current generation's stream

    // Documents
    void commitMeta(MetaDoc doc, Json meta);
    void commitState(StateDoc doc);
    // The state without the agents that were not kept (while staff were left out).
    Json keptState(const Json &state) const;
    void updateLimitNote();
    QCoro::Task<> _refreshIcons(QStringList names);
    QCoro::Task<bool> loadSticker(QString agentId, qint64 v);
    void rebuildStaffIndex();
    Json *staffNode(const QString &staffId);

    QString petNameOf(bool dog) const;

    // Seats, furnishing, partners
    // Writes a manual seat (held within the zone, rounded) and moves the desk: a new
    // layout when apply is set or the member had no furniture yet, else only this desk.
    void _setSeat(const QString &staffId, bool turnedDesk, double x, double z, bool apply = false);
    // POST /api/furnish: the owner's error text, or none.
    QCoro::Task<std::optional<QString>> postFurnish(Json body);
    // A partner's mirror follows its record (statuses, stickers) when it is built, when the
    // partner records change and when a sticker picture arrives: never from a frame.
    void _mirrorStatus(VekStore &mirror, const PartnerOffice &partner);
    void _mirrorStickers(VekStore &mirror, const Json &avatars);
    void _syncMirrors();
    QCoro::Task<> fetchMirrorAvatar(QString source, QString version);

    Json m_meta = Json::object();
    quint64 m_metaVersion = 0;
    std::shared_ptr<const Json> m_style;
    QHash<QString, qsizetype> m_staffIndex;
    QHash<QString, quint64> m_logRevisions;
    quint64 m_logSerial = 0;
    mutable std::optional<OrderedMap<QString>> m_closedBubbles;
    ThemeNotifier m_theme;
    TextNotifier m_night;
    QString m_token;
    FurnishSaving m_saving;
    bool m_dirty = false;
    quint64 m_changeCount = 0;
};

} // namespace vek
