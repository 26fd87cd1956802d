// Events per second through the event-stream decoder, as the engine sends them: small
// "status" events and 3 KB "log" events, arriving in reads of random sizes.

#include "vek_office/core/engine/event_stream.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <random>
#include <vector>

namespace {

constexpr int kEvents = 20'000;

QByteArray statusEvent(int n)
{
    return "event: status\ndata: {\"type\":\"status\",\"agentId\":\"agent-" + QByteArray::number(n % 12)
        + "\",\"status\":\"working\",\"activity\":\"Пишет отчёт\"}\n\n";
}

QByteArray logEvent(int n)
{
    // A chat line of about 3 KB: Cyrillic text with escapes, as the engine writes it.
    QByteArray text;
    while (text.size() < 2'900)
        text += "Проверил выписку за март, \\\"итог\\\" сходится. ";
    return "data: {\"type\":\"log\",\"agentId\":\"agent-" + QByteArray::number(n % 12)
        + "\",\"entry\":{\"kind\":\"out\",\"at\":1750000000000,\"text\":\"" + text + "\"}}\r\n\r\n";
}

// The whole stream cut into reads of 1 to maxRead bytes (the same cuts every run).
QList<QByteArray> reads(QByteArray (*event)(int), int maxRead)
{
    QByteArray stream;
    for (int n = 0; n < kEvents; ++n)
        stream += event(n);
    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> size(1, maxRead);
    QList<QByteArray> out;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype take = std::min<qsizetype>(size(random), stream.size() - at);
        out.append(stream.mid(at, take));
        at += take;
    }
    return out;
}

void decode(benchmark::State &state, QByteArray (*event)(int))
{
    const QList<QByteArray> chunks = reads(event, int(state.range(0)));
    qint64 bytes = 0;
    for (const QByteArray &chunk : chunks)
        bytes += chunk.size();
    std::vector<vek::Json> events;
    events.reserve(256);
    for (auto _ : state) {
        vek::EventStreamDecoder decoder;
        size_t count = 0;
        for (const QByteArray &chunk : chunks) {
            decoder.feed(chunk, events);
            count += events.size();
            events.clear();
        }
        decoder.finish(events);
        count += events.size();
        events.clear();
        if (count != size_t(kEvents))
            state.SkipWithError("events lost");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void smallStatusEvents(benchmark::State &state)
{
    decode(state, statusEvent);
}

void logEvents3k(benchmark::State &state)
{
    decode(state, logEvent);
}

} // namespace

// The argument is the largest read in bytes.
BENCHMARK(smallStatusEvents)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(logEvents3k)->Arg(512)->Arg(16384)->Unit(benchmark::kMillisecond);
