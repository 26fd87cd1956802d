// Human-request benchmarks: the first build of the request list over 500 requests (300
// closed, 50 with unread messages), a notification about something else once it is
// built, and a refresh of a request page whose conversation holds 500 messages.
// Goals: first build under 50 ms (the first step of cards; the rest follow from the event
// loop); the unrelated notification, over all the cards, under 2 ms with no card rebuilt;
// the page refresh under 5 ms.

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_list.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vek::Json;

namespace {

constexpr int kRequests = 500;
constexpr int kClosed = 300;
constexpr int kUnread = 50;
constexpr int kMessages = 500;

const char *openStatus(int i)
{
    static const char *statuses[] = {"draft", "ready", "sent", "rework", "delivered", "accepted"};
    return statuses[i % 6];
}

struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};

    Office()
    {
        store._applyMeta(Json{{"depts", {{"dev", {{"name", "Студия"}, {"zone", {0, 0, 10, 10}}}}}},
                              {"staff", Json::array({{{"id", "editor"}, {"name", "Монтажёр"}, {"dept", "dev"}}})},
                              {"actions", Json::object()},
                              {"director", "editor"}});
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < kRequests; ++i) {
            const bool closed = i < kClosed;
            Json r{{"id", "r" + std::to_string(i)},
                   {"status", closed ? (i % 2 ? "paid" : "cancelled") : openStatus(i)},
                   {"title", "Смонтировать ролик номер " + std::to_string(i)},
                   {"personName", "Ира Лисова"},
                   {"project", "Меню"},
                   {"price", "15 000 ₸"},
                   {"asked", i % 7 == 0},
                   {"from", {{"agentId", "editor"}}},
                   {"round", i % 3},
                   {"updatedAt", now - i * 60000}};
            if (i % 10 == 0) { // 50 of the 500
                r["unread"] = 2;
                r["chat"] = Json::array({{{"from", "guest"}, {"text", "Залила файл, посмотрите"}, {"at", now}}});
            }
            store.human.append(vek::HumanRequest::fromJson(r));
        }
        Json chat = Json::array();
        for (int i = 0; i < kMessages; ++i)
            chat.push_back({{"from", i % 2 ? "guest" : "you"}, {"text", "Сообщение номер " + std::to_string(i)}, {"at", now}});
        store.human.prepend(vek::HumanRequest::fromJson(Json{{"id", "talk"},
                                                             {"status", "sent"},
                                                             {"title", "Долгая переписка"},
                                                             {"personName", "Олег"},
                                                             {"chat", chat}}));
    }
};

void BM_ListFirstBuild500(benchmark::State &state)
{
    Office office;
    for (auto _ : state) {
        vek::HumanListPage page(office.store);
        page.resize(700, 900);
        page.show();
        page.layout()->activate();
        benchmark::DoNotOptimize(page.group(0));
    }
    state.counters["requests"] = kRequests + 1;
}
BENCHMARK(BM_ListFirstBuild500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListUnrelatedNotification(benchmark::State &state)
{
    Office office;
    vek::HumanListPage page(office.store);
    page.resize(700, 900);
    page.show();
    // The rest of the long list comes from the event loop.
    for (int turn = 0; turn < 40; ++turn)
        QCoreApplication::processEvents();
    page.layout()->activate();
    quint64 built = 0;
    for (int g = 0; g < vek::HumanListPage::groupCount; ++g)
        built += page.group(g)->size();
    state.counters["cards"] = double(built);
    quint64 rebuilt = 0, made = 0;
    int n = 0;
    for (auto _ : state) {
        office.store.officeName = QStringLiteral("Офис %1").arg(++n);
        const quint64 before = vek::RefreshingCard::rebuilds();
        quint64 madeBefore = 0;
        for (int g = 0; g < vek::HumanListPage::groupCount; ++g)
            madeBefore += page.group(g)->made();
        office.store.notify();
        office.store.flushChanges();
        page.layout()->activate();
        rebuilt += vek::RefreshingCard::rebuilds() - before;
        for (int g = 0; g < vek::HumanListPage::groupCount; ++g)
            made += page.group(g)->made();
        made -= madeBefore;
    }
    state.counters["cards_rebuilt_per_change"] = double(rebuilt) / double(state.iterations());
    state.counters["cards_made_per_change"] = double(made) / double(state.iterations());
}
BENCHMARK(BM_ListUnrelatedNotification)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PageRefresh500Messages(benchmark::State &state)
{
    Office office;
    vek::HumanRequestPage page(office.store, QStringLiteral("talk"));
    page.resize(700, 900);
    page.show();
    page.layout()->activate();
    for (auto _ : state) {
        office.store.notify();
        office.store.flushChanges();
        page.layout()->activate();
    }
    state.counters["messages"] = kMessages;
}
BENCHMARK(BM_PageRefresh500Messages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
