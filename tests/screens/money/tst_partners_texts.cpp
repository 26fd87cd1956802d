// The partner screens' texts as tables: the code field's formatter, the code found in a
// copied invitation, the code as shown, the layout explanation, the rows' second lines
// with Russian plurals, the route words, the ask statuses and the share sheet's mail.

#include "partners_kit.h"
#include "test_registry.h"

#include "vek_office/screens/partners/partner_texts.h"

using namespace vek;
using namespace partnerskit;

Q_DECLARE_METATYPE(std::optional<QSizeF>)

class TestPartnersTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("lower case and punctuation") << "ab-c 12d" << "ABC12D";
        QTest::newRow("a seventh character") << "ABC12D7" << "ABC12D";
        QTest::newRow("a link's path") << "https://vekmora.app/p/xy12ab?x=1" << "XY12AB";
        QTest::newRow("a link's query") << "vekmora://partner?c=xy12ab" << "XY12AB";
        QTest::newRow("Cyrillic dropped") << "АБВ1д2" << "12";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a short link code stays whole") << "/p/ab1" << "PAB1";
    }
    void formatter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(codeFormatter(typed), kept);
        QCOMPARE(codeFormatter(kept), kept);
    }

    void clipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("the invitation") << inviteMessage(QStringLiteral("QW12ER"), QStringLiteral("https://x.app/p/QW12ER"))
                                        << "QW12ER";
        QTest::newRow("the word код") << "вот код ab12cd, жми" << "AB12CD";
        QTest::newRow("capital Код") << "Код ABC123" << "";
        QTest::newRow("seven characters") << "https://x.app/p/ABC1234" << "";
        QTest::newRow("the query") << "vekmora://partner?c=zz99yy" << "ZZ99YY";
        QTest::newRow("nothing") << "привет" << "";
    }
    void clipboard()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(clipboardCode(text).value_or(QString()), code);
    }

    void shown()
    {
        QCOMPARE(shownCode(QStringLiteral("ABC123")), QStringLiteral("ABC 123"));
        QCOMPARE(shownCode(QStringLiteral("ABC12")), QStringLiteral("ABC12"));
        QCOMPARE(shownCode(QString()), QString());
        QCOMPARE(inviteMessage(QStringLiteral("C"), QStringLiteral("L")),
                 QStringLiteral("Давай объединим наши офисы в Vekmora! Нажми ссылку: L\nИли введи код C в Настройки → "
                                "Партнёры → «Ввести код»."));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QSizeF>>("own");
        QTest::addColumn<std::optional<QSizeF>>("theirs");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("text");
        const std::optional<QSizeF> none;
        const std::optional<QString> noName;
        const QString tail = QStringLiteral(" Этажи переключаются кнопками внизу офиса.");
        QTest::newRow("side") << "side" << none << none << noName
                              << "Офис партнёра стоит соседним зданием на улице, слева от твоего. Отдались — и увидишь оба.";
        QTest::newRow("floor, sizes missing")
            << "floor" << std::optional(QSizeF(10, 10)) << none << std::optional(QStringLiteral("Колос"))
            << "Один дом в два этажа: у кого площадь больше, тот первый этаж, меньший ставится сверху." + tail;
        QTest::newRow("floor, equal areas") << "floor" << std::optional(QSizeF(10, 20)) << std::optional(QSizeF(20, 10))
                                            << std::optional(QStringLiteral("Колос"))
                                            << "Твой офис больше — он первый этаж, «Колос» сверху." + tail;
        QTest::newRow("floor, larger, no name") << "floor" << std::optional(QSizeF(30, 20)) << std::optional(QSizeF(5, 5))
                                                << noName << "Твой офис больше — он первый этаж, «партнёр» сверху." + tail;
        QTest::newRow("floor, smaller") << "floor" << std::optional(QSizeF(5, 5)) << std::optional(QSizeF(30, 20))
                                        << std::optional(QStringLiteral("Колос"))
                                        << "«Колос» больше — он первый этаж, твой офис сверху." + tail;
        QTest::newRow("floor, smaller, quotes in the name")
            << "floor" << std::optional(QSizeF(5, 5)) << std::optional(QSizeF(30, 20))
            << std::optional(QStringLiteral("Пекарня «Колос»"))
            << "«Пекарня „Колос“» больше — он первый этаж, твой офис сверху." + tail;
        QTest::newRow("floor, smaller, no name") << "floor" << std::optional(QSizeF(5, 5)) << std::optional(QSizeF(30, 20))
                                                 << noName << "«Партнёр» больше — он первый этаж, твой офис сверху." + tail;
    }
    void layout()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<QSizeF>, own);
        QFETCH(std::optional<QSizeF>, theirs);
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, text);
        QCOMPARE(layoutExplanation(value, own, theirs, name), text);
    }

    void subtitles_data()
    {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("text");
        const Json staff = Json::array({{{"id", "a"}}, {{"id", "b"}}});
        QTest::newRow("not linked") << Json{{"id", "p"}, {"state", "wait"}} << "Ждём, когда партнёр вставит ссылку";
        QTest::newRow("no staff at all") << Json{{"id", "p"}, {"state", "on"}} << "0 сотрудников";
        QTest::newRow("one") << Json{{"id", "p"}, {"state", "on"}, {"theirs", {{"staff", {{{"id", "a"}}}}}}}
                             << "1 сотрудник";
        QTest::newRow("everything")
            << Json{{"id", "p"},
                    {"state", "on"},
                    {"lent", {"ann", "ghost"}},
                    {"lentToMe", {"a"}},
                    {"theirs", {{"staff", staff}}},
                    {"asks", {ask("r1", "ann"), ask("r2", "bo", {{"status", "done"}}), ask("r3", "bo", {{"dir", "out"}})}}}
            << "2 сотрудника · у него моих: 2 · мне отдано: 1 · ждут разрешения: 1";
    }
    void subtitles()
    {
        QFETCH(Json, record);
        QFETCH(QString, text);
        QCOMPARE(partnerSubtitle(PartnerOffice::fromJson(record)), text);
    }

    void plurals()
    {
        const std::pair<int, const char *> cases[] = {{0, "0 сотрудников"},   {1, "1 сотрудник"},    {2, "2 сотрудника"},
                                                      {4, "4 сотрудника"},    {5, "5 сотрудников"},  {11, "11 сотрудников"},
                                                      {12, "12 сотрудников"}, {21, "21 сотрудник"},  {22, "22 сотрудника"},
                                                      {111, "111 сотрудников"}, {101, "101 сотрудник"}};
        for (const auto &[n, text] : cases)
            QCOMPARE(staffCount(n), QString::fromUtf8(text));
    }

    void staffLines_data()
    {
        QTest::addColumn<Json>("staff");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty role, unknown dept") << Json{{"id", "x"}, {"dept", "nowhere"}} << "";
        QTest::newRow("director over role") << Json{{"id", "x"}, {"role", "Пекарь"}, {"director", true}, {"dept", "d"}}
                                            << "директор · Цех";
        QTest::newRow("reception") << Json{{"id", "x"}, {"role", "Пекарь"}, {"reception", true}} << "ресепшен";
        QTest::newRow("lent and working")
            << Json{{"id", "m"}, {"role", "Пекарь"}, {"dept", "d"}, {"status", "working"}}
            << "Пекарь · Цех · отдан тебе в работу · работает";
    }
    void staffLines()
    {
        QFETCH(Json, staff);
        QFETCH(QString, text);
        const PartnerOffice partner = PartnerOffice::fromJson(
            Json{{"id", "p"}, {"lentToMe", {"m"}}, {"theirs", {{"depts", {{{"id", "d"}, {"name", "Цех"}}}}}}});
        QCOMPARE(partnerStaffSubtitle(partner, PartnerStaff::fromJson(staff)), text);
    }

    void words()
    {
        QCOMPARE(routeWords(QStringLiteral("direct")), QStringLiteral("сразу ему"));
        QCOMPARE(routeWords(QStringLiteral("director")), QStringLiteral("через директора"));
        QCOMPARE(routeWords(QStringLiteral("reception")), QStringLiteral("через ресепшен"));
        QCOMPARE(routeWords(QStringLiteral("chaos")), QStringLiteral("через ресепшен"));
        const std::pair<const char *, const char *> statuses[] = {
            {"wait", "ждёт разрешения"}, {"work", "в работе"},      {"done", "готово"},   {"no", "отказ"},
            {"error", "не получилось"},  {"sent", "отправлено"},    {"later", "later"}};
        for (const auto &[status, text] : statuses)
            QCOMPARE(askStatusText(QString::fromUtf8(status)), QString::fromUtf8(text));
    }

    // The mail's body carries the whole text, and nothing in it can add a field of its own.
    void mail()
    {
        const QString text = QStringLiteral("Код A&B=1?\nссылка: https://x.app/p/AB12CD#x");
        const QUrl url = DesktopShareSheet::mailTo(text);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QByteArray encoded = url.toEncoded();
        QVERIFY2(encoded.startsWith("mailto:?body="), encoded.constData());
        QVERIFY(!encoded.mid(13).contains('&'));
        QVERIFY(!encoded.mid(13).contains('#'));
        QVERIFY(!encoded.mid(13).contains('\n'));
        QVERIFY(encoded.contains("%0A"));
        QCOMPARE(QUrl::fromPercentEncoding(encoded.mid(13)), text);
    }
};

VEK_TEST(TestPartnersTexts)
#include "tst_partners_texts.moc"
