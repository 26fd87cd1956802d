// Payments page benchmarks: the first build of a page over 1,000 journal rows and 20
// pending payment cards, and a store notification that changes no id or status.
// Goals: first build under 60 ms; the notification under 1 ms, with no load started and
// no row or card rebuilt.

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vek::Json;

namespace {

constexpr int kRows = 1000;
constexpr int kPending = 20;

struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    Json document;

    Office()
    {
        store._applyMeta(Json{{"depts", {{"ops", {{"name", "Закупки"}, {"zone", {0, 0, 10, 10}}}}}},
                              {"staff", Json::array({{{"id", "buyer"}, {"name", "Закупщик"}, {"dept", "ops"}},
                                                     {{"id", "acc"}, {"name", "Бухгалтер"}, {"dept", "ops"}}})},
                              {"actions", Json::object()},
                              {"director", "buyer"}});
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        static const char *statuses[] = {"paid", "approved", "declined", "failed"};
        Json items = Json::array();
        for (int i = 0; i < kPending + kRows; ++i) {
            const bool pending = i < kPending;
            items.push_back({{"id", "p" + std::to_string(i)},
                             {"agentId", i % 3 ? "buyer" : "acc"},
                             {"what", "Покупка номер " + std::to_string(i)},
                             {"shop", "Магазин"},
                             {"host", "example.com"},
                             {"url", "https://example.com/pay"},
                             {"price", "4 990 ₸"},
                             {"period", i % 5 ? "once" : "month"},
                             {"periodText", "каждый месяц"},
                             {"status", pending ? "pending" : statuses[i % 4]},
                             {"manual", i % 7 == 0},
                             {"paidBy", i % 2 ? "you" : "agent"},
                             {"at", now - i * 3600000LL}});
        }
        for (const Json &item : items)
            store.pay.append(vek::PayRequest::fromJson(item));
        document = Json{{"items", items},
                        {"settings", {{"card", "Kaspi"}, {"last4", "4417"}}},
                        {"ledger", {{"thisMonth", "176 400 ₸"}, {"perMonth", "7 490 ₸"}}}};
    }
};

void BM_PaymentsFirstBuild(benchmark::State &state)
{
    Office office;
    quint64 made = 0;
    for (auto _ : state) {
        vek::PaymentsPage page(office.store);
        page.showDocument(office.document);
        page.resize(720, 900);
        page.show();
        page.layout()->activate();
        // Until the journal stops growing: the rows of its first screens are made, laid out
        // and painted; the rest wait until the owner scrolls towards them.
        do {
            made = page.journal()->made();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        } while (page.journal()->made() != made);
        benchmark::DoNotOptimize(page.journal()->size());
    }
    state.counters["rows_made"] = double(made);
    state.counters["rows"] = kRows;
    state.counters["cards"] = kPending;
}
BENCHMARK(BM_PaymentsFirstBuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PaymentsQuietNotification(benchmark::State &state)
{
    Office office;
    vek::PaymentsPage page(office.store);
    page.showDocument(office.document);
    page.resize(720, 900);
    page.show();
    page.layout()->activate();
    const int loads = page.loadsStarted();
    const quint64 rows = vek::JournalRow::rebuilds();
    const quint64 madeRows = page.journal()->made();
    const quint64 madeCards = page.cards()->made();
    int n = 0;
    for (auto _ : state) {
        office.store.officeName = QStringLiteral("Офис %1").arg(++n);
        office.store.notify();
        office.store.flushChanges();
    }
    state.counters["loads_per_change"] = double(page.loadsStarted() - loads) / double(state.iterations());
    state.counters["rows_rebuilt_per_change"] = double(vek::JournalRow::rebuilds() - rows) / double(state.iterations());
    state.counters["made_per_change"] =
        double(page.journal()->made() - madeRows + page.cards()->made() - madeCards) / double(state.iterations());
}
BENCHMARK(BM_PaymentsQuietNotification)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
