#include "fake_http.h"

#include "async_wait.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace vektest {

QByteArray Recorded::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

Reply Reply::json(const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

Reply Reply::text(const QByteArray &body, int status)
{
    Reply r = json(body, status);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

void ReplyGate::open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_cv.notify_all();
}

bool ReplyGate::waitReached(int n, int timeoutMs) const
{
    return pumpUntil([&] { return reached() >= n; }, timeoutMs);
}

bool ReplyGate::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool ReplyGate::pass(const std::atomic<bool> &stop)
{
    ++m_reached;
    std::unique_lock lock(m_mutex);
    while (!m_open && !stop)
        m_cv.wait_for(lock, std::chrono::milliseconds(20));
    return m_open && !stop;
}

namespace {

class StreamImpl final : public Stream {
public:
    void write(const QByteArray &bytes) override
    {
        std::lock_guard lock(mutex);
        queue.push_back(bytes);
        cv.notify_all();
    }
    void close() override
    {
        std::lock_guard lock(mutex);
        ending = End::clean;
        cv.notify_all();
    }
    void drop() override
    {
        std::lock_guard lock(mutex);
        ending = End::drop;
        cv.notify_all();
    }
    bool opened() const override { return connected.load(); }
    bool live() const override { return connected.load() && !over.load(); }
    bool waitLetGo(int timeoutMs) override
    {
        probing = true;
        return pumpUntil([this] { return over.load(); }, timeoutMs);
    }

    enum class End { none, clean, drop };
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<QByteArray> queue;
    End ending = End::none;
    std::atomic<bool> connected{false};
    std::atomic<bool> over{false};    // the response is done, however it ended
    std::atomic<bool> probing{false}; // write comment lines while idle, to see the client go
};

} // namespace

bool Stream::waitOpened(int timeoutMs) const
{
    return pumpUntil([this] { return opened(); }, timeoutMs);
}

struct FakeHttpServer::Impl {
    struct StreamRoute {
        Reply::Framing framing;
        int status;
        QByteArray contentType;
        std::deque<std::shared_ptr<StreamImpl>> ready; // handed to tests, not yet connected
    };
    struct Route {
        std::function<Reply(const Recorded &)> handler;
        std::shared_ptr<StreamRoute> stream;
    };

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    // Requests whose reply is not handed over yet, and those of them held at a gate.
    std::atomic<int> owing{0};
    std::atomic<int> atGate{0};

    mutable std::mutex mutex;
    std::map<std::pair<QByteArray, QByteArray>, Route> routes;
    QList<Recorded> log;
    std::condition_variable stopCv;
    std::mutex stopMutex;
    QList<std::shared_ptr<StreamImpl>> allStreams;

    // A request held on purpose, for held(): while it waits at a gate, or streams.
    struct Holding {
        QByteArray path;
        std::function<bool()> stillHeld; // false as soon as the test let it go
    };
    std::list<Holding> holding; // guarded by mutex

    // Counts a request as held for as long as it lives and stillHeld() says so.
    class Hold {
    public:
        Hold(Impl &impl, QByteArray path, std::function<bool()> stillHeld)
            : m_impl(impl)
        {
            std::lock_guard lock(m_impl.mutex);
            m_it = m_impl.holding.insert(m_impl.holding.end(), Holding{std::move(path), std::move(stillHeld)});
        }
        ~Hold()
        {
            std::lock_guard lock(m_impl.mutex);
            m_impl.holding.erase(m_it);
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        Impl &m_impl;
        std::list<Holding>::iterator m_it;
    };

    // Passes a gate, the request held while it waits. False when the server stopped first.
    bool passGate(const std::shared_ptr<ReplyGate> &gate, const QByteArray &path)
    {
        const Hold hold(*this, path, [gate] { return !gate->isOpen(); });
        ++atGate;
        const bool passed = gate->pass(stopping);
        --atGate;
        return passed;
    }

    // Sleeps, waking early when the server stops. False when stopped.
    bool nap(int ms)
    {
        if (ms <= 0)
            return !stopping;
        std::unique_lock lock(stopMutex);
        stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
        return !stopping;
    }

    static Recorded record(const httplib::Request &req)
    {
        Recorded r;
        r.method = QByteArray::fromStdString(req.method);
        const std::string &target = req.target;
        const auto q = target.find('?');
        r.path = QByteArray::fromStdString(q == std::string::npos ? target : target.substr(0, q));
        if (q != std::string::npos)
            r.rawQuery = QByteArray::fromStdString(target.substr(q + 1));
        for (const auto &[k, v] : req.headers)
            r.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        r.body = QByteArray::fromStdString(req.body);
        return r;
    }

    void serve(const httplib::Request &req, httplib::Response &res)
    {
        // Owed until the reply is handed over: at the end of this call, or once its body
        // has been written when a content provider writes it later.
        ++owing;
        const std::shared_ptr<void> owed(nullptr, [this](void *) { --owing; });
        const Recorded rec = record(req);
        Route route;
        bool found = false;
        {
            std::lock_guard lock(mutex);
            log.append(rec);
            const auto it = routes.find({rec.method, rec.path});
            if (it != routes.end()) {
                route = it->second;
                found = true;
            }
        }
        if (!found) {
            res.status = 404;
            res.set_content(R"({"error":"not found"})", "application/json");
            return;
        }
        if (route.stream) {
            serveStream(*route.stream, res, rec.path);
            return;
        }
        serveReply(route.handler(rec), res, rec.path, owed);
    }

    void serveReply(const Reply &reply, httplib::Response &res, const QByteArray &path,
                    const std::shared_ptr<void> &owed)
    {
        if (reply.gate && !passGate(reply.gate, path))
            return;
        if (!nap(reply.delayHeadMs))
            return;
        res.status = reply.status;
        for (const auto &[k, v] : reply.headers)
            res.set_header(k.toStdString(), v.toStdString());
        const std::string contentType = reply.contentType.toStdString();
        const std::string body = reply.body.toStdString();
        const int delayBody = reply.delayBodyMs;
        const bool drop = reply.dropAfterHead;
        const std::shared_ptr<ReplyGate> bodyGate = reply.bodyGate;
        auto writeBody = [this, body, delayBody, drop, bodyGate, path, owed](httplib::DataSink &sink) {
            if (drop || !nap(delayBody) || (bodyGate && !passGate(bodyGate, path)))
                return false;
            if (!body.empty() && !sink.write(body.data(), body.size()))
                return false;
            return true;
        };
        switch (reply.framing) {
        case Reply::Framing::length:
            if (delayBody == 0 && !drop && !bodyGate) {
                res.set_content(body, contentType);
                break;
            }
            res.set_content_provider(body.size(), contentType,
                                     [writeBody, done = false](size_t, size_t, httplib::DataSink &sink) mutable {
                                         if (done)
                                             return true;
                                         done = true;
                                         return writeBody(sink);
                                     });
            break;
        case Reply::Framing::chunked:
            res.set_chunked_content_provider(contentType, [writeBody](size_t, httplib::DataSink &sink) {
                if (!writeBody(sink))
                    return false;
                sink.done();
                return true;
            });
            break;
        case Reply::Framing::close:
            res.set_header("Connection", "close");
            res.set_content_provider(contentType, [writeBody](size_t, httplib::DataSink &sink) {
                if (!writeBody(sink))
                    return false;
                sink.done();
                return true;
            });
            break;
        }
    }

    void serveStream(StreamRoute &route, httplib::Response &res, const QByteArray &path)
    {
        std::shared_ptr<Hold> hold; // the pump holds it: it goes with the response
        std::shared_ptr<StreamImpl> stream;
        {
            std::lock_guard lock(mutex);
            if (!route.ready.empty()) {
                stream = route.ready.front();
                route.ready.pop_front();
            } else {
                stream = std::make_shared<StreamImpl>();
                allStreams.append(stream);
            }
        }
        hold = std::make_shared<Hold>(*this, path, [this, stream] {
            std::lock_guard lock(stream->mutex);
            return stream->ending == StreamImpl::End::none && !stopping;
        });
        res.status = route.status;
        auto pump = [this, stream, hold](size_t, httplib::DataSink &sink) {
            stream->connected = true;
            struct Over {
                StreamImpl &stream;
                ~Over() { stream.over = true; }
            } markOver{*stream};
            for (;;) {
                std::unique_lock lock(stream->mutex);
                stream->cv.wait_for(lock, std::chrono::milliseconds(50), [&] {
                    return !stream->queue.empty() || stream->ending != StreamImpl::End::none || stopping;
                });
                while (!stream->queue.empty()) {
                    const QByteArray chunk = stream->queue.front();
                    stream->queue.pop_front();
                    lock.unlock();
                    if (!sink.write(chunk.constData(), size_t(chunk.size())))
                        return false;
                    lock.lock();
                }
                if (stopping || stream->ending == StreamImpl::End::drop)
                    return false;
                if (stream->ending == StreamImpl::End::clean) {
                    sink.done();
                    return true;
                }
                if (!sink.is_writable())
                    return false;
                if (stream->probing) {
                    lock.unlock();
                    static constexpr char comment[] = ": \n";
                    if (!sink.write(comment, sizeof comment - 1))
                        return false;
                }
            }
        };
        const std::string contentType = route.contentType.toStdString();
        if (route.framing == Reply::Framing::chunked) {
            res.set_chunked_content_provider(contentType, pump);
        } else {
            res.set_header("Connection", "close");
            res.set_content_provider(contentType, pump);
        }
    }
};

namespace {

// The servers of this process, for heldAt().
std::mutex serversMutex;
QList<FakeHttpServer *> servers;

} // namespace

FakeHttpServer::FakeHttpServer()
    : d(std::make_unique<Impl>())
{
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->serve(req, res); };
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Options(".*", handler);
    d->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // One request per connection: a client that keeps its connections open would
    // otherwise hold stop() for the whole keep-alive time.
    d->server.set_keep_alive_max_count(1);
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a look each millisecond until it runs
    std::lock_guard lock(serversMutex);
    servers.append(this);
}

FakeHttpServer::~FakeHttpServer()
{
    {
        std::lock_guard lock(serversMutex);
        servers.removeOne(this);
    }
    stop();
}

int FakeHttpServer::port() const
{
    return d->port;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void FakeHttpServer::route(const QByteArray &method, const QByteArray &path, const Reply &reply)
{
    route(method, path, [reply](const Recorded &) { return reply; });
}

void FakeHttpServer::route(const QByteArray &method, const QByteArray &path,
                           std::function<Reply(const Recorded &)> handler)
{
    std::lock_guard lock(d->mutex);
    d->routes[{method, path}] = Impl::Route{std::move(handler), nullptr};
}

std::shared_ptr<Stream> FakeHttpServer::stream(const QByteArray &method, const QByteArray &path,
                                               Reply::Framing framing, int status, const QByteArray &contentType)
{
    std::lock_guard lock(d->mutex);
    auto &route = d->routes[{method, path}];
    if (!route.stream || route.stream->framing != framing || route.stream->status != status) {
        route.handler = nullptr;
        route.stream = std::make_shared<Impl::StreamRoute>();
        route.stream->framing = framing;
        route.stream->status = status;
        route.stream->contentType = contentType;
    }
    auto stream = std::make_shared<StreamImpl>();
    route.stream->ready.push_back(stream);
    d->allStreams.append(stream);
    return stream;
}

void FakeHttpServer::removeRoute(const QByteArray &method, const QByteArray &path)
{
    std::lock_guard lock(d->mutex);
    d->routes.erase({method, path});
}

QList<Recorded> FakeHttpServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

QList<Recorded> FakeHttpServer::requests(const QByteArray &path) const
{
    QList<Recorded> out;
    for (const Recorded &r : requests())
        if (r.path == path)
            out.append(r);
    return out;
}

int FakeHttpServer::count(const QByteArray &path) const
{
    return int(requests(path).size());
}

int FakeHttpServer::liveStreams() const
{
    std::lock_guard lock(d->mutex);
    return int(std::count_if(d->allStreams.cbegin(), d->allStreams.cend(), [](const auto &s) { return s->live(); }));
}

void FakeHttpServer::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

bool FakeHttpServer::waitForRequests(const QByteArray &path, int n, int timeoutMs) const
{
    return pumpUntil([&] { return count(path) >= n; }, timeoutMs);
}

int FakeHttpServer::unanswered() const
{
    return d->owing.load() - d->atGate.load();
}

bool FakeHttpServer::waitAnswered(int timeoutMs) const
{
    return pumpUntil([&] { return unanswered() == 0; }, timeoutMs);
}

int FakeHttpServer::held(const QByteArray &path) const
{
    std::lock_guard lock(d->mutex);
    return int(std::count_if(d->holding.cbegin(), d->holding.cend(),
                             [&](const Impl::Holding &h) { return h.path == path && h.stillHeld(); }));
}

int heldAt(const QUrl &url)
{
    if (url.host() != QLatin1String("127.0.0.1"))
        return 0;
    std::lock_guard lock(serversMutex);
    for (const FakeHttpServer *server : std::as_const(servers))
        if (server->port() == url.port())
            return server->held(url.path(QUrl::FullyEncoded).toUtf8());
    return 0;
}

void FakeHttpServer::stop()
{
    if (!d || d->stopping.exchange(true))
        return;
    {
        std::lock_guard lock(d->stopMutex);
        d->stopCv.notify_all();
    }
    {
        std::lock_guard lock(d->mutex);
        for (const auto &s : d->allStreams) {
            std::lock_guard streamLock(s->mutex);
            s->cv.notify_all();
        }
    }
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

} // namespace vektest
