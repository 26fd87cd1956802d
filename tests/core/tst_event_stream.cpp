#include "test_registry.h"

#include "vek_office/core/engine/event_stream.h"
#include "vek_office/core/engine/net_error.h"

#include <QTest>

using vek::EventStreamDecoder;
using vek::Json;
using vek::LineSplitter;

namespace {

QList<QByteArray> splitInReads(const QList<QByteArray> &reads)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    const auto take = [&lines](QByteArrayView line) { lines.append(line.toByteArray()); };
    for (const QByteArray &read : reads)
        splitter.feed(read, take);
    splitter.finish(take);
    return lines;
}

std::vector<Json> decodeInReads(const QList<QByteArray> &reads)
{
    EventStreamDecoder decoder;
    std::vector<Json> events;
    for (const QByteArray &read : reads)
        decoder.feed(read, events);
    decoder.finish(events);
    return events;
}

// A stream with every kind of line: both spellings of a data line, trailing spaces, other
// fields, a comment, blank lines, broken JSON, a list, all three line ends and text that
// is more than ASCII.
const QByteArray kMixed = "event: status\r\n"
                          "data: {\"type\":\"status\",\"agentId\":\"a1\"}\r\n"
                          "\r\n"
                          ": keep-alive\n"
                          "data:{\"type\":\"log\",\"text\":\"Привет, мир ✓\"}   \n"
                          "id: 7\r"
                          "data: {broken\n"
                          "data: [1,2,3]\n"
                          "retry: 1000\r\n"
                          "data: \"text\"\r"
                          "\r"
                          "data: {\"type\":\"task\",\"n\":3}\n"
                          "data: {\"type\":\"last\"}";

} // namespace

class TestEventStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineEnds_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("lf") << QList<QByteArray>{"a\nb\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("crlf") << QList<QByteArray>{"a\r\nb\r\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("cr") << QList<QByteArray>{"a\rb\r"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("blank lines") << QList<QByteArray>{"a\n\r\n\rb\n"} << QList<QByteArray>{"a", "", "", "b"};
        QTest::newRow("cr then lf in the next read")
            << QList<QByteArray>{"a\r", "\nb\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("cr then an empty read then lf")
            << QList<QByteArray>{"a\r", "", "\nb"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("cr then cr across reads") << QList<QByteArray>{"a\r", "\rb"} << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("line across three reads") << QList<QByteArray>{"ab", "cd", "e\n"} << QList<QByteArray>{"abcde"};
        QTest::newRow("last line without its end") << QList<QByteArray>{"a\nb"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("nothing") << QList<QByteArray>{} << QList<QByteArray>{};
    }
    void lineEnds()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(splitInReads(reads), lines);
    }

    void mixedStreamGivesOnlyObjectDataLines()
    {
        const std::vector<Json> events = decodeInReads({kMixed});
        QCOMPARE(events.size(), size_t(4));
        QVERIFY(events[0] == Json::parse(R"({"type":"status","agentId":"a1"})"));
        QCOMPARE(events[1]["text"].get<std::string>(), std::string("Привет, мир ✓"));
        QCOMPARE(events[2]["n"].get<int>(), 3);
        QCOMPARE(events[3]["type"].get<std::string>(), std::string("last"));
    }

    // Whatever the reads look like, the events are those of the whole text: every split
    // point into two reads (through CR LF pairs and inside multibyte characters), and
    // one byte per read.
    void splitAtEveryPosition()
    {
        const std::vector<Json> whole = decodeInReads({kMixed});
        for (qsizetype cut = 0; cut <= kMixed.size(); ++cut) {
            const std::vector<Json> split = decodeInReads({kMixed.left(cut), kMixed.mid(cut)});
            QVERIFY2(split == whole, qPrintable(QStringLiteral("split at %1").arg(cut)));
        }
        QList<QByteArray> bytes;
        for (const char c : kMixed)
            bytes.append(QByteArray(1, c));
        QVERIFY(decodeInReads(bytes) == whole);
    }

    void dataLineForms_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("event");
        QTest::newRow("no space") << QByteArray(R"(data:{"a":1})") << true;
        QTest::newRow("spaces both ends") << QByteArray("data: \t{\"a\":1}  \t") << true;
        QTest::newRow("broken") << QByteArray(R"(data: {"a":)") << false;
        QTest::newRow("list") << QByteArray("data: [{\"a\":1}]") << false;
        QTest::newRow("number") << QByteArray("data: 5") << false;
        QTest::newRow("empty") << QByteArray("data:") << false;
        QTest::newRow("other field") << QByteArray(R"(event: {"a":1})") << false;
        QTest::newRow("upper case field") << QByteArray(R"(DATA: {"a":1})") << false;
        QTest::newRow("bad utf-8 in a string") << QByteArray("data: {\"a\":\"\xC3\x28\"}") << false;
        QTest::newRow("trailing text") << QByteArray(R"(data: {"a":1} x)") << false;
        const auto nested = [](int depth) {
            return "data: {\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
        };
        QTest::newRow("nested 64 deep") << nested(64) << true;
        QTest::newRow("nested 65 deep") << nested(65) << false;
        QTest::newRow("nested 20000 deep") << nested(20'000) << false;
    }
    void dataLineForms()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, event);
        QCOMPARE(!EventStreamDecoder::eventOf(line).is_discarded(), event);
    }

    // A deeply nested event is passed over and the stream goes on; a line past the limit,
    // finished or still arriving, breaks the stream rather than growing without end.
    void hostileLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<int>("events");   // events before the end or the break
        QTest::addColumn<bool>("broken");
        const QByteArray deep = "data: " + QByteArray(20'000, '[') + QByteArray(20'000, ']') + "\n";
        const QByteArray good = "data: {\"a\":1}\n";
        const QByteArray limit(vek::kEventLineLimit, 'x');
        QTest::newRow("deep event between good ones") << QList<QByteArray>{good + deep + good} << 2 << false;
        QTest::newRow("line at the limit") << QList<QByteArray>{good, limit + "\n", good} << 2 << false;
        QTest::newRow("line past the limit in one read") << QList<QByteArray>{good, limit + "x\n", good} << 1 << true;
        QTest::newRow("unfinished line past the limit")
            << QList<QByteArray>{good, limit.left(1000), limit, good} << 1 << true;
    }
    void hostileLines()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(int, events);
        QFETCH(bool, broken);
        EventStreamDecoder decoder;
        std::vector<Json> out;
        QString failure;
        try {
            for (const QByteArray &read : reads)
                decoder.feed(read, out);
            decoder.finish(out);
        } catch (const vek::NetError &e) {
            failure = e.message();
        }
        QCOMPARE(int(out.size()), events);
        QCOMPARE(failure, broken ? QStringLiteral("поток оборван: строка длиннее 4 МБ") : QString());
    }

    void byteOrderMarkOpensTheStream()
    {
        const std::vector<Json> events = decodeInReads({"\xEF\xBB", "\xBF" "data: {\"a\":1}\n"});
        QCOMPARE(events.size(), size_t(1));
    }
};

VEK_TEST(TestEventStream)
#include "tst_event_stream.moc"
