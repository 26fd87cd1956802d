#include "test_registry.h"

#include "vek_office/core/records/models.h"
#include "vek_office/core/records/furn_art.h"
#include "vek_office/core/base/rgb.h"
#include "vek_office/core/records/video_item.h"

#include <QTest>

#include <cmath>
#include <limits>

using vek::Json;

namespace {
Json parse(const char *text)
{
    return Json::parse(text);
}
} // namespace

// moc misreads a "#" inside a raw string literal, so JSON with colours is written escaped.
class RecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logEntryReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasView");
        QTest::newRow("number text, no kind") << R"({"text":42})" << "tool" << "42" << false;
        QTest::newRow("numeric view reads none") << R"({"kind":"out","text":"a","view":7})" << "out" << "a" << false;
        QTest::newRow("text view") << R"({"kind":"in","text":"b","view":"card"})" << "in" << "b" << true;
        QTest::newRow("null kind is missing") << R"({"kind":null,"text":true})" << "tool" << "true" << false;
        QTest::newRow("real text") << R"({"text":1.5})" << "tool" << "1.5" << false;
    }
    void logEntryReading()
    {
        QFETCH(QString, json);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, hasView);
        const auto e = vek::LogEntry::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(e.kind, kind);
        QCOMPARE(e.text, text);
        QCOMPARE(e.view.has_value(), hasView);
        QVERIFY(!e.pending && !e.queued);
    }

    void logEntryRoundTrip_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("minimal") << R"({"text":"x"})" << R"({"kind":"tool","text":"x","at":0})";
        QTest::newRow("sys false dropped, view number dropped")
            << R"({"sys":false,"view":3,"at":5,"kind":"out","text":"y"})" << R"({"kind":"out","text":"y","at":5})";
        QTest::newRow("all keys in order")
            << R"({"sys":true,"view":"v","at":9,"taskId":"t1","from":"you","text":"hi","kind":"in"})"
            << R"({"kind":"in","text":"hi","from":"you","taskId":"t1","at":9,"view":"v","sys":true})";
    }
    void logEntryRoundTrip()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        auto e = vek::LogEntry::fromJson(Json::parse(in.toStdString()));
        e.pending = e.queued = true;
        const Json written = e.toJson();
        QCOMPARE(QString::fromStdString(written.dump()), out);
        const auto back = vek::LogEntry::fromJson(written);
        auto expected = e;
        expected.pending = expected.queued = false;
        QVERIFY(back == expected);
    }

    void strictFieldsFailWholeRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::newRow("log kind number") << "log" << R"({"kind":1})";
        QTest::newRow("log from number") << "log" << R"({"from":2})";
        QTest::newRow("task text bool") << "task" << R"({"text":true})";
        QTest::newRow("task createdAt text") << "task" << R"({"createdAt":"12"})";
        QTest::newRow("staff without id") << "staff" << R"({"name":"Оля"})";
        QTest::newRow("staff id number") << "staff" << R"({"id":5})";
        QTest::newRow("staff name number") << "staff" << R"({"id":"a","name":5})";
        QTest::newRow("staff look text") << "staff" << R"({"id":"a","look":"red"})";
        QTest::newRow("staff furniture list") << "staff" << R"({"id":"a","furniture":[]})";
        QTest::newRow("dept zone of three") << "dept" << R"({"zone":[0,0,10]})";
        QTest::newRow("dept zone with text") << "dept" << R"({"zone":[0,"0",10,8]})";
        QTest::newRow("dept zone missing") << "dept" << R"({"name":"x"})";
        QTest::newRow("sticker without ppu") << "sticker" << R"({"ax":1,"ay":2})";
        QTest::newRow("sticker ax text") << "sticker" << R"({"ax":"1","ay":2,"ppu":3})";
        QTest::newRow("not an object") << "task" << R"([1,2])";
    }
    void strictFieldsFailWholeRecord()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        const Json j = Json::parse(json.toStdString());
        auto read = [&] {
            if (record == QLatin1String("log"))
                vek::LogEntry::fromJson(j);
            else if (record == QLatin1String("task"))
                vek::VekTask::fromJson(j);
            else if (record == QLatin1String("staff"))
                vek::Staff::fromJson(j);
            else if (record == QLatin1String("dept"))
                vek::Dept::fromJson(QStringLiteral("d"), j);
            else
                vek::Sticker::fromJson(j);
        };
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, read());
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("fraction truncates") << 12.9 << true << qint64(12);
        QTest::newRow("negative truncates toward zero") << -12.9 << true << qint64(-12);
        QTest::newRow("NaN fails") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
        QTest::newRow("infinity fails") << std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("-infinity fails") << -std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("2^63 fails") << 9223372036854775808.0 << false << qint64(0);
        QTest::newRow("1e300 fails") << 1e300 << false << qint64(0);
        QTest::newRow("-2^63 fits") << -9223372036854775808.0 << true << std::numeric_limits<qint64>::min();
    }
    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        Json task = Json::object();
        task["createdAt"] = value;
        if (ok) {
            QCOMPARE(vek::VekTask::fromJson(task).createdAt, expected);
        } else {
            QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::VekTask::fromJson(task));
        }
        Json big = Json::object();
        big["at"] = std::numeric_limits<quint64>::max();
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::LogEntry::fromJson(big));
    }

    void taskDefaults()
    {
        const auto t = vek::VekTask::fromJson(parse(R"({"createdAt":12.9,"finishedAt":null})"));
        QCOMPARE(t.id, QStringLiteral("null"));
        QCOMPARE(t.createdAt, 12);
        QCOMPARE(t.from, QStringLiteral("you"));
        QCOMPARE(t.status, QStringLiteral("queued"));
        QVERIFY(!t.finishedAt && !t.startedAt && !t.result);
        QCOMPARE(vek::VekTask::fromJson(parse(R"({"id":17})")).id, QStringLiteral("17"));
    }

    void flags_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("unlessFalse");
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("missing") << "" << false << true;
        QTest::newRow("null") << "null" << false << true;
        QTest::newRow("text true") << "\"true\"" << false << true;
        QTest::newRow("one") << "1" << false << true;
        QTest::newRow("zero") << "0" << false << true;
    }
    void flags()
    {
        QFETCH(QString, value);
        QFETCH(bool, flag);
        QFETCH(bool, unlessFalse);
        const QString doc = value.isEmpty() ? QStringLiteral("{}")
                                            : QStringLiteral(R"({"sys":%1,"external":%1,"v":%1})").arg(value);
        const Json j = Json::parse(doc.toStdString());
        QCOMPARE(vek::LogEntry::fromJson(j).sys, flag);
        QCOMPARE(vek::JsonReader(j, "t").flagUnlessFalse("v"), unlessFalse);
    }

    void staffDefaults()
    {
        const auto s = vek::Staff::fromJson(parse(R"({"id":"mila"})"));
        QCOMPARE(s.name, QStringLiteral("mila"));
        QCOMPARE(s.dept, QStringLiteral("dir"));
        QCOMPARE(s.look.skin, 0xFFE6B892u);
        QCOMPARE(s.look.hair, 0xFF2B2118u);
        QCOMPARE(s.look.shirt, 0xFF3A3F4Au);
        QCOMPARE(s.look.style, QStringLiteral("short"));
        QVERIFY(s.furniture.is_object() && s.furniture.empty());

        const auto styled = vek::Staff::fromJson(parse("{\"id\":\"a\",\"look\":{\"skin\":\"#abc\",\"hair\":\"zz\"}}"));
        QCOMPARE(styled.look.skin, 0xFFAABBCCu);
        QCOMPARE(styled.look.hair, 0xFF888888u);
    }

    void directorIsProcessWide()
    {
        const auto tavo = vek::Staff::fromJson(parse(R"({"id":"tavo"})"));
        const auto boss = vek::Staff::fromJson(parse(R"({"id":"boss"})"));
        QVERIFY(tavo.isTavo());
        vek::Staff::setDirectorId(QStringLiteral("boss"));
        QVERIFY(boss.isTavo());
        QVERIFY(!tavo.isTavo());
        vek::Staff::setDirectorId(QStringLiteral("tavo"));
    }

    void deptZone_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("corner") << QPointF(0, 0) << true;
        QTest::newRow("far corner") << QPointF(10, 8) << true;
        QTest::newRow("just right") << QPointF(10.01, 4) << false;
        QTest::newRow("NaN") << QPointF(std::nan(""), 4) << false;
    }
    void deptZone()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        const auto d = vek::Dept::fromJson(QStringLiteral("kitchen"), parse(R"({"zone":[0,0,10,8,99]})"));
        QCOMPARE(d.name, QStringLiteral("kitchen"));
        QCOMPARE(d.color, 0xFFDDDDDDu);
        QCOMPARE(d.contains(point), inside);
    }

    void quickActionPromptFallsBackToLabel()
    {
        const auto a = vek::QuickAction::fromJson(parse(R"({"label":"Отчёт"})"), QStringLiteral("next"));
        QCOMPARE(a.prompt, QStringLiteral("Отчёт"));
        QCOMPARE(a.kind, QStringLiteral("next"));
        QCOMPARE(vek::QuickAction::fromJson(parse(R"({"label":"a","prompt":"b"})")).kind, QStringLiteral("action"));
    }

    void hex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("rgb");
        QTest::newRow("#abc") << "#abc" << 0xFFAABBCCu;
        QTest::newRow("aabbcc") << "aabbcc" << 0xFFAABBCCu;
        QTest::newRow("empty") << "" << 0xFF888888u;
        QTest::newRow("#zzz") << "#zzz" << 0xFF888888u;
        QTest::newRow("alpha pair dropped") << "80ff0000" << 0xFFFF0000u;
        QTest::newRow("hashes anywhere") << "#1e#88e5" << 0xFF1E88E5u;
    }
    void hex()
    {
        QFETCH(QString, text);
        QFETCH(uint, rgb);
        QCOMPARE(vek::hexRgb(text), rgb);
    }

    void plainStep_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("step");
        QTest::newRow("claude prefix") << "В Claude: думает над ответом" << "думает";
        QTest::newRow("mail before service") << "mcp__gmail__send" << "разбирает почту";
        QTest::newRow("web") << "WebFetch" << "смотрит в интернете";
        QTest::newRow("todo") << "TodoWrite" << "планирует работу";
        QTest::newRow("task") << "Task" << "зовёт помощника";
        QTest::newRow("handoff notes") << "Правит notes.handoff" << "записывает заметки";
        QTest::newRow("edits files") << "Правит main.cpp" << "правит файлы";
        QTest::newRow("bare identifier") << "Read" << "работает";
        QTest::newRow("plain phrase") << "готовит отчёт для клиента" << "готовит отчёт для клиента";
        QTest::newRow("71 characters") << QString(71, QChar(u'а')).replace(10, 1, QChar(u' ')) << "работает";
        QTest::newRow("70 characters kept") << QString(70, QChar(u'а')).replace(10, 1, QChar(u' '))
                                             << QString(70, QChar(u'а')).replace(10, 1, QChar(u' '));
        QTest::newRow("whitespace") << "   \t " << "";
        QTest::newRow("prefix only") << "в claude:   " << "";
        QTest::newRow("path") << "смотрю ~/docs" << "работает";
        QTest::newRow("file extension") << "собираю отчёт.md" << "работает";
        QTest::newRow("extension inside word") << "открываю сайт.mdx" << "открываю сайт.mdx";
        QTest::newRow("new session") << "— новая сессия" << "начал с чистого листа";
        QTest::newRow("service double underscore") << "x__y" << "работает с сервисом";
        QTest::newRow("browser") << "Chrome: открывает" << "работает в браузере";
        QTest::newRow("asks permission") << "Просит разрешение на запись" << "ждёт разрешения";
    }
    void plainStep()
    {
        QFETCH(QString, raw);
        QFETCH(QString, step);
        QCOMPARE(vek::plainStep(raw), step);
    }

    void videoItem_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("pending");
        QTest::newRow("file only") << R"({"f":"a.mp4"})" << qint64(-1) << "old" << false;
        QTest::newRow("71 hours") << R"({"f":"a.mp4"})" << qint64(71) * 3600000 << "new" << true;
        QTest::newRow("72 hours") << R"({"f":"a.mp4"})" << qint64(72) * 3600000 << "old" << false;
        QTest::newRow("building with status") << R"({"f":"a","building":true,"review":{"status":"approved"}})"
                                              << qint64(1000) << "building" << false;
        QTest::newRow("text true is not building") << R"({"f":"a","building":"true","updated":1})" << qint64(1000)
                                                   << "new" << true;
        QTest::newRow("reviewed") << R"({"f":"a","review":{"status":"rework","at":5}})" << qint64(1000) << "rework"
                                  << false;
    }
    void videoItem()
    {
        QFETCH(QString, json);
        QFETCH(qint64, ageMs);
        QFETCH(QString, key);
        QFETCH(bool, pending);
        Json j = Json::parse(json.toStdString());
        const qint64 now = 1'800'000'000'000;
        if (ageMs >= 0)
            j["at"] = now - ageMs;
        const auto v = vek::VideoItem::fromJson(j);
        QCOMPARE(v.key(now), key);
        QCOMPARE(v.pending(now), pending);
        QVERIFY(!v.updated);
        QCOMPARE(v.files(), QStringList{v.file});
    }

    void videoItemFields()
    {
        const auto v = vek::VideoItem::fromJson(parse(R"({"f":"c","type":5,"slides":[1,"b.png"]})"));
        QCOMPARE(v.type, QStringLiteral("5"));
        QVERIFY(!v.isVideo());
        QCOMPARE(v.files(), (QStringList{QStringLiteral("1"), QStringLiteral("b.png")}));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::VideoItem::fromJson(parse(R"({"name":"x"})")));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::VideoItem::fromJson(parse(R"({"f":"a","review":"ok"})")));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::VideoItem::fromJson(parse(R"({"f":"a","slides":"x"})")));
        QCOMPARE(vek::VideoItem::label(QStringLiteral("new")), QStringLiteral("На утверждение"));
    }

    void artPins()
    {
        const auto pins = Furn::artPins(parse(
            R"({"art":[{"id":"sun","at":1.234,"w":"b"},"moon",{"id":"sea","w":"l"},{"id":7},3,{"id":"sky","at":2}]})"));
        QCOMPARE(pins.size(), 4);
        QCOMPARE(pins[0], (Furn::ArtPin{1.234, true, QStringLiteral("sun")}));
        QCOMPARE(pins[1], (Furn::ArtPin{std::nullopt, std::nullopt, QStringLiteral("moon")}));
        QCOMPARE(pins[2], (Furn::ArtPin{std::nullopt, false, QStringLiteral("sea")}));
        QCOMPARE(pins[3], (Furn::ArtPin{2.0, std::nullopt, QStringLiteral("sky")}));
        QVERIFY(Furn::artPins(parse(R"({"floor":"wood"})")).isEmpty());

        QCOMPARE(Furn::artJson(pins[0]).dump(), std::string(R"({"id":"sun","w":"b","at":1.23})"));
        QCOMPARE(Furn::artJson(pins[1]).dump(), std::string(R"("moon")"));
        QCOMPARE(Furn::artJson(pins[3]).dump(), std::string(R"("sky")"));
        QCOMPARE(Furn::artJson({-2.345, false, QStringLiteral("x")}).dump(),
                 std::string(R"({"id":"x","w":"l","at":-2.35})"));
    }
};

VEK_TEST(RecordsTest)
#include "tst_records.moc"
