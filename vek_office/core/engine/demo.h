#pragma once

#include "vek_office/core/base/json_read.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoroasyncgenerator.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace vek {

// What the sample office cannot do; the engine client turns it into a 403 with this text.
class DemoUnavailable : public std::runtime_error {
public:
    DemoUnavailable();
    static QString text(); // "В примере офиса это недоступно. Подключи свой офис."
};

// The built-in sample office, the coffee shop «Зерно»: answers the engine client's
// requests from the app's own assets and plays a canned exchange when the owner gives a
// task. Its data starts from the asset on the first request and only changes in memory.
// Never touches the network. Timed steps use vek::Clock.
class DemoOffice final : public QObject {
    Q_OBJECT
public:
    // The sample office of the app's own assets.
    explicit DemoOffice(QObject *parent = nullptr);
    // One whose office.json and avatars/ live in assetRoot (tests use broken copies).
    explicit DemoOffice(QString assetRoot, QObject *parent = nullptr);
    ~DemoOffice() override;
    // The sample office as the app shares it. The last holder may let go of it inside one
    // of its own calls (a timed step's event ends a stream that held the last copy): it is
    // then deleted from the event loop, once that call has returned.
    static std::shared_ptr<DemoOffice> make();

    // The answer to a GET of url's path (and query); throws DemoUnavailable for a path the
    // sample office does not know, and the load's failure when the asset is broken.
    Json get(const QUrl &url);
    // {"ok": true} for the commands it knows; throws DemoUnavailable otherwise.
    Json post(const QUrl &url, const Json &body);
    // The sample office's events from now on; events sent while nobody listens are lost.
    // Ends when the office is closed.
    QCoro::AsyncGenerator<Json> events();
    // An avatar picture "/avatars/<name>.png", or none.
    std::optional<QByteArray> bytes(const QUrl &url) const;
    // Ends every event stream.
    void close();

    int asks() const { return m_asks; }

Q_SIGNALS:
    // The event bus: every event as it is sent.
    void sent(const vek::Json &event);
    void closed();

private:
    struct Listener;

    Json &_load();
    void _ask(Json &data, const QString &agentId, const QString &text);
    // The timed steps of an ask.
    void startAsk(const QString &taskId, const QString &agentId);
    void finishAsk(const QString &taskId, const QString &agentId, const QString &name);
    Json *findTask(const QString &taskId);
    void makeIdle(const Json &body, bool onlyStuck);
    void setStatus(const QString &agentId, const QString &status, const QString &activity);
    void send(Json event);
    static QCoro::AsyncGenerator<Json> listen(std::shared_ptr<Listener> listener);

    QString m_root;
    std::optional<Json> m_data;
    int m_asks = 0;
    bool m_closed = false;
};

} // namespace vek
