#pragma once

#include "vek_office/core/base/json_read.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoroasyncgenerator.h>
#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vek {

// What a relayed request carries besides method and path.
struct RelayPayload {
    std::optional<QString> body;     // a JSON request's body text
    std::optional<QByteArray> bytes; // raw bytes, sent as base64; win over body
    QString ct;                      // content type of raw bytes
};

// The app's side of the cloud relay: when the engine cannot be reached directly, requests
// and events travel as records of a realtime database under relay/<channel>/. The app
// writes request records (req/<id>), the engine answers under res/<device>/<id>, appends
// event records under ev/<key> and keeps its heartbeat "up" fresh.
//
// Failures: TimeoutError for the time limits ("облако не отвечает" when the response
// stream does not open), NetError for everything else ("облако <status>",
// "облако закрыло поток"). All on the UI thread.
class Relay final : public QObject {
    Q_OBJECT
public:
    // A relay for one office token; nothing is sent yet.
    explicit Relay(const QString &token, QObject *parent = nullptr);
    ~Relay() override;

    // The channel shared with the engine: SHA-256 of the fixed prefix and the token, in hex.
    static QString channelOf(const QString &token);

    // The realtime database's address: the cloud project's (CloudConfig::databaseUrl, the
    // same database as the office link), unless overridden by setDatabaseUrl (tests; an
    // empty text drops the override).
    static QString databaseUrl();
    static void setDatabaseUrl(const QString &url);

    QString channel() const { return m_channel; }
    // This instance's id; the engine writes its answers under it.
    QString device() const { return m_device; }
    // The largest time stamp seen in a response record, 0 before the first.
    qint64 serverTime() const { return m_serverTime; }
    // Whether this device's response stream is open or opening; false once it ended
    // (the next call opens another).
    bool listening() const { return m_resReady != nullptr; }

    // True when the engine's heartbeat is younger than three minutes. Never fails.
    QCoro::Task<bool> alive();
    // Sends one request record and waits up to timeoutMs for its response record
    // (a JSON object with "s", "b", "b64", "t").
    QCoro::Task<Json> call(QString method, QString pathQuery, qint64 timeoutMs, RelayPayload payload = {});
    // The engine's events from the event log, starting a little before the last known
    // server time. Keys already delivered by this relay are not delivered again.
    QCoro::AsyncGenerator<Json> events();
    // Drops the response stream and stops the main client; waiting calls end with their
    // own time-outs.
    void close();

    // A response record's body: base64-decoded when "b64" is true, else the UTF-8 of "b".
    static QByteArray bodyBytes(const Json &record);

private:
    struct Waiting;
    struct Readiness;

    QUrl _u(const QString &subPath, const QList<QPair<QString, QString>> &query = {}) const;
    // Completes when this device's response stream is open; concurrent callers share one
    // opening.
    QCoro::Task<> _ensureRes();
    // Reads the response stream for as long as it is the current one.
    QCoro::Task<> listenRes(std::shared_ptr<Readiness> ready);
    void _dropRes();
    // Drops the response stream; an opening still under way fails with why.
    void dropRes(std::exception_ptr why);
    // Takes one response record: raises the server time, deletes it, answers its call.
    void _got(const QString &id, const Json &value);
    // False when key was delivered already; else notes it, forgetting the oldest beyond 400.
    bool remember(const QString &key);
    void sendDelete(const QString &subPath);
    void requireDatabase() const;

    QString m_channel;
    QString m_device;
    QNetworkAccessManager *m_http = nullptr;
    QHash<QString, std::shared_ptr<Waiting>> m_pending;
    std::shared_ptr<Readiness> m_resReady;
    QNetworkAccessManager *m_resHttp = nullptr;
    qint64 m_serverTime = 0;
    bool m_closed = false;
    // Event keys already delivered, oldest first; kept across the event streams of this
    // relay so that a reconnect does not deliver a chat line twice.
    QList<QString> m_seenOrder;
    QSet<QString> m_seen;
};

} // namespace vek
