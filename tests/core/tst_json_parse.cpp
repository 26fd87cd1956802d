// The fast JSON reader against the general one: same values, same key order, same
// refusals, on hand-made cases and on many damaged documents.

#include "test_registry.h"

#include "vek_office/core/base/json_parse.h"

#include <QTest>

#include <random>
#include <string>

using vek::Json;

namespace {

// The general reader's verdict: the value, or a discarded value when it refuses.
Json reference(const std::string &text)
{
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

Json fast(const std::string &text, int maxDepth = vek::kJsonMaxDepth)
{
    return vek::parseJson(text.data(), text.data() + text.size(), maxDepth);
}

// Same verdict, same value, same kinds of numbers and the same key order.
bool agrees(const std::string &text)
{
    const Json expected = reference(text);
    const Json got = fast(text);
    if (expected.is_discarded() || got.is_discarded())
        return expected.is_discarded() == got.is_discarded();
    return got == expected && got.dump() == expected.dump();
}

std::string officeDocument()
{
    Json tasks = Json::array();
    for (int i = 0; i < 30; ++i)
        tasks.push_back({{"id", "t" + std::to_string(i)},
                         {"text", "Подготовь отчёт \"за неделю\"\n— и отправь"},
                         {"done", i % 2 == 0},
                         {"at", 1750000000000 + i},
                         {"score", -0.25 * i},
                         {"tags", Json::array({"a", nullptr, 3})}});
    return Json{{"runner", "cli"}, {"tasks", tasks}, {"agents", {{"z", {{"status", "idle"}}}, {"a", Json::object()}}}}.dump();
}

} // namespace

class TestJsonParse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsGeneralReader_data()
    {
        QTest::addColumn<QByteArray>("text");
        const char *cases[][2] = {
            {"empty", ""},
            {"blank", " \t\r\n"},
            {"zero", "0"},
            {"minus zero", "-0"},
            {"minus zero real", "-0.0"},
            {"leading zero", "01"},
            {"bare point", "1."},
            {"point first", ".5"},
            {"exponent without digits", "1e+"},
            {"exponent", "1E-2"},
            {"largest unsigned", "18446744073709551615"},
            {"past unsigned", "18446744073709551616"},
            {"smallest signed", "-9223372036854775808"},
            {"past signed", "-9223372036854775809"},
            {"too large", "1e400"},
            {"too small", "1e-400"},
            {"subnormal", "4.9e-324"},
            {"largest real", "1.7976931348623157e308"},
            {"many digits", "123456789012345678901234567890"},
            {"escaped nul", "\"a\\u0000b\""},
            {"surrogate pair", "\"\\ud83d\\ude00\""},
            {"high surrogate alone", "\"\\ud83d\""},
            {"low surrogate alone", "\"\\ude00\""},
            {"high surrogate then text", "\"\\ud83dx\""},
            {"encoded surrogate", "\"\xED\xA0\x80\""},
            {"overlong", "\"\xC0\x80\""},
            {"past unicode", "\"\xF4\x90\x80\x80\""},
            {"cut sequence", "\"\xE2\x82\""},
            {"raw tab", "\"\t\""},
            {"unknown escape", "\"\\x\""},
            {"all escapes", "\"\\/\\b\\f\\n\\r\\t\\\"\\\\\\u00e9\\u20AC\""},
            {"cyrillic", "\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\""},
            {"delete character", "\"\x7F\""},
            {"repeated key", "{\"a\":1,\"b\":2,\"a\":{\"c\":3}}"},
            {"empty key", "{\"\":0}"},
            {"trailing comma", "[1,]"},
            {"comma only", "{,}"},
            {"missing colon", "{\"a\" 1}"},
            {"missing comma", "[1 2]"},
            {"two values", "1 2"},
            {"cut literal", "tru"},
            {"long literal", "nulll"},
            {"trailing blank", "null \n"},
            {"byte-order mark", "\xEF\xBB\xBF{}"},
            {"cut byte-order mark", "\xEF\xBB{}"},
            {"nested", "[[[[{\"x\":[null,true,false]}]]]]"},
            {"plus sign", "+1"},
            {"lone minus", "[-]"},
        };
        for (const auto &[name, text] : cases)
            QTest::newRow(name) << QByteArray(text);
        std::string many = "{";
        for (int i = 0; i < 100; ++i)
            many += "\"k" + std::to_string(i % 37) + "\":" + std::to_string(i) + ",";
        QTest::newRow("large object with repeated keys") << QByteArray::fromStdString(many + "\"end\":1}");
        QTest::newRow("office document") << QByteArray::fromStdString(officeDocument());
    }
    void sameAsGeneralReader()
    {
        QFETCH(QByteArray, text);
        QVERIFY(agrees(text.toStdString()));
    }

    // Keys come out in the order written; a repeated key keeps its first place and takes
    // its last value, as the general reader does.
    void keyOrder()
    {
        const Json value = fast("{\"z\":1,\"a\":2,\"m\":{\"y\":0,\"b\":0},\"z\":3}");
        QCOMPARE(QByteArray::fromStdString(value.dump()), QByteArray("{\"z\":3,\"a\":2,\"m\":{\"y\":0,\"b\":0}}"));
    }

    // Damaged documents, made by changing, adding or removing a few bytes of good ones:
    // the fast reader refuses exactly what the general one refuses and reads the rest alike.
    void damagedDocuments()
    {
        std::mt19937 random(20261216);
        const std::string bases[] = {officeDocument(),
                                     "{\"type\":\"status\",\"agentId\":\"a\\u00e91\",\"n\":[1,2.5,-3e2,true,false,null],"
                                     "\"s\":\"Пишет \\\"отчёт\\\"\\n\"}"};
        const std::string alphabet = "{}[]\":,0123456789-+.eE\\u \t\ntrfalsn\xD0\x9F\xED\xC0\xF4\x80";
        int disagreements = 0;
        for (int round = 0; round < 20'000; ++round) {
            std::string text = bases[round % 10 == 0 ? 0 : 1];
            for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
                const size_t at = random() % (text.size() + 1);
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                case 0:
                    if (at < text.size())
                        text[at] = c;
                    break;
                case 1:
                    text.insert(text.begin() + std::ptrdiff_t(at), c);
                    break;
                default:
                    if (at < text.size())
                        text.erase(at, 1);
                }
            }
            if (!agrees(text) && ++disagreements <= 3)
                qWarning("disagreement on: %s", text.substr(0, 200).c_str());
        }
        QCOMPARE(disagreements, 0);
    }

    // Nesting deeper than the limit is refused instead of exhausting the stack.
    void depthLimit()
    {
        const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
        QVERIFY(fast(nested(10), 10).is_array());
        QVERIFY(fast(nested(11), 10).is_discarded());
        QVERIFY(fast("{\"a\":" + nested(10) + "}", 10).is_discarded());
        QVERIFY(fast(nested(200'000)).is_discarded());
    }

    // Documents nest at most 64 levels; the refusal says why, in words for the owner.
    void depthFault_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("fault");
        const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        QTest::newRow("64 levels") << nested(64) << int(vek::JsonFault::none);
        QTest::newRow("65 levels") << nested(65) << int(vek::JsonFault::tooDeep);
        QTest::newRow("65 levels of objects")
            << QByteArray("{\"a\":").repeated(65) + "1" + QByteArray("}").repeated(65) << int(vek::JsonFault::tooDeep);
        QTest::newRow("20000 levels") << nested(20'000) << int(vek::JsonFault::tooDeep);
        QTest::newRow("broken") << QByteArray("[1,") << int(vek::JsonFault::broken);
    }
    void depthFault()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, fault);
        vek::JsonFault got = vek::JsonFault::broken;
        const Json value = vek::parseJson(text.constData(), text.constData() + text.size(), vek::kJsonMaxDepth, &got);
        QCOMPARE(int(got), fault);
        QCOMPARE(value.is_discarded(), fault != int(vek::JsonFault::none));
        if (got == vek::JsonFault::tooDeep)
            QCOMPARE(vek::jsonFaultText(got), QStringLiteral("вложенность глубже 64 уровней"));
    }
};

VEK_TEST(TestJsonParse)
#include "tst_json_parse.moc"
