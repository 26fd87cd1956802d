// The chat's painted log: opening a long chat, one new line to its repaint, a store
// notification about someone else, scrolling, and thumbnails coming back into view.
// Runs offscreen: build/release/bench/bench_chat

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/api_image.h"
#include "vek_office/screens/chat/chat_log.h"
#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/chat/chat_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vek::Json;
using vek::LogEntry;

namespace {

constexpr int kLines = 2000;
const QSize kSize(900, 700);

LogEntry entry(const QString &kind, const QString &text, qint64 at, std::optional<QString> from = std::nullopt)
{
    LogEntry line;
    line.kind = kind;
    line.text = text;
    line.at = at;
    line.from = std::move(from);
    return line;
}

// Messages, markdown with code, runs of steps and the owner's lines with markers.
QList<LogEntry> mixedLog(int n, bool pictures = false)
{
    QList<LogEntry> lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qint64 at = 1'749'000'000'000 + qint64(i) * 1000;
        switch (i % 6) {
        case 0:
            lines.append(entry(QStringLiteral("in"),
                               pictures ? QStringLiteral("Глянь %1\n\n[Картинка: /u/p%1.png]").arg(i)
                                        : QStringLiteral("Сделай отчёт номер %1 и пришли итог\n\n[Файл: /d/r%1.pdf]").arg(i),
                               at, QStringLiteral("you")));
            break;
        case 1:
        case 2:
        case 3:
            lines.append(entry(QStringLiteral("tool"), QStringLiteral("Read /office/file%1.txt").arg(i % 7), at));
            break;
        case 4:
            lines.append(entry(QStringLiteral("out"),
                               QStringLiteral("Готово, **отчёт %1** лежит в `reports/`:\n\n- итог выше плана\n- "
                                              "расходы ниже\n\n```\nls -la reports\n```\nСпрашивай, если что.")
                                   .arg(i),
                               at));
            break;
        default:
            lines.append(entry(QStringLiteral("out"), QStringLiteral("Короткий ответ %1 со ссылкой https://example.org").arg(i), at));
        }
    }
    return lines;
}

vek::ChatLog::Hooks hooks()
{
    vek::ChatLog::Hooks h;
    h.nameOf = [](const QString &id) { return id; };
    h.picturesSize = [](const QStringList &paths, int width) { return vek::BubblePics::layoutSize(int(paths.size()), width); };
    h.makePictures = [](const QStringList &paths, QWidget *parent) -> QWidget * {
        QList<std::optional<vek::EngineImage>> sources;
        const vek::VekApi api(QStringLiteral("http://127.0.0.1:9"), QString());
        for (const QString &path : paths)
            sources.append(vek::chatPicture(api, path));
        return new vek::BubblePics(sources, parent);
    };
    h.makeFile = [](const QString &path, bool, QWidget *parent) {
        auto *card = new QWidget(parent);
        card->setObjectName(path);
        return card;
    };
    h.fileHeight = [](int) { return 56; };
    return h;
}

Json officeMeta()
{
    return Json{{"depts", {{"bar", {{"name", "Бар"}, {"zone", {0, 0, 10, 10}}}}}},
                {"staff", Json::array({{{"id", "ann"}, {"dept", "bar"}, {"name", "Аня"}},
                                       {{"id", "bo"}, {"dept", "bar"}, {"name", "Бо"}}})},
                {"actions", Json::object()},
                {"director", "ann"}};
}

struct Chat {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    std::unique_ptr<vek::ChatView> view;

    Chat()
    {
        store.api = vek::VekApi(QStringLiteral("http://127.0.0.1:9"), QString());
        store._applyMeta(officeMeta());
        store.logs.insert(QStringLiteral("ann"), mixedLog(kLines));
        store.touchLog(QStringLiteral("ann"));
        store.flushChanges();
        view = std::make_unique<vek::ChatView>(store, QStringLiteral("ann"));
        view->resize(kSize);
        view->show();
        QCoreApplication::processEvents();
        // The first load fails (nothing listens): the held lines stay on show.
        for (int i = 0; i < 50 && view->loading(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace

// Rows built and the viewport laid out for a chat of 2,000 mixed lines.
static void BM_Open(benchmark::State &state)
{
    const QList<LogEntry> lines = mixedLog(kLines);
    for (auto _ : state) {
        vek::ChatLog log(hooks());
        log.resize(kSize);
        log.setLines(lines, false);
        benchmark::DoNotOptimize(log.rows().size());
        state.PauseTiming();
        log.viewport()->repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// One line arrives on the event stream: the store applies it, the chat follows and the
// log repaints.
static void BM_AppendLine(benchmark::State &state)
{
    Chat chat;
    qint64 at = 1'760'000'000'000;
    for (auto _ : state) {
        chat.store._handle(Json{{"type", "log"},
                                {"agentId", "ann"},
                                {"entry", {{"kind", "out"}, {"text", "Новая строка с **markdown**"}, {"at", ++at}}}});
        chat.store.flushChanges();
        chat.view->log()->viewport()->repaint();
    }
}
BENCHMARK(BM_AppendLine)->Unit(benchmark::kMicrosecond);

// A notification that left this chat alone: another agent's status.
static void BM_UnrelatedNotification(benchmark::State &state)
{
    Chat chat;
    int i = 0;
    for (auto _ : state) {
        chat.store.agent(QStringLiteral("bo")).status = (++i % 2) ? QStringLiteral("working") : QStringLiteral("idle");
        chat.store.notify();
        chat.store.flushChanges();
    }
}
BENCHMARK(BM_UnrelatedNotification)->Unit(benchmark::kMicrosecond);

// Scrolling up through the whole chat in 120 px steps, one paint each.
static void BM_ScrollPaint(benchmark::State &state)
{
    vek::ChatLog log(hooks());
    log.resize(kSize);
    log.show();
    log.setLines(mixedLog(kLines), false);
    QScrollBar *bar = log.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() <= 0 ? bar->maximum() : bar->value() - 120);
        log.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollPaint)->Unit(benchmark::kMillisecond);

// Scrolling back over 50 picture rows asks the engine for nothing.
static void BM_ThumbnailsBack(benchmark::State &state)
{
    vek::ChatLog log(hooks());
    log.resize(kSize);
    log.show();
    log.setLines(mixedLog(300, true), false);
    log.measureAll();
    QScrollBar *bar = log.verticalScrollBar();
    const auto pass = [&] {
        for (int v = bar->maximum(); v >= 0; v -= 120) {
            bar->setValue(v);
            log.viewport()->repaint();
            QCoreApplication::processEvents();
        }
    };
    pass();
    const int first = vek::BubblePics::fetches();
    int again = 0;
    for (auto _ : state) {
        const int before = vek::BubblePics::fetches();
        pass();
        again += vek::BubblePics::fetches() - before;
    }
    state.counters["first_pass_fetches"] = first;
    state.counters["fetches_after"] = again;
    // The picture caches after the passes, within their budgets (16 and 32 MiB).
    state.counters["thumbnails_MiB"] = double(vek::BubblePics::thumbnailBytes()) / (1 << 20);
    state.counters["pictures_MiB"] = double(vek::EngineImage::cacheBytes()) / (1 << 20);
}
BENCHMARK(BM_ThumbnailsBack)->Unit(benchmark::kMillisecond)->Iterations(3);
