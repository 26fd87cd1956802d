#include "fake_rtdb.h"

#include "async_wait.h"
#include "vek_office/core/engine/relay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringDecoder>
#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace vektest {

namespace {

// The tree keeps keys sorted, as the database orders them.
using Tree = nlohmann::json;
using Path = std::vector<std::string>;

Path split(const std::string &path)
{
    Path out;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            out.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

Path split(const QString &path)
{
    return split(path.toStdString());
}

std::string join(const Path &path, size_t from = 0)
{
    std::string out;
    for (size_t i = from; i < path.size(); ++i)
        out += "/" + path[i];
    return out.empty() ? "/" : out;
}

bool startsWith(const Path &path, const Path &prefix)
{
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

const Tree *find(const Tree &root, const Path &path)
{
    const Tree *node = &root;
    for (const std::string &key : path) {
        if (!node->is_object())
            return nullptr;
        const auto it = node->find(key);
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node;
}

Tree valueAt(const Tree &root, const Path &path)
{
    const Tree *node = find(root, path);
    return node ? *node : Tree();
}

// Null removes the node and parents left empty, as the database keeps no empty objects.
void store(Tree &root, const Path &path, Tree value)
{
    if (value.is_object() && value.empty())
        value = nullptr;
    if (path.empty()) {
        root = value.is_null() ? Tree::object() : std::move(value);
        return;
    }
    if (value.is_null()) {
        std::vector<Tree *> chain{&root};
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            Tree *node = chain.back();
            if (!node->is_object() || !node->contains(path[i]))
                return;
            chain.push_back(&(*node)[path[i]]);
        }
        if (!chain.back()->is_object())
            return;
        chain.back()->erase(path.back());
        for (size_t i = chain.size() - 1; i > 0 && chain[i]->empty(); --i)
            chain[i - 1]->erase(path[i - 1]);
        return;
    }
    Tree *node = &root;
    for (const std::string &key : path) {
        if (!node->is_object())
            *node = Tree::object();
        node = &(*node)[key];
    }
    *node = std::move(value);
}

void resolveTimestamps(Tree &value, qint64 now)
{
    if (!value.is_object())
        return;
    if (value.size() == 1 && value.contains(".sv") && value[".sv"] == "timestamp") {
        value = now;
        return;
    }
    for (auto &[key, child] : value.items())
        resolveTimestamps(child, now);
}

// Keys from startAt onward, for a query ordered by key.
Tree filtered(const Tree &value, const std::optional<std::string> &startAt)
{
    if (!startAt || !value.is_object())
        return value;
    Tree out = Tree::object();
    for (const auto &[key, child] : value.items())
        if (key >= *startAt)
            out[key] = child;
    return out.empty() ? Tree() : out;
}

std::string eventText(const char *name, const std::string &data)
{
    return std::string("event: ") + name + "\ndata: " + data + "\n\n";
}

std::string change(const char *name, const std::string &path, const Tree &data)
{
    return eventText(name, Tree{{"path", path}, {"data", data}}.dump());
}

vek::Json toOrdered(const Tree &value)
{
    return vek::Json::parse(value.dump());
}

Tree fromOrdered(const vek::Json &value)
{
    return Tree::parse(value.dump());
}

} // namespace

struct FakeRtdb::Impl {
    struct Listener {
        Path path;
        std::optional<std::string> startAt;
        std::deque<std::string> out;
        enum class End { none, clean, drop } end = End::none;
        bool silent = false;
    };
    struct Failure {
        QByteArray method;
        Path prefix;
        int status;
    };

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<qint64> fixedTime{0};

    mutable std::mutex mutex;
    std::condition_variable changed;
    Tree root = Tree::object();
    std::vector<std::shared_ptr<Listener>> listeners;
    QList<Recorded> log;
    QList<Failure> failures;
    QString auth;
    bool silent = false;
    std::function<void(const QString &, const vek::Json &)> hook;

    qint64 now() const
    {
        const qint64 fixed = fixedTime;
        return fixed ? fixed : QDateTime::currentMSecsSinceEpoch();
    }

    // Tells every listener about a write at path; the lock is held.
    void notify(const Path &path, const Tree *patchChildren)
    {
        for (const auto &l : listeners) {
            if (l->end != Listener::End::none)
                continue;
            if (startsWith(path, l->path) && path.size() > l->path.size()) {
                if (l->startAt && path[l->path.size()] < *l->startAt)
                    continue;
                const Tree &data = patchChildren ? *patchChildren : valueAt(root, path);
                l->out.push_back(change(patchChildren ? "patch" : "put", join(path, l->path.size()), data));
            } else if (path == l->path && patchChildren) {
                l->out.push_back(change("patch", "/", filtered(*patchChildren, l->startAt)));
            } else if (startsWith(l->path, path)) {
                l->out.push_back(change("put", "/", filtered(valueAt(root, l->path), l->startAt)));
            }
        }
        changed.notify_all();
    }

    void write(const Path &path, Tree value, bool fromClient)
    {
        std::function<void(const QString &, const vek::Json &)> after;
        Tree stored;
        {
            std::lock_guard lock(mutex);
            resolveTimestamps(value, now());
            store(root, path, std::move(value));
            notify(path, nullptr);
            stored = valueAt(root, path);
            if (fromClient)
                after = hook;
        }
        if (after)
            after(QString::fromStdString(join(path)).mid(1), toOrdered(stored));
    }

    void update(const Path &path, Tree children, bool fromClient)
    {
        std::function<void(const QString &, const vek::Json &)> after;
        Tree stored;
        {
            std::lock_guard lock(mutex);
            resolveTimestamps(children, now());
            for (const auto &[key, child] : children.items()) {
                Path at = path;
                for (const std::string &piece : split(key))
                    at.push_back(piece);
                store(root, at, child);
            }
            notify(path, &children);
            stored = valueAt(root, path);
            if (fromClient)
                after = hook;
        }
        if (after)
            after(QString::fromStdString(join(path)).mid(1), toOrdered(stored));
    }

    void endStreams(const Path &path, const char *event, const std::string &data)
    {
        std::lock_guard lock(mutex);
        for (const auto &l : listeners) {
            if (l->path != path || l->end != Listener::End::none)
                continue;
            l->out.push_back(eventText(event, data));
            l->end = Listener::End::clean;
        }
        changed.notify_all();
    }

    static void fail(httplib::Response &res, int status, const char *error)
    {
        res.status = status;
        res.set_content(Tree{{"error", error}}.dump(), "application/json");
    }

    void serve(const httplib::Request &req, httplib::Response &res)
    {
        Recorded rec;
        rec.method = QByteArray::fromStdString(req.method);
        const auto q = req.target.find('?');
        rec.path = QByteArray::fromStdString(req.target.substr(0, q));
        if (q != std::string::npos)
            rec.rawQuery = QByteArray::fromStdString(req.target.substr(q + 1));
        for (const auto &[k, v] : req.headers)
            rec.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        rec.body = QByteArray::fromStdString(req.body);

        std::string target = QUrl::fromPercentEncoding(rec.path).toStdString();
        if (!target.ends_with(".json")) {
            fail(res, 404, "not found");
            return;
        }
        const Path path = split(target.substr(0, target.size() - 5));
        {
            std::lock_guard lock(mutex);
            log.append(rec);
            if (!auth.isEmpty() && QString::fromStdString(req.get_param_value("auth")) != auth) {
                fail(res, 401, "Permission denied");
                return;
            }
            for (const Failure &f : std::as_const(failures)) {
                if ((f.method.isEmpty() || f.method == rec.method) && startsWith(path, f.prefix)) {
                    fail(res, f.status, "refused by the test");
                    return;
                }
            }
        }

        std::optional<std::string> startAt;
        if (req.has_param("startAt")) {
            const Tree key = Tree::parse(req.get_param_value("startAt"), nullptr, false);
            if (!key.is_string()) {
                fail(res, 400, "startAt must be a JSON text");
                return;
            }
            startAt = key.get<std::string>();
        }
        if (req.has_param("orderBy") && req.get_param_value("orderBy") != "\"$key\"") {
            fail(res, 400, "only orderBy=\"$key\" is known here");
            return;
        }

        if (req.method == "GET") {
            if (req.get_header_value("accept").find("text/event-stream") != std::string::npos) {
                listen(path, startAt, res);
                return;
            }
            std::lock_guard lock(mutex);
            res.set_content(filtered(valueAt(root, path), startAt).dump(), "application/json");
        } else if (req.method == "PUT" || req.method == "PATCH") {
            Tree value = Tree::parse(req.body, nullptr, false);
            if (value.is_discarded() || (req.method == "PATCH" && !value.is_object())) {
                fail(res, 400, "Invalid data; couldn't parse JSON object, array, or value.");
                return;
            }
            if (req.method == "PUT")
                write(path, value, true);
            else
                update(path, value, true);
            std::lock_guard lock(mutex);
            Tree answer = value;
            resolveTimestamps(answer, now());
            res.set_content(answer.dump(), "application/json");
        } else if (req.method == "DELETE") {
            write(path, nullptr, true);
            res.set_content("null", "application/json");
        } else {
            fail(res, 405, "method not allowed");
        }
    }

    void listen(const Path &path, const std::optional<std::string> &startAt, httplib::Response &res)
    {
        auto listener = std::make_shared<Listener>();
        listener->path = path;
        listener->startAt = startAt;
        {
            std::lock_guard lock(mutex);
            listener->silent = silent;
            if (!silent)
                listener->out.push_back(change("put", "/", filtered(valueAt(root, path), startAt)));
            listeners.push_back(listener);
        }
        res.status = 200;
        res.set_chunked_content_provider("text/event-stream", [this, listener](size_t, httplib::DataSink &sink) {
            const auto forget = [&] {
                std::lock_guard lock(mutex);
                std::erase(listeners, listener);
            };
            for (;;) {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
                    return !listener->out.empty() || listener->end != Listener::End::none || stopping;
                });
                while (!listener->out.empty() && !listener->silent) {
                    const std::string text = listener->out.front();
                    listener->out.pop_front();
                    lock.unlock();
                    if (!sink.write(text.data(), text.size())) {
                        forget();
                        return false;
                    }
                    lock.lock();
                }
                if (stopping || listener->end == Listener::End::drop) {
                    lock.unlock();
                    forget();
                    return false;
                }
                if (listener->end == Listener::End::clean && listener->out.empty()) {
                    lock.unlock();
                    forget();
                    sink.done();
                    return true;
                }
                lock.unlock();
                if (!sink.is_writable()) {
                    forget();
                    return false;
                }
            }
        });
    }
};

FakeRtdb::FakeRtdb()
    : d(std::make_unique<Impl>())
{
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->serve(req, res); };
    d->server.Get(".*", handler);
    d->server.Put(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Delete(".*", handler);
    d->server.Post(".*", handler);
    d->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a look each millisecond until it runs
}

FakeRtdb::~FakeRtdb()
{
    d->stopping = true;
    {
        std::lock_guard lock(d->mutex);
        d->changed.notify_all();
    }
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString FakeRtdb::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

vek::Json FakeRtdb::value(const QString &path) const
{
    std::lock_guard lock(d->mutex);
    return toOrdered(valueAt(d->root, split(path)));
}

void FakeRtdb::put(const QString &path, const vek::Json &value)
{
    d->write(split(path), fromOrdered(value), false);
}

void FakeRtdb::patch(const QString &path, const vek::Json &children)
{
    d->update(split(path), fromOrdered(children), false);
}

void FakeRtdb::setTime(qint64 ms)
{
    d->fixedTime = ms;
}

qint64 FakeRtdb::time() const
{
    return d->now();
}

void FakeRtdb::failRequests(const QByteArray &method, const QString &pathPrefix, int status)
{
    std::lock_guard lock(d->mutex);
    d->failures.append({method, split(pathPrefix), status});
}

void FakeRtdb::clearFailures()
{
    std::lock_guard lock(d->mutex);
    d->failures.clear();
}

void FakeRtdb::requireAuth(const QString &token)
{
    std::lock_guard lock(d->mutex);
    d->auth = token;
}

void FakeRtdb::setSilent(bool silent)
{
    std::lock_guard lock(d->mutex);
    d->silent = silent;
    if (silent)
        return;
    for (const auto &l : d->listeners) {
        if (!l->silent)
            continue;
        l->silent = false;
        l->out.push_front(change("put", "/", filtered(valueAt(d->root, l->path), l->startAt)));
    }
    d->changed.notify_all();
}

int FakeRtdb::listeners(const QString &path) const
{
    const Path p = split(path);
    std::lock_guard lock(d->mutex);
    return int(std::count_if(d->listeners.begin(), d->listeners.end(), [&](const auto &l) {
        return l->path == p && l->end == Impl::Listener::End::none;
    }));
}

bool FakeRtdb::waitListeners(const QString &path, int n, int timeoutMs) const
{
    return waitUntil([&] { return listeners(path) >= n; }, timeoutMs);
}

void FakeRtdb::keepAlive()
{
    std::lock_guard lock(d->mutex);
    for (const auto &l : d->listeners)
        l->out.push_back(eventText("keep-alive", "null"));
    d->changed.notify_all();
}

void FakeRtdb::sendRaw(const std::string &bytes)
{
    std::lock_guard lock(d->mutex);
    for (const auto &l : d->listeners)
        l->out.push_back(bytes);
    d->changed.notify_all();
}

void FakeRtdb::cancel(const QString &path)
{
    d->endStreams(split(path), "cancel", "null");
}

void FakeRtdb::revoke(const QString &path)
{
    d->endStreams(split(path), "auth_revoked", "\"credential is no longer valid\"");
}

void FakeRtdb::dropStreams()
{
    std::lock_guard lock(d->mutex);
    for (const auto &l : d->listeners)
        l->end = Impl::Listener::End::drop;
    d->changed.notify_all();
}

QList<Recorded> FakeRtdb::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

QList<Recorded> FakeRtdb::requests(const QByteArray &method, const QString &pathPrefix) const
{
    const QByteArray prefix = '/' + pathPrefix.toUtf8();
    QList<Recorded> out;
    for (const Recorded &r : requests())
        if (r.method == method && QUrl::fromPercentEncoding(r.path).toUtf8().startsWith(prefix))
            out.append(r);
    return out;
}

void FakeRtdb::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

void FakeRtdb::onWrite(std::function<void(const QString &, const vek::Json &)> hook)
{
    std::lock_guard lock(d->mutex);
    d->hook = std::move(hook);
}

void FakeRtdb::dropClosedClients()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool FakeRtdb::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return pumpUntil(done, timeoutMs);
}

// ---------------------------------------------------------------------------------------

struct EngineBot::Impl {
    FakeRtdb &db;
    QString token;
    QString channel;
    std::string host;
    int port = 0;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<QString, vek::Json>> queue; // request id, record
    bool held = false;
    bool stopping = false;
    std::atomic<int> answered{0};
    std::thread worker;

    Impl(FakeRtdb &db, const QString &token, const QString &engineBaseUrl)
        : db(db)
        , token(token)
        , channel(vek::Relay::channelOf(token))
    {
        const QUrl url(engineBaseUrl);
        host = url.host().toStdString();
        port = url.port(80);
    }

    QString path(const QString &sub) const { return QStringLiteral("relay/") + channel + QLatin1Char('/') + sub; }

    void run()
    {
        httplib::Client engine(host, port);
        engine.set_read_timeout(std::chrono::seconds(30));
        engine.set_url_encode(false); // the record carries the path already encoded
        for (;;) {
            std::pair<QString, vek::Json> next;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || (!held && !queue.empty()); });
                if (stopping)
                    return;
                next = std::move(queue.front());
                queue.pop_front();
            }
            answer(engine, next.first, next.second);
        }
    }

    void answer(httplib::Client &engine, const QString &id, const vek::Json &record)
    {
        const std::string method = record.value("m", "GET");
        const std::string target = record.value("p", "/");
        const std::string device = record.value("d", "");
        std::string body = record.value("b", "");
        std::string type = "application/json";
        if (record.value("b64", false)) {
            body = QByteArray::fromBase64(QByteArray::fromStdString(body)).toStdString();
            type = record.value("ct", "application/octet-stream");
        }
        httplib::Headers headers{{"authorization", "Bearer " + token.toStdString()}};
        const httplib::Result result = method == "POST" ? engine.Post(target, headers, body, type)
                                                        : engine.Get(target, headers);
        vek::Json response = {{"t", {{".sv", "timestamp"}}}};
        if (!result) {
            response["s"] = 502;
            response["b"] = R"({"error":"engine unreachable"})";
        } else {
            response["s"] = result->status;
            const QByteArray bytes = QByteArray::fromStdString(result->body);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(bytes);
            const std::string replyType = result->get_header_value("Content-Type");
            const bool textual = !utf8.hasError() && (replyType.find("json") != std::string::npos
                                                       || replyType.starts_with("text/"));
            if (textual) {
                response["b"] = text.toStdString();
            } else {
                response["b"] = bytes.toBase64().toStdString();
                response["b64"] = true;
            }
        }
        db.put(path(QStringLiteral("res/%1/%2").arg(QString::fromStdString(device), id)), response);
        db.remove(path(QStringLiteral("req/") + id));
        ++answered;
    }
};

EngineBot::EngineBot(FakeRtdb &db, const QString &token, const QString &engineBaseUrl)
    : d(std::make_shared<Impl>(db, token, engineBaseUrl))
{
    const QString requests = d->path(QStringLiteral("req/"));
    db.onWrite([weak = std::weak_ptr<Impl>(d), requests](const QString &path, const vek::Json &value) {
        const auto impl = weak.lock();
        if (!impl || !path.startsWith(requests) || !value.is_object())
            return;
        std::lock_guard lock(impl->mutex);
        impl->queue.emplace_back(path.mid(requests.size()), value);
        impl->wake.notify_all();
    });
    d->worker = std::thread([impl = d.get()] { impl->run(); });
}

EngineBot::~EngineBot()
{
    d->db.onWrite(nullptr);
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        d->wake.notify_all();
    }
    d->worker.join();
}

QString EngineBot::channel() const
{
    return d->channel;
}

QString EngineBot::path(const QString &sub) const
{
    return d->path(sub);
}

void EngineBot::beat(qint64 ms)
{
    d->db.put(path(QStringLiteral("up")), vek::Json{{"t", ms}});
}

void EngineBot::beatNow()
{
    d->db.put(path(QStringLiteral("up")), vek::Json{{"t", {{".sv", "timestamp"}}}});
}

void EngineBot::event(const QString &key, const vek::Json &events)
{
    d->db.put(path(QStringLiteral("ev/") + key), events.dump());
}

void EngineBot::hold(bool held)
{
    std::lock_guard lock(d->mutex);
    d->held = held;
    d->wake.notify_all();
}

int EngineBot::answered() const
{
    return d->answered;
}

} // namespace vektest
