// The duty editor over a fake engine: load, edit, save and the refresh after it.

#include "test_registry.h"

#include "dialogs_kit.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/dialogs/duty_page.h"
#include "vek_office/widgets/theme.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <atomic>

using namespace vek;
using namespace dialogkit;

namespace {

const QByteArray kLoaded = R"({"duty":"Варишь кофе.","full":"Варишь кофе.\n\nОбщие правила офиса.","director":false})";

// The engine's duty documents: the first GET, and every later one.
struct DutyEngine {
    std::shared_ptr<std::atomic<int>> gets = std::make_shared<std::atomic<int>>(0);

    void serve(vektest::FakeHttpServer &engine, vektest::Reply first, vektest::Reply later)
    {
        auto count = gets;
        engine.route("GET", "/api/duty", [count, first, later](const vektest::Recorded &) {
            return count->fetch_add(1) == 0 ? first : later;
        });
    }
};

struct DutyDesk : Desk {
    DutyEngine duty;
    DutyPage *page = nullptr;

    void openPage(const QString &agentId = QStringLiteral("ann"))
    {
        page = new DutyPage(store(), agentId, &window);
        page->resize(window.size());
        page->show();
        QVERIFY(waitFor([this] { return !page->loading(); }));
    }
    void type(const QString &text)
    {
        page->editor()->moveCursor(QTextCursor::End);
        page->editor()->insertPlainText(text);
    }
    void save()
    {
        QVERIFY(page->saveButton()->isEnabled());
        click(page->saveButton());
        QVERIFY(waitFor([this] { return !page->saving(); }));
    }
};

} // namespace

class TestDuty : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAndFollowsEdits()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), vektest::Reply::json(kLoaded));
        desk.openPage();
        DutyPage &page = *desk.page;
        QCOMPARE(desk.engine.requests("/api/duty").first().rawQuery, QByteArray("id=ann"));
        QCOMPARE(page.title(), QStringLiteral("Инструкция · Аня"));
        QCOMPARE(page.explanation(), QStringLiteral("Чем Аня занимается и как работает. Аня получает это перед каждой "
                                                    "задачей, вместе с общими правилами офиса."));
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("Варишь кофе."));
        QCOMPARE(page.counterText(), QStringLiteral("12/8000"));
        QVERIFY(!page.changed());
        QVERIFY(!page.saveButton()->isEnabled());
        QVERIFY(page.revertButton()->isHidden());

        // Blank ends are no change.
        desk.type(QStringLiteral("  \n\n"));
        QVERIFY(!page.changed());
        QVERIFY(!page.saveButton()->isEnabled());
        QVERIFY(page.revertButton()->isHidden());

        desk.type(QStringLiteral("Латте без сахара."));
        QVERIFY(page.changed());
        QVERIFY(page.saveButton()->isEnabled());
        QVERIFY(!page.revertButton()->isHidden());
        click(page.revertButton());
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("Варишь кофе."));
        QVERIFY(!page.changed());

        // The complete text folds and unfolds.
        QCOMPARE(page.cardText(), QStringLiteral("Твоя инструкция плюс общие правила офиса: формат ответа, «да» перед "
                                                 "публикацией, деньги, удаление файлов."));
        click(page.findChild<QPushButton *>(QStringLiteral("fold")));
        QVERIFY(page.showFull());
        QCOMPARE(page.cardText(), QStringLiteral("Варишь кофе.\n\nОбщие правила офиса."));
        click(page.findChild<QPushButton *>(QStringLiteral("fold")));
        QVERIFY(!page.showFull());
    }

    // The page is filled with the page colour of the palette in force, a scope's too (a
    // dark one inside the light application here), not with the application's.
    void takesThePageColourInForce()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), vektest::Reply::json(kLoaded));
        VekTheme::scope(&desk.window, true);
        desk.openPage();
        const QImage shot = desk.page->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() - 1), VekColors::night().bg);
    }

    void editorHoldsAtMostTheLimit()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), vektest::Reply::json(kLoaded));
        desk.openPage();
        desk.page->editor()->setPlainText(QString(9000, QLatin1Char('a')));
        QCOMPARE(desk.page->editor()->toPlainText().size(), DutyPage::maxLength);
        QCOMPARE(desk.page->counterText(), QStringLiteral("8000/8000"));
        // It grows with its text up to nine lines.
        QVERIFY(desk.page->editor()->height() > QFontMetrics(desk.page->editor()->font()).lineSpacing() * 8);
    }

    void saves_data()
    {
        QTest::addColumn<QByteArray>("postReply");
        QTest::addColumn<QByteArray>("refresh");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("full");
        const QByteArray refreshed = R"({"duty":"x","full":"Новый полный текст"})";
        QTest::newRow("reply without duty: the sent text is stored")
            << QByteArray(R"({"ok":true})") << refreshed << "Варишь кофе.\nЛатте без сахара.  " << "Новый полный текст";
        QTest::newRow("the engine rewrites the text")
            << QByteArray(R"({"duty":"Варишь кофе. Латте без сахара."})") << refreshed
            << "Варишь кофе. Латте без сахара." << "Новый полный текст";
        QTest::newRow("refresh without full keeps the old complete text")
            << QByteArray(R"({"ok":true})") << QByteArray(R"({"duty":"x"})") << "Варишь кофе.\nЛатте без сахара.  "
            << "Варишь кофе.\n\nОбщие правила офиса.";
    }
    void saves()
    {
        QFETCH(QByteArray, postReply);
        QFETCH(QByteArray, refresh);
        QFETCH(QString, saved);
        QFETCH(QString, full);
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), vektest::Reply::json(refresh));
        desk.engine.route("POST", "/api/duty", vektest::Reply::json(postReply));
        desk.openPage();
        desk.type(QStringLiteral("\nЛатте без сахара.  "));
        desk.save();
        // The field's text is sent as typed, untrimmed.
        QCOMPARE(desk.engine.requests("/api/duty").size(), 3); // GET, POST, GET
        const Json body = Json::parse(desk.engine.requests("/api/duty").at(1).body.toStdString());
        QVERIFY(body == (Json{{"id", "ann"}, {"duty", "Варишь кофе.\nЛатте без сахара.  "}}));
        QCOMPARE(desk.page->savedDuty(), saved);
        QCOMPARE(desk.page->editor()->toPlainText(), saved);
        QVERIFY(!desk.page->changed());
        QCOMPARE(desk.page->fullText(), full);
        QCOMPARE(desk.toastText(), QStringLiteral("Сохранено. Сотрудник получит новую инструкцию со следующей задачей"));
    }

    void failedRefreshStillReportsTheSave()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), refusal("Офис перезапускается", 503));
        desk.engine.route("POST", "/api/duty", vektest::Reply::json(R"({"duty":"Варишь кофе. Всегда."})"));
        desk.openPage();
        desk.type(QStringLiteral(" Всегда."));
        desk.save();
        QCOMPARE(desk.toastText(), QStringLiteral("Сохранено. Сотрудник получит новую инструкцию со следующей задачей"));
        QCOMPARE(desk.page->savedDuty(), QStringLiteral("Варишь кофе. Всегда."));
        QCOMPARE(desk.page->fullText(), QStringLiteral("Варишь кофе.\n\nОбщие правила офиса."));
        QVERIFY(!desk.page->changed());
    }

    void failedSaveKeepsTheTypedText()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), vektest::Reply::json(kLoaded));
        desk.engine.route("POST", "/api/duty", refusal("Диск полон"));
        desk.openPage();
        desk.type(QStringLiteral(" И чай."));
        desk.save();
        QCOMPARE(desk.toastText(), QStringLiteral("Диск полон"));
        QCOMPARE(desk.page->editor()->toPlainText(), QStringLiteral("Варишь кофе. И чай."));
        QCOMPARE(desk.page->savedDuty(), QStringLiteral("Варишь кофе."));
        QVERIFY(desk.page->changed());
        QVERIFY(desk.page->saveButton()->isEnabled());
        QCOMPARE(desk.engine.count("/api/duty"), 2); // no refresh after a failed save
    }

    void typingDuringTheSaveIsKept()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(kLoaded), vektest::Reply::json(kLoaded));
        vektest::Reply slow = vektest::Reply::json(R"({"duty":"Варишь кофе. Латте."})");
        slow.delayHeadMs = 200;
        desk.engine.route("POST", "/api/duty", slow);
        desk.openPage();
        desk.type(QStringLiteral(" Латте. "));
        click(desk.page->saveButton());
        QVERIFY(desk.page->saving());
        QVERIFY(desk.page->saveButton()->isHidden());
        desk.type(QStringLiteral("И ещё"));
        QVERIFY(desk.waitFor([&] { return !desk.page->saving(); }));
        QCOMPARE(desk.page->savedDuty(), QStringLiteral("Варишь кофе. Латте."));
        QCOMPARE(desk.page->editor()->toPlainText(), QStringLiteral("Варишь кофе. Латте. И ещё"));
        QVERIFY(desk.page->changed());
    }

    void failedLoadShowsOnlyTheFailure()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, refusal("Нет такого сотрудника", 404), refusal("Нет такого сотрудника", 404));
        desk.openPage();
        QCOMPARE(desk.page->error(), QStringLiteral("Нет такого сотрудника"));
        QCOMPARE(desk.page->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("error"));

        // A lost connection reads as the owner's text, never the transport's.
        DutyDesk gone;
        gone.engine.stop();
        gone.openPage();
        QCOMPARE(gone.page->error(), QString::fromUtf8(kNoLinkText));
    }

    void directorAndUnknownStaff()
    {
        DutyDesk desk;
        desk.duty.serve(desk.engine, vektest::Reply::json(R"({"duty":"Ведёшь офис.","director":true})"),
                        vektest::Reply::json("{}"));
        desk.openPage(QStringLiteral("tavo"));
        QVERIFY(desk.page->director());
        QCOMPARE(desk.page->explanation(), QStringLiteral("Что директор делает и как работает с командой. Он получает это "
                                                          "вместе с общими правилами офиса перед каждой задачей."));

        DutyDesk ghost;
        ghost.duty.serve(ghost.engine, vektest::Reply::json(R"({"duty":"","director":"true"})"), vektest::Reply::json("{}"));
        ghost.openPage(QStringLiteral("ghost"));
        QVERIFY(!ghost.page->director()); // only the JSON value true counts
        QCOMPARE(ghost.page->title(), QStringLiteral("Инструкция"));
        QCOMPARE(ghost.page->explanation(), QStringLiteral("Чем сотрудник занимается и как работает. Он получает это "
                                                           "перед каждой задачей, вместе с общими правилами офиса."));
    }
};

VEK_TEST(TestDuty)
#include "tst_duty.moc"
