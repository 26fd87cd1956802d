#pragma once

// Shared pieces of the chat tests: a live store whose engine is a fake HTTP server, an
// office of a café with a director and two staff, log lines, and a chat view on it.

#include "async_wait.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "temp_env.h"

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/chat_log.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/widgets/platform/pickers.h"
#include "vek_office/widgets/toast.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <memory>

namespace chatkit {

inline vek::Json officeMeta()
{
    return vek::Json{
        {"name", "Кофейня «Зерно»"},
        {"short", "Зерно"},
        {"director", "tavo"},
        {"features", vek::Json::array()},
        {"depts",
         {{"dir", {{"name", "Дирекция"}, {"zone", {0, 0, 12, 10}}}}, {"bar", {{"name", "Бар"}, {"zone", {12, 0, 16, 10}}}}}},
        {"staff",
         vek::Json::array({{{"id", "tavo"}, {"dept", "dir"}, {"name", "Таво"}, {"role", "Директор"}},
                           {{"id", "ann"}, {"dept", "bar"}, {"name", "Аня"}, {"role", "Бариста"}},
                           {{"id", "bo"}, {"dept", "bar"}, {"name", "Бо"}, {"role", "Пекарь"}}})},
        {"actions", vek::Json::object()},
    };
}

// One log line as the engine sends it.
inline vek::Json line(const char *kind, const QString &text, qint64 at = 0, const char *from = nullptr)
{
    vek::Json j{{"kind", kind}, {"text", vek::toStd(text)}};
    if (at)
        j["at"] = at;
    if (from)
        j["from"] = from;
    return j;
}

inline QByteArray dump(const vek::Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// A small picture of a colour, encoded.
inline QByteArray picture(const QColor &color = Qt::blue, const char *format = "PNG", QSize size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Pickers that answer what the test prepared and record what they were asked.
class FakePickers final : public vek::Pickers {
public:
    QCoro::Task<QList<QByteArray>> pictures(QWidget *, int limit, int maxWidth, int quality) override
    {
        asked.append({limit, maxWidth, quality});
        co_return nextPictures;
    }
    QCoro::Task<std::optional<vek::PickedFile>> file(QWidget *) override
    {
        ++fileAsks;
        co_return nextFile;
    }
    struct Ask {
        int limit, maxWidth, quality;
    };
    QList<Ask> asked;
    QList<QByteArray> nextPictures;
    std::optional<vek::PickedFile> nextFile;
    int fileAsks = 0;
};

// A store on its own preferences whose engine is a fake server, online, with the café.
struct ChatFixture {
    vektest::TempEnv env;
    vek::Prefs prefs{env.configDir() + QStringLiteral("/prefs.ini")};
    vektest::FakeHttpServer engine;
    std::unique_ptr<vek::VekStore> store = std::make_unique<vek::VekStore>(prefs);
    FakePickers pickers;
    QWidget host; // the window the views and the toast live in

    ChatFixture()
    {
        store->api = vek::VekApi(engine.baseUrl(), QStringLiteral("tok"));
        store->conn = vek::Conn::online;
        store->_applyMeta(officeMeta());
        changed();
        engine.route("GET", "/api/log", vektest::Reply::json("[]"));
        engine.route("POST", "/api/ask", vektest::Reply::json("{\"ok\":true}"));
        vek::Pickers::install(&pickers);
        host.resize(900, 700);
        vek::Toast::setHost(&host);
    }
    ~ChatFixture()
    {
        vek::Pickers::install(nullptr);
        vek::Toast::hide();
        vek::Toast::setHost(nullptr);
    }

    void changed()
    {
        store->notify();
        store->flushChanges();
    }
    void setLog(const vek::Json &lines) { engine.route("GET", "/api/log", vektest::Reply::json(dump(lines))); }

    // A chat view in the host window, shown, after its first load.
    vek::ChatView *open(const QString &agentId, QSize size = {900, 700})
    {
        host.resize(size);
        auto *view = new vek::ChatView(*store, agentId, false, false, {}, &host);
        view->setGeometry(0, 0, size.width(), size.height());
        host.show();
        view->show();
        if (!vektest::pumpUntil([view] { return !view->loading(); }))
            qWarning("the chat did not load");
        changed();
        QCoreApplication::processEvents();
        return view;
    }

    static QString toastText()
    {
        const vek::ToastView *shown = vek::Toast::visible();
        return shown ? shown->text() : QString();
    }
};

} // namespace chatkit
