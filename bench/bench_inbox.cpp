// Inbox benchmarks: the first build of 300 cards (200 done, 60 waiting for the owner, 40
// working), and a notification that changes one card of the built lists.

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/inbox/inbox_tab.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using vek::Json;

namespace {

constexpr int kWorking = 40;
constexpr int kAsking = 10;
constexpr int kPerms = 30;
constexpr int kTrash = 20;
constexpr int kDone = 200;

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
    for (int i = 0; i < kWorking + kAsking; ++i)
        staff.push_back({{"id", vek::toStd(agentId(i))},
                         {"name", "Сотрудник " + std::to_string(i)},
                         {"role", "Аналитик"},
                         {"dept", "dept" + std::to_string(i % 5)}});
    return {{"depts", depts}, {"staff", staff}, {"actions", Json::object()}, {"director", "agent0"}};
}

// 300 cards: 40 working agents, 10 asking agents with 30 permission and 20 deletion
// requests, 200 tasks done today.
struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    vek::TextNotifier filter;

    Office()
    {
        store._applyMeta(officeMeta());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < kWorking; ++i) {
            store.agents[agentId(i)].status = QStringLiteral("working");
            store.agents[agentId(i)].activity = QStringLiteral("пишет отчёт");
        }
        for (int i = kWorking; i < kWorking + kAsking; ++i)
            store.agents[agentId(i)].status = QStringLiteral("needs");
        for (int i = 0; i < kPerms; ++i)
            store.perms.append(vek::PermRequest::fromJson(Json{{"id", "p" + std::to_string(i)},
                                                               {"agentId", vek::toStd(agentId(i % kWorking))},
                                                               {"what", "npm run deploy -- --prod"},
                                                               {"rule", "Bash(npm run deploy:*)"},
                                                               {"taskText", "Выложить сайт"},
                                                               {"at", now}}));
        for (int i = 0; i < kTrash; ++i)
            store.trash.append(vek::TrashRequest::fromJson(Json{{"id", "t" + std::to_string(i)},
                                                                {"agentId", vek::toStd(agentId(i % kWorking))},
                                                                {"rel", "reports/old-" + std::to_string(i) + ".xlsx"},
                                                                {"size", 52000 + i},
                                                                {"at", now}}));
        for (int i = 0; i < kDone; ++i)
            store.tasks.append(vek::VekTask::fromJson(Json{{"id", "d" + std::to_string(i)},
                                                           {"agentId", vek::toStd(agentId(i % kWorking))},
                                                           {"text", "Подготовь отчёт о продажах за неделю"},
                                                           {"status", "done"},
                                                           {"outcome", "result"},
                                                           {"result", "Готово: отчёт лежит в папке reports"},
                                                           {"createdAt", now - 1000},
                                                           {"finishedAt", now}}));
        filter.value = QStringLiteral("needs");
    }
};

// Opens the three lists on screen in turn: needs, work and done, 300 cards. Each list is
// built, laid out and painted, with every card it makes before it goes idle (the cards of
// its first screens; the rest wait until the owner scrolls towards them).
void buildAll(vek::InboxTab &tab, vek::TextNotifier &filter)
{
    for (const char *key : {"needs", "work", "done"}) {
        filter.set(QString::fromLatin1(key));
        tab.layout()->activate();
        // Until the list stops growing: each step lays out, paints and may queue the next.
        quint64 made = 0;
        do {
            made = tab.list()->made();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        } while (tab.list()->made() != made);
    }
}

quint64 cardsMade(const vek::InboxTab &tab)
{
    quint64 made = 0;
    for (const char *key : {"needs", "work", "done"})
        made += tab.listFor(QString::fromLatin1(key))->made();
    return made;
}

void BM_FirstBuild300(benchmark::State &state)
{
    Office office;
    quint64 made = 0;
    for (auto _ : state) {
        office.filter.value = QStringLiteral("needs");
        auto tab = std::make_unique<vek::InboxTab>(office.store, office.filter);
        tab->resize(700, 900);
        tab->show();
        buildAll(*tab, office.filter);
        made = cardsMade(*tab);
        benchmark::DoNotOptimize(tab->list());
        // Closing the tab is not part of its first build.
        state.PauseTiming();
        tab.reset();
        state.ResumeTiming();
    }
    state.counters["cards"] = kWorking + kAsking + kPerms + kTrash + kDone;
    state.counters["cards_made"] = double(made);
}
BENCHMARK(BM_FirstBuild300)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OneCardChanges(benchmark::State &state)
{
    Office office;
    vek::InboxTab tab(office.store, office.filter);
    tab.resize(700, 900);
    tab.show();
    buildAll(tab, office.filter);
    int n = 0;
    quint64 rebuilt = 0;
    quint64 made = 0;
    for (auto _ : state) {
        office.store.tasks[7].result = QStringLiteral("Готово: версия %1").arg(++n);
        const quint64 before = vek::RefreshingCard::rebuilds();
        const quint64 madeBefore = tab.list()->made();
        office.store.notify();
        office.store.flushChanges();
        tab.layout()->activate();
        rebuilt += vek::RefreshingCard::rebuilds() - before;
        made += tab.list()->made() - madeBefore;
    }
    state.counters["cards_rebuilt_per_change"] = double(rebuilt) / double(state.iterations());
    state.counters["cards_made_per_change"] = double(made) / double(state.iterations());
}
BENCHMARK(BM_OneCardChanges)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
