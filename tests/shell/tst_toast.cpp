#include "test_registry.h"

#include "at_rest.h"
#include "manual_clock.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QTest>
#include <QWidget>

using namespace vek;

class TestToast : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    std::unique_ptr<vektest::ManualClock> clock;
    std::unique_ptr<vektest::ClockScope> clockScope;

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<vektest::ManualClock>();
        clockScope = std::make_unique<vektest::ClockScope>(clock.get());
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        Toast::setHost(host.get());
    }

    void cleanup()
    {
        Toast::hide();
        host.reset();
        clockScope.reset();
        clock.reset();
    }

    void cleansTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exception prefix") << "Exception: Нет связи" << "Нет связи";
        QTest::newRow("error class with details") << "VekApiError(404): Не найдено" << "Не найдено";
        QTest::newRow("only one prefix") << "Exception: Exception: x" << "Exception: x";
        QTest::newRow("prefix only at the start") << "Ошибка Exception: x" << "Ошибка Exception: x";
        QTest::newRow("trimmed") << "  Готово \n" << "Готово";
        QTest::newRow("blank") << "   " << "";
    }
    void cleansTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Toast::cleaned(text), expected);
    }

    void showsCleanedText()
    {
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        toast(QStringLiteral("Exception: Нет связи"));
        QVERIFY(Toast::visible());
        QCOMPARE(Toast::visible()->text(), QStringLiteral("Нет связи"));
        QVERIFY(Toast::visible()->isVisible());
        QCOMPARE(Toast::visible()->parentWidget(), host.get());
        // It comes in over the host's lower edge and ends inside it, whole.
        QVERIFY(vektest::waitAtRest(host.get()));
        QVERIFY(host->rect().contains(Toast::visible()->geometry()));
    }

    void blankTextIsIgnored()
    {
        toast(QStringLiteral("   "));
        QVERIFY(!Toast::visible());

        toast(QStringLiteral("Сохранено"));
        clock->advance(2000);
        toast(QStringLiteral("Exception: "));
        // The toast keeps its text, and its timer was not restarted.
        QCOMPARE(Toast::visible()->text(), QStringLiteral("Сохранено"));
        clock->advance(1000);
        QVERIFY(!Toast::visible());
    }

    void sameTextRestartsTheTimer()
    {
        toast(QStringLiteral("Скопировано"));
        ToastView *first = Toast::visible();
        clock->advance(1000);
        toast(QStringLiteral("Скопировано"));
        QCOMPARE(Toast::visible(), first); // no second entrance
        clock->advance(2999);
        QCOMPARE(Toast::visible(), first); // 3 s count from the second call
        clock->advance(1);
        QVERIFY(!Toast::visible());
        QVERIFY(first->leaving());
    }

    void newTextReplacesInPlace()
    {
        toast(QStringLiteral("Отправлено"));
        ToastView *view = Toast::visible();
        clock->advance(2500);
        toast(QStringLiteral("Нет связи с офисом"), 2000);
        QCOMPARE(Toast::visible(), view);
        QCOMPARE(view->text(), QStringLiteral("Нет связи с офисом"));
        clock->advance(1999);
        QVERIFY(Toast::visible());
        clock->advance(1);
        QVERIFY(!Toast::visible());
    }

    void tapHidesAtOnce()
    {
        host->show();
        toast(QStringLiteral("Готово"));
        ToastView *view = Toast::visible();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QVERIFY(!Toast::visible());
        QVERIFY(view->leaving());
        QCOMPARE(clock->pending(), 0); // the pending hide was cancelled
        // A toast asked for during the exit is a new chip.
        toast(QStringLiteral("Ещё"));
        QVERIFY(Toast::visible() && Toast::visible() != view);
    }

    void longTextIsCutAtFourLinesAndNarrow()
    {
        toast(QString(QStringLiteral("слово ")).repeated(200));
        ToastView *view = Toast::visible();
        const QStringList lines = view->lines();
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(view->chipRect().width() <= 520 && view->chipRect().width() > 480);
    }

    void shortTextMakesANarrowCentredChip()
    {
        toast(QStringLiteral("Готово"));
        ToastView *view = Toast::visible();
        QVERIFY(view->chipRect().width() < 200);
        const QRectF chip = view->chipRect().translated(view->pos());
        QVERIFY(qAbs(chip.center().x() - host->width() / 2.0) <= 1);
        host->resize(300, 600);
        QCOMPARE(view->lines(), QStringList{QStringLiteral("Готово")});
    }

    void chipStaysInsideANarrowWindow()
    {
        host->resize(320, 600);
        toast(QString(QStringLiteral("длинный текст ")).repeated(20));
        const qreal width = Toast::visible()->chipRect().width();
        QVERIFY(width <= 320 - 24 && width > 250);
    }

    void nothingWithoutAHost()
    {
        Toast::setHost(nullptr);
        toast(QStringLiteral("Готово"));
        QVERIFY(!Toast::visible());
    }
};

VEK_TEST(TestToast)
#include "tst_toast.moc"
