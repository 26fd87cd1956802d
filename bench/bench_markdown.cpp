// The markdown view on what agents paste: deeply quoted mail, runs of emphasis marks, a
// wide table, a long log, words without a break (a hash, a minified line, a run of "[").
// BM_Markdown builds the view alone, lays it out at a chat width and paints it;
// BM_ResultPage opens the inbox's task page with the text as its result, where the view
// stands 400 px wide in a card in a scrolled page, as the human request page's check card
// has it too: the page is built, shown, laid out and painted into an image.
// Goal: any 64 KiB input under 50 ms, never wider than its room.
// Runs offscreen: build/release/bench/bench_markdown

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/inbox/work_cards.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/md.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kWidth = 640;
constexpr qsizetype kMaxInput = 64 * 1024;

QString nestedQuotes(int levels)
{
    return QStringLiteral("> ").repeated(levels) + QStringLiteral("цитата из письма");
}

QString emphasisMarks(int marks)
{
    return QString(marks / 2, u'*') + QStringLiteral("текст") + QString(marks / 2, u'*');
}

QString wideTable(int columns, int rows)
{
    QString row = QStringLiteral("|");
    QString rule = QStringLiteral("|");
    for (int i = 0; i < columns; ++i) {
        row += QStringLiteral(" ячейка %1 |").arg(i);
        rule += QStringLiteral("---|");
    }
    QString out = row + u'\n' + rule;
    for (int i = 0; i < rows; ++i)
        out += u'\n' + row;
    return out;
}

// text cut to 64 KiB of UTF-8 at a character boundary.
QString fit(const QString &text)
{
    QString out = text;
    while (out.toUtf8().size() > kMaxInput)
        out.chop(qMax<qsizetype>(1, (out.toUtf8().size() - kMaxInput) / 2));
    return out;
}

// A log of ordinary lines with a little markup, 64 KiB.
QString ordinaryText()
{
    QString out;
    for (int i = 0; out.size() < kMaxInput; ++i)
        out += QStringLiteral("Строка %1 журнала: сборка прошла, **тесты** зелёные, *замечаний* нет.\n").arg(i);
    return fit(out);
}

// Every case filled up to 64 KiB with more of the same where it can grow.
QString hostile(int which)
{
    switch (which) {
    case 0:
        return nestedQuotes(20);
    case 1:
        return emphasisMarks(20'000);
    case 2:
        return wideTable(128, 1);
    case 3:
        return ordinaryText();
    case 4: {
        QString out;
        while (out.size() < kMaxInput)
            out += nestedQuotes(20) + QStringLiteral("\n\n");
        return fit(out);
    }
    case 5:
        return fit(wideTable(128, 40));
    case 6:
        return emphasisMarks(int(kMaxInput) - 8);
    case 7:
        return QString(8'000, u'ж');
    case 8:
        return QString(60'000, u'a');
    case 9:
        return QString(16'000, u'[');
    default:
        return fit(QString(int(kMaxInput), u'x'));
    }
}

const char *const kNames[] = {"20 nested quotes",         "20000 emphasis marks",       "128-column table",
                              "64 KiB text",              "64 KiB of 20-level quotes",  "64 KiB of 128-column table",
                              "64 KiB of emphasis marks", "a word of 8000 letters",     "a word of 60000 letters",
                              "16000 [",                  "a word of 64 KiB"};

void BM_Markdown(benchmark::State &state)
{
    const QString markdown = hostile(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    int widest = 0;
    for (auto _ : state) {
        vek::Md md(markdown);
        md.resize(kWidth, md.heightForWidth(kWidth));
        md.layout()->activate();
        // Painted as the window would: a page of it, from the top.
        QImage page(kWidth, std::min(md.height(), 2000), QImage::Format_ARGB32_Premultiplied);
        md.QWidget::render(&page);
        widest = std::max({widest, md.minimumSizeHint().width(), md.childrenRect().right() + 1});
        benchmark::DoNotOptimize(page.constBits());
    }
    state.counters["input_KiB"] = double(markdown.toUtf8().size()) / 1024;
    // The most room it asked for or took: within the chat width, or it would widen the page.
    state.counters["widest_px"] = widest;
}
BENCHMARK(BM_Markdown)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// The task page's width that leaves its result view 400 px: the page's margins (18 a side),
// the card's (14 a side) and the scroll bar's room (10).
constexpr int kResultWidth = 400;
constexpr int kPageWidth = kResultWidth + 2 * 18 + 2 * 14 + 10;

// The task page pushed onto the page stack, laid out and painted: what one opening costs.
// (Its own function, so that a profiler can take one opening apart from the others:
// valgrind --tool=callgrind --dump-before='*openResult*'.)
[[gnu::noinline]] vek::TaskPage *openResult(vek::Navigator &nav, vek::VekStore &store, const vek::VekTask &task)
{
    auto *page = new vek::TaskPage(store, task);
    nav.push(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame(nav.size(), QImage::Format_ARGB32_Premultiplied);
    nav.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
    return page;
}

void closeResult(vek::Navigator &nav)
{
    nav.pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ResultPage(benchmark::State &state)
{
    QTemporaryDir dir;
    vek::Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
    vek::VekStore store(prefs);
    vek::VekTask task;
    task.id = QStringLiteral("t1");
    task.agentId = QStringLiteral("a1");
    task.text = QStringLiteral("Собери отчёт");
    task.status = QStringLiteral("done");
    task.result = hostile(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    // The app's page stack, shown, that the page is pushed onto as the inbox does; one
    // opening first, as the running app has its fonts and glyphs at hand.
    vek::Navigator nav(new QWidget);
    nav.setAttribute(Qt::WA_DontShowOnScreen);
    nav.resize(kPageWidth, 900);
    nav.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    openResult(nav, store, task);
    closeResult(nav);
    int resultWidth = 0;
    int widest = 0;
    for (auto _ : state) {
        vek::TaskPage *page = openResult(nav, store, task);
        state.PauseTiming();
        resultWidth = page->result()->width();
        widest = std::max({widest, page->result()->minimumSizeHint().width(), page->result()->childrenRect().right() + 1});
        closeResult(nav);
        state.ResumeTiming();
    }
    state.counters["result_px"] = resultWidth;
    // The most room the view asked for or took: within its 400 px.
    state.counters["widest_px"] = widest;
}
BENCHMARK(BM_ResultPage)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

} // namespace
