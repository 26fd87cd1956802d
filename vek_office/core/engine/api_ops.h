#pragma once

// The engine client's operations. Each coroutine holds its own copy of the client, so it
// keeps its connection alive to the end whatever happens to the caller's handle. The
// requests, the event stream and plain bytes are in api.cpp; files, media and frames in
// api_files.cpp.

#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/http_exchange.h"
#include "vek_office/core/engine/relay.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <qcoroasyncgenerator.h>

namespace vek {

struct VekApi::Ops {
    static QNetworkRequest request(const VekApi &api, const QUrl &url);
    static QNetworkAccessManager &http(const VekApi &api);
    // Waits for the whole reply and decodes it; a large one (an office of thousands of
    // staff sends megabytes) off the UI thread, so the window keeps answering meanwhile.
    static QCoro::Task<Json> decoded(Exchange &ex);
    static QCoro::Task<Json> viaRelay(VekApi api, QString method, QUrl url, qint64 timeoutMs, RelayPayload payload);

    template <typename Action>
    static auto viaDemo(Action &&action)
    {
        try {
            return action();
        } catch (const DemoUnavailable &) {
            throw VekApiError(DemoUnavailable::text(), 403);
        }
    }

    static QCoro::Task<Json> get(VekApi api, QString path, Query query, qint64 timeoutMs);
    static QCoro::Task<Json> post(VekApi api, QString path, Json body, qint64 timeoutMs);
    static QCoro::AsyncGenerator<Json> events(VekApi api, std::shared_ptr<StreamControl> control);
    static QCoro::Task<std::optional<QByteArray>> bytes(VekApi api, QString url, qint64 relayTimeoutMs,
                                                        qint64 directTimeoutMs);
    // The status of a relay response record: a number as an integer, anything else 500.
    static int recordStatus(const Json &record);

    // -- files, media and frames

    static void refuseInSample(const VekApi &api);
    static QCoro::Task<Json> upload(VekApi api, QString path, QByteArray bytes, QString contentType);
    static QCoro::Task<QString> uploadIcon(VekApi api, QByteArray png);
    static QCoro::Task<Json> uploadFile(VekApi api, QString localPath, QString name, qint64 size, Progress progress);
    // A refusal from a status other than 200 in a file transfer.
    [[noreturn]] static void refuseStatus(int status, const QByteArray &body);
    static QCoro::Task<QString> download(VekApi api, QString enginePath, QString name, Progress progress,
                                         StillWanted stillWanted);
    static QCoro::Task<QString> liteVideo(VekApi api, Query query, StillWanted stillWanted, LiteStatus status,
                                          LiteTexts texts);
    static QCoro::Task<> reveal(VekApi api, QString path, bool open);
    static QCoro::Task<Json> fileInfo(VekApi api, QString path);
    static QCoro::Task<std::optional<BrowserFrame>> browserFrame(VekApi api, QString tab, qint64 after);
    static QCoro::Task<QByteArray> picture(VekApi api, QString url);
};

} // namespace vek
