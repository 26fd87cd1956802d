// The money screens' texts: tenge, the dollar estimate, month labels and days, the
// journal's payer and status, the limits as shown and as typed, the list signature.

#include "metatypes.h"
#include "test_registry.h"

#include "vek_office/core/records/money_texts.h"

#include <QDateTime>
#include <QTest>

using namespace vek;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QString sp(QChar(0x00A0));
const QString minus(QChar(0x2212));

PayRequest request(const Json &fields)
{
    Json json{{"id", "r1"}, {"shop", "Домены"}, {"price", "6 000 ₸"}, {"what", "Домен"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        json[it.key()] = it.value();
    return PayRequest::fromJson(json);
}

std::optional<QString> staffNames(const QString &id)
{
    if (id == QLatin1String("ann"))
        return QStringLiteral("Аня");
    return std::nullopt;
}

} // namespace

class TestMoneyTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tengeFormat_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << std::optional<double>(0) << "0" + sp + "₸";
        QTest::newRow("999") << std::optional<double>(999) << "999" + sp + "₸";
        QTest::newRow("999.5") << std::optional<double>(999.5) << "1" + sp + "000" + sp + "₸";
        QTest::newRow("1000") << std::optional<double>(1000) << "1" + sp + "000" + sp + "₸";
        QTest::newRow("-2.5") << std::optional<double>(-2.5) << minus + "3" + sp + "₸";
        QTest::newRow("-1234567") << std::optional<double>(-1234567) << minus + "1" + sp + "234" + sp + "567" + sp + "₸";
        QTest::newRow("none") << std::optional<double>() << "0" + sp + "₸";
        QTest::newRow("huge is clamped")
            << std::optional<double>(1e300) << "1" + sp + "000" + sp + "000" + sp + "000" + sp + "000" + sp + "000" + sp + "₸";
    }
    void tengeFormat()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, text);
        QCOMPARE(tenge(value), text);
    }

    void figuresAndDollars()
    {
        QCOMPARE(dollars(100000, 480), QStringLiteral("≈ 208 $"));
        QCOMPARE(dollars(-100000, 480), QStringLiteral("≈ -208 $"));
        QCOMPARE(dollars(std::nullopt, 480), QStringLiteral("≈ 0 $"));
        QVERIFY(!dollars(100000, 0));
        QVERIFY(!dollars(100000, -1));
        const Json text = "1500";
        const Json word = "много";
        const Json list = Json::array();
        QCOMPARE(figureOf(&text), std::optional<double>(1500));
        QVERIFY(!figureOf(&word));
        QVERIFY(!figureOf(&list));
        QVERIFY(!figureOf(nullptr));
    }

    void months_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("numeric");
        QTest::newRow("march") << "2025-03" << "Март 2025" << "03.2025";
        QTest::newRow("december") << "2024-12" << "Декабрь 2024" << "12.2024";
        QTest::newRow("month 13") << "2025-13" << "2025-13" << "2025-13";
        QTest::newRow("month 0") << "2025-00" << "2025-00" << "2025-00";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("no dash") << "202503" << "202503" << "202503";
        QTest::newRow("letters") << "abcd-ef" << "abcd-ef" << "abcd-ef";
    }
    void months()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, numeric);
        QCOMPARE(monthLabel(key), label);
        QCOMPARE(monthShort(key), numeric);
    }

    void days()
    {
        QCOMPARE(throughDay(QStringLiteral("2025-03-14")), QStringLiteral("14.03.2025"));
        const qint64 stamp = QDateTime(QDate(2025, 3, 15), QTime(9, 5)).toMSecsSinceEpoch();
        QCOMPARE(shortWhen(stamp), QStringLiteral("15.03 09:05"));
        QCOMPARE(shortDay(stamp), QStringLiteral("15.03"));
    }

    // The journal: payer, status, period, mismatch and note.
    void journal_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("line");
        QTest::newRow("approved, known")
            << Json{{"agentId", "ann"}, {"status", "approved"}} << "Аня" << "Аня · Домены · разрешено, Аня платит";
        QTest::newRow("paid by you") << Json{{"agentId", "ann"}, {"status", "paid"}, {"paidBy", "you"}} << "Аня"
                                     << "Аня · Домены · оплачено тобой";
        QTest::newRow("paid by the agent") << Json{{"agentId", "ann"}, {"status", "paid"}, {"paidBy", "agent"}} << "Аня"
                                           << "Аня · Домены · оплатил Аня";
        QTest::newRow("unknown agent") << Json{{"agentId", "zz"}, {"status", "declined"}} << "Сотрудник"
                                       << "Сотрудник · Домены · отклонено";
        QTest::newRow("manual by hand") << Json{{"manual", true}, {"status", "paid"}} << "вручную"
                                        << "вручную · Домены · оплачено";
        QTest::newRow("manual, agent gone") << Json{{"manual", true}, {"agentId", "zz"}, {"status", "paid"}}
                                            << "запись: бухгалтер" << "запись: бухгалтер · Домены · оплачено";
        QTest::newRow("manual by ann") << Json{{"manual", true}, {"agentId", "ann"}, {"status", "weird"}} << "запись: Аня"
                                       << "запись: Аня · Домены · закрыто";
        QTest::newRow("failed, monthly, mismatch, note")
            << Json{{"agentId", "ann"}, {"status", "failed"}, {"period", "month"}, {"periodText", "каждый месяц"},
                    {"mismatch", true}, {"note", "банк отказал"}}
            << "Аня" << "Аня · Домены · не прошло · каждый месяц · списано больше разрешённого!\nбанк отказал";
    }
    void journal()
    {
        QFETCH(Json, fields);
        QFETCH(QString, payer);
        QFETCH(QString, line);
        const PayRequest r = request(fields);
        QCOMPARE(payerText(r, staffNames), payer);
        QCOMPARE(journalLine(r, payer, QStringLiteral("15.03")), QStringLiteral("15.03 · ") + line);
    }

    void limits_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << Json(50000) << "50000";
        QTest::newRow("half") << Json(12.5) << "12.50";
        QTest::newRow("text") << Json("100") << "";
        QTest::newRow("null") << Json() << "";
    }
    void limits()
    {
        QFETCH(Json, value);
        QFETCH(QString, shown);
        QCOMPARE(limitText(value.is_null() ? nullptr : &value), shown);
    }

    void limitInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("empty") << "" << std::optional<QString>(QString());
        QTest::newRow("spaces") << "  " << std::optional<QString>(QString());
        QTest::newRow("whole") << "50000" << std::optional<QString>("50000");
        QTest::newRow("comma") << "12,5" << std::optional<QString>("12.5");
        QTest::newRow("point") << "12.50" << std::optional<QString>("12.50");
        QTest::newRow("three decimals") << "1.234" << std::optional<QString>();
        QTest::newRow("letters") << "сто" << std::optional<QString>();
        QTest::newRow("negative") << "-5" << std::optional<QString>();
        QTest::newRow("grouped") << "1 000" << std::optional<QString>();
    }
    void limitInput()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, sent);
        QCOMPARE(limitParsed(typed), sent);
    }

    // An added expense's amount: a positive number of at most ten whole digits and two
    // decimals goes with a point; anything else is refused with its reason.
    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // empty: refused
        QTest::addColumn<QString>("error"); // empty: taken
        const QString empty = QStringLiteral("Укажи сумму");
        const QString positive = QStringLiteral("Сумма должна быть больше нуля");
        const QString number = QStringLiteral("Сумма — это число, например 4990 или 12,50");
        const QString large = QStringLiteral("Слишком большая сумма: до десяти цифр до запятой");
        const QString cents = QStringLiteral("После запятой — не больше двух цифр");
        QTest::newRow("whole") << "4990" << "4990" << "";
        QTest::newRow("a comma") << " 12,5 " << "12.5" << "";
        QTest::newRow("a point") << "0.99" << "0.99" << "";
        QTest::newRow("groups") << "1 500 000" << "1500000" << "";
        QTest::newRow("no-break groups") << QStringLiteral("1\u00A0500,50") << "1500.50" << "";
        QTest::newRow("ten digits") << "9999999999.99" << "9999999999.99" << "";
        QTest::newRow("empty") << "" << "" << empty;
        QTest::newRow("blank") << "   " << "" << empty;
        QTest::newRow("zero") << "0" << "" << positive;
        QTest::newRow("zero with decimals") << "0,00" << "" << positive;
        QTest::newRow("negative") << "-50" << "" << positive;
        QTest::newRow("minus sign") << QStringLiteral("\u2212" "50") << "" << positive;
        QTest::newRow("words") << "пятьсот" << "" << number;
        QTest::newRow("a currency sign") << "$50" << "" << number;
        QTest::newRow("exponent") << "1e9" << "" << number;
        QTest::newRow("two points") << "1.2.3" << "" << number;
        QTest::newRow("not a number") << "NaN" << "" << number;
        QTest::newRow("infinity") << "inf" << "" << number;
        QTest::newRow("a lone point") << "." << "" << number;
        QTest::newRow("eleven digits") << "10000000000" << "" << large;
        QTest::newRow("sixty digits") << QString(60, u'9') << "" << large;
        QTest::newRow("three decimals") << "1.005" << "" << cents;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        const TypedAmount amount = amountParsed(typed);
        QCOMPARE(amount.amount, sent);
        QCOMPARE(amount.error, error);
    }

    // "a1" + "b" and "a" + "1b" differ.
    void signature()
    {
        const PayRequest a = request(Json{{"id", "a1"}, {"status", "b"}});
        const PayRequest b = request(Json{{"id", "a"}, {"status", "1b"}});
        QVERIFY(paySignature({a}) != paySignature({b}));
        QCOMPARE(paySignature({a}), paySignature({a}));
        QVERIFY(paySignature({}).isEmpty());
    }

    void payable_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://example.com/pay" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "vekmora://partner?c=1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void payable()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(payableUrl(QUrl(url)), ok);
    }
};

VEK_TEST(TestMoneyTexts)
#include "tst_money_texts.moc"
