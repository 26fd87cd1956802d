// What the human-request screens say about a request: the status table, the hint, the
// duration and size texts.

#include "test_registry.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/human_texts.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/text.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace vek;

class TestHumanTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void size_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 Б";
        QTest::newRow("below a kilobyte") << qint64(1023) << "1023 Б";
        QTest::newRow("one kilobyte") << qint64(1024) << "1 КБ";
        QTest::newRow("kilobytes are truncated") << qint64(1536) << "1 КБ";
        QTest::newRow("just under a megabyte") << qint64(1048575) << "1023 КБ";
        QTest::newRow("one megabyte") << qint64(1048576) << "1.0 МБ";
        QTest::newRow("megabytes keep one decimal") << qint64(1572864) << "1.5 МБ";
        QTest::newRow("one gigabyte") << qint64(1073741824) << "1.0 ГБ";
        QTest::newRow("many gigabytes") << qint64(5) * 1073741824 << "5.0 ГБ";
    }
    void size()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(humanSize(bytes), text);
    }

    void len_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 с";
        QTest::newRow("whole seconds") << 45.0 << "45 с";
        QTest::newRow("a fraction") << 12.5 << "12.5 с";
        QTest::newRow("just under a minute") << 59.0 << "59 с";
        QTest::newRow("one minute") << 60.0 << "1:00";
        QTest::newRow("seconds truncated") << 61.9 << "1:01";
        QTest::newRow("minute and a quarter") << 75.5 << "1:15";
        QTest::newRow("an hour in minutes") << 3600.0 << "60:00";
    }
    void len()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(humanLen(seconds), text);
    }

    void hint_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("hint");
        QTest::newRow("draft") << "draft" << false << "" << "" << "Допиши задание и собери пакет";
        QTest::newRow("asked draft") << "draft" << true << "" << "" << "Сотрудник зовёт человека: допиши и отправь";
        QTest::newRow("ready") << "ready" << false << "" << "" << "Пакет собран: отправь исполнителю";
        QTest::newRow("sent") << "sent" << false << "" << "Ира" << "Ждём работу от Ира";
        QTest::newRow("rework") << "rework" << false << "" << "Ира" << "Ждём доработку от Ира";
        QTest::newRow("delivered") << "delivered" << false << "" << "" << "Работа сдана: посмотри и реши";
        QTest::newRow("accepted") << "accepted" << false << "500 ₸" << "Ира" << "К оплате: 500 ₸, Ира";
        QTest::newRow("accepted without a person") << "accepted" << false << "500 ₸" << "" << "К оплате: 500 ₸";
        QTest::newRow("accepted without a price") << "accepted" << false << "" << "Ира" << "К оплате, Ира";
        QTest::newRow("paid") << "paid" << false << "500 ₸" << "Ира" << "Оплачено: 500 ₸";
        QTest::newRow("paid without a price") << "paid" << false << "" << "" << "Оплачено";
        QTest::newRow("cancelled") << "cancelled" << false << "" << "" << "Отменена";
        QTest::newRow("unknown") << "lost" << false << "" << "" << "Отменена";
    }
    void hint()
    {
        QFETCH(QString, status);
        QFETCH(bool, asked);
        QFETCH(QString, price);
        QFETCH(QString, person);
        QFETCH(QString, hint);
        HumanRequest r;
        r.status = status;
        r.asked = asked;
        r.price = price;
        r.personName = person;
        QCOMPARE(humanHint(r), hint);
    }

    // Label, colour, section and editability of every status and of an unknown word.
    void statusTable_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("editable");
        const int form = int(HumanSection::form), waiting = int(HumanSection::waiting),
                  review = int(HumanSection::review), closed = int(HumanSection::closed);
        QTest::newRow("draft") << "draft" << "Черновик" << "queued" << form << true;
        QTest::newRow("ready") << "ready" << "Пакет собран" << "needs" << form << true;
        QTest::newRow("sent") << "sent" << "У исполнителя" << "working" << waiting << false;
        QTest::newRow("rework") << "rework" << "На доработке" << "working" << waiting << false;
        QTest::newRow("delivered") << "delivered" << "Сдано" << "needs" << review << false;
        QTest::newRow("accepted") << "accepted" << "К оплате" << "accent" << closed << false;
        QTest::newRow("paid") << "paid" << "Оплачено" << "done" << closed << false;
        QTest::newRow("cancelled") << "cancelled" << "Отменена" << "muted" << closed << false;
        QTest::newRow("unknown") << "archived" << "archived" << "queued" << closed << false;
    }
    void statusTable()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        QFETCH(int, section);
        QFETCH(bool, editable);
        QCOMPARE(humanLabel(status), label);
        QCOMPARE(int(humanSection(status)), section);
        QCOMPARE(humanEditable(status), editable);
        for (const bool dark : {false, true}) {
            const VekColors &c = VekColors::of(dark);
            const QColor expected = colour == QLatin1String("accent") ? c.accent
                                    : colour == QLatin1String("muted") ? c.muted
                                                                        : c.status(colour);
            QCOMPARE(humanColor(c, status), expected);
        }
    }

    // A wrapped label remembers its heights, but a new text or font is measured afresh.
    void wrapLabelHeights()
    {
        QLabel *label = textLabel(QStringLiteral("Коротко"), QFont(QStringLiteral("DejaVu Sans"), 12));
        std::unique_ptr<QLabel> owner(label);
        const int one = label->heightForWidth(200);
        QCOMPARE(label->heightForWidth(200), one);
        label->setText(QStringLiteral("Длинный текст, который не помещается в одну строку шириной в двести точек"));
        const int several = label->heightForWidth(200);
        QVERIFY(several > one);
        QVERIFY(label->heightForWidth(2000) < several);
        QCOMPARE(label->heightForWidth(200), several);
        label->setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        QVERIFY(label->heightForWidth(200) > several);
    }
};

VEK_TEST(TestHumanTexts)
#include "tst_human_texts.moc"
