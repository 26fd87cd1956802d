// Store benchmarks: applying a large office state, and a stream of status and chat events.
// crowdApply: an engine that lists 2,000 or 20,000 staff (the tests' crowd office), its meta
// and state applied from the replies' text as the app does it; the counters give the staff
// records kept, the desks laid out and the heap the office holds once applied (heap_MB).

#include "crowd_office.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

using vek::Json;

namespace {

constexpr int kAgents = 40;
constexpr int kTasks = 200;

QString agentId(int i)
{
    return QStringLiteral("agent%1").arg(i);
}

Json officeMeta()
{
    Json depts = Json::object();
    for (int d = 0; d < 5; ++d)
        depts["dept" + std::to_string(d)] = {{"name", "Отдел"}, {"zone", {d * 10, 0, 10, 12}}};
    Json staff = Json::array();
    for (int i = 0; i < kAgents; ++i)
        staff.push_back({{"id", vek::toStd(agentId(i))},
                         {"name", "Сотрудник"},
                         {"dept", "dept" + std::to_string(i % 5)},
                         {"furniture", {{"desk", "plain"}}}});
    return {{"depts", depts}, {"staff", staff}, {"actions", Json::object()}, {"director", "agent0"}};
}

Json officeState()
{
    Json tasks = Json::array();
    for (int i = 0; i < kTasks; ++i)
        tasks.push_back({{"id", "t" + std::to_string(i)},
                         {"agentId", vek::toStd(agentId(i % kAgents))},
                         {"text", "Подготовь отчёт о продажах за неделю и отправь его директору"},
                         {"status", i % 3 ? "done" : "running"},
                         {"result", "Готово: отчёт лежит в папке reports, итог за неделю выше плана"},
                         {"createdAt", 1750000000000 + i}});
    Json agents = Json::object();
    for (int i = 0; i < kAgents; ++i)
        agents[vek::toStd(agentId(i))] = {{"status", i % 4 ? "idle" : "working"},
                                          {"activity", "Read /Users/owner/office/notes.md"},
                                          {"model", "sonnet"},
                                          {"ctx", 42000},
                                          {"usage", {{"Отчёт", {{"n", 3}}}}},
                                          {"recent", {{{"label", "Привет"}, {"prompt", "Привет"}}}}};
    return {{"runner", "cli"}, {"tasks", tasks}, {"agents", agents}, {"models", {{{"id", "sonnet"}, {"name", "Sonnet"}}}}};
}

struct Bench {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    Bench() { store._applyMeta(officeMeta()); }
};

void applyState(benchmark::State &state)
{
    Bench bench;
    const Json document = officeState();
    for (auto _ : state)
        bench.store._applyState(document);
    state.SetLabel("40 agents, 200 tasks");
}
BENCHMARK(applyState)->Unit(benchmark::kMicrosecond);

// From the reply's bytes to the applied state, the way the app does it on the UI thread
// (the engine client's reply decoding, then the store). Goal: under 2 ms.
void applyStateFromText(benchmark::State &state)
{
    Bench bench;
    const QByteArray text = QByteArray::fromStdString(officeState().dump());
    for (auto _ : state)
        bench.store._applyState(vek::VekApi::decodeBody(200, text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(applyStateFromText)->Unit(benchmark::kMicrosecond);

// The same text through the general JSON reader, for comparison.
void applyStateFromTextGeneralReader(benchmark::State &state)
{
    Bench bench;
    const std::string text = officeState().dump();
    for (auto _ : state)
        bench.store._applyState(Json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(applyStateFromTextGeneralReader)->Unit(benchmark::kMicrosecond);

void statusAndLogEvents(benchmark::State &state)
{
    Bench bench;
    for (int i = 0; i < kAgents; ++i)
        bench.store.logs.insert(agentId(i), {});
    std::vector<Json> events;
    events.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        const std::string agent = vek::toStd(agentId(i % kAgents));
        if (i % 2)
            events.push_back({{"type", "status"}, {"agentId", agent}, {"status", "working"}, {"activity", "Edit src/main.cpp"}});
        else
            events.push_back({{"type", "log"},
                              {"agentId", agent},
                              {"entry", {{"kind", "tool"}, {"text", "Прочитал файл"}, {"at", 1750000000000 + i}}}});
    }
    for (auto _ : state) {
        for (const Json &event : events)
            bench.store._handle(event);
        state.PauseTiming();
        for (int i = 0; i < kAgents; ++i)
            bench.store.logs[agentId(i)].clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(events.size()));
}
BENCHMARK(statusAndLogEvents)->Unit(benchmark::kMillisecond);

// The event loop's burst: 10,000 status and chat events, owner echoes among them, through
// _handle(), then the one coalesced notification. Goal: above 50,000 events a second.
void eventBurstNotifiesOnce(benchmark::State &state)
{
    Bench bench;
    std::vector<Json> events;
    events.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        const std::string agent = vek::toStd(agentId(i % kAgents));
        if (i % 2)
            events.push_back({{"type", "status"}, {"agentId", agent}, {"status", i % 3 ? "working" : "idle"},
                              {"activity", "думает над задачей"}});
        else
            events.push_back({{"type", "log"},
                              {"agentId", agent},
                              {"entry", {{"kind", i % 10 ? "out" : "in"}, {"from", "you"}, {"text", "Сделай отчёт"},
                                         {"at", 1750000000000 + i}}}});
    }
    quint64 notifications = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kAgents; ++i) {
            bench.store.logs[agentId(i)].clear();
            for (int p = 0; p < 3; ++p)
                bench.store.addPending(agentId(i), QStringLiteral("Сделай отчёт"));
        }
        QCoreApplication::processEvents();
        const quint64 before = bench.store.changeCount();
        state.ResumeTiming();

        for (const Json &event : events)
            bench.store._handle(event);
        QCoreApplication::processEvents();

        notifications += bench.store.changeCount() - before;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(events.size()));
    state.counters["notifications per burst"] = double(notifications) / double(state.iterations());
}
BENCHMARK(eventBurstNotifiesOnce)->Unit(benchmark::kMillisecond);

// The heap in use, in MiB.
double heapMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void crowdApply(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray meta = QByteArray::fromStdString(vektest::crowdMeta(n).dump());
    const QByteArray doc = QByteArray::fromStdString(vektest::crowdState(n).dump());
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    const double before = heapMB();
    auto store = std::make_unique<vek::VekStore>(prefs);
    store->_applyMeta(vek::VekApi::decodeBody(200, meta));
    store->_applyState(vek::VekApi::decodeBody(200, doc));
    state.counters["heap_MB"] = heapMB() - before;
    for (auto _ : state) {
        store->_applyMeta(vek::VekApi::decodeBody(200, meta));
        store->_applyState(vek::VekApi::decodeBody(200, doc));
    }
    state.counters["staff_kept"] = double(store->staff.size());
    state.counters["desks_laid"] = double(store->deskSeats.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(meta.size() + doc.size()));
}
BENCHMARK(crowdApply)->ArgName("staff")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
