// The services page and the setup guide: the status table, the page's sections from the
// store's document (fresh load on opening), the sheet with and without a request, a step
// index sent as a number, an act's reply told from a failure, "unknown" → "Подключил?" →
// one forced check, and a hidden guide opened from a request card.

#include "settings_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/settings/setup_page.h"
#include "vek_office/screens/settings/setup_request_card.h"

#include <QTest>

using namespace vek;
using namespace setupkit;
using vektest::settle;

namespace {

Json guides()
{
    return Json::array(
        {{{"id", "mail"},
          {"title", "Почта"},
          {"summary", "Письма клиентам"},
          {"status", "missing"},
          {"steps", Json::array({{{"text", "Открой настройки"}, {"where", "computer"}},
                                 {{"text", "Нажми «Подключить»"},
                                  {"where", "phone"},
                                  {"action", {{"type", "url"}, {"label", "Открыть страницу"}, {"url", "https://mail.example"}}}}})}},
         {{"id", "cal"},
          {"title", "Календарь"},
          {"status", "ok"},
          {"steps", Json::array({{{"text", "Попроси помощника"}, {"action", {{"type", "helper"}, {"label", ""}}}}})}},
         {{"id", "secret"}, {"title", "Скрытый"}, {"hidden", true}, {"status", "auth"}, {"steps", Json::array()}}});
}

Json document(bool checking = false, const char *error = "")
{
    return Json{{"guides", guides()},
                {"requests", Json::array({{{"id", "q1"}, {"agentId", "ghost"}, {"guide", "secret"}, {"title", "Скрытый"},
                                           {"why", "нужно для отчёта"}, {"status", "pending"}},
                                          {{"id", "q2"}, {"status", "done"}}})},
                {"checking", checking},
                {"error", error}};
}

GuideSheet *openGuideSheet(Office &o)
{
    BottomSheet *sheet = nullptr;
    if (!vektest::waitFor([&] { return (sheet = BottomSheet::topmost(&o.window)) != nullptr; }))
        return nullptr;
    return qobject_cast<GuideSheet *>(sheet->content());
}

} // namespace

class TestSettingsServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        QTest::newRow("ok") << "ok" << "Подключено" << int(Tone::green);
        QTest::newRow("auth") << "auth" << "Нужно войти заново" << int(Tone::amber);
        QTest::newRow("failed") << "failed" << "Не отвечает" << int(Tone::amber);
        QTest::newRow("pending") << "pending" << "Ждёт подтверждения" << int(Tone::amber);
        QTest::newRow("missing") << "missing" << "Не подключено" << int(Tone::muted);
        QTest::newRow("other") << "soon" << "Своё описание" << int(Tone::muted);
    }
    void states()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(int, tone);
        const Json guide{{"status", toStd(status)}, {"summary", "Своё описание"}};
        QCOMPARE(SetupPage::stateText(guide), text);
        QCOMPARE(int(SetupPage::stateTone(guide)), tone);
    }

    void page()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/setup", vektest::Reply::json(QByteArray::fromStdString(document(true, "").dump())));
        auto *page = new SetupPage(*o.store);
        Pushed shown(o, page);
        QTRY_VERIFY(page->findChild<TitledRow *>(QStringLiteral("guide-mail")));
        QCOMPARE(o.engine.requests("/api/setup").first().rawQuery, QByteArray("fresh=1"));
        flushDeletes();
        QVERIFY(!page->findChild<TitledRow *>(QStringLiteral("guide-secret")));
        QCOMPARE(page->findChild<TitledRow *>(QStringLiteral("guide-cal"))->subtitleTone(), Tone::green);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("checking")));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("error"))); // an empty error shows nothing
        const QList<SetupRequestCard *> cards = page->findChildren<SetupRequestCard *>();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first()->title(), QStringLiteral("Сотрудник просит подключить: Скрытый"));

        o.store->setup = document(false, "таймаут");
        o.changed();
        flushDeletes();
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("error"))->text(), QStringLiteral("Проверка не удалась: таймаут"));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("checking")));

        // A hidden guide opens from the request card, with the request's parts.
        buttonLabelled(page->findChild<SetupRequestCard *>(), QStringLiteral("Как подключить"))->click();
        GuideSheet *sheet = openGuideSheet(o);
        QVERIFY(sheet);
        QVERIFY(buttonLabelled(sheet->body(), QStringLiteral("Пусть сотрудник сделает сам в Chrome")));
        QVERIFY(shownTexts(sheet->body()).contains(QStringLiteral("Сотрудник: нужно для отчёта")));
        QVERIFY(buttonLabelled(sheet->body(), QStringLiteral("Не нужно, справимся без него")));
    }

    // With no guide to show, "Все сервисы" says there are none instead of standing over nothing.
    void noGuidesSaysSo_data()
    {
        QTest::addColumn<bool>("hiddenOnly");
        QTest::newRow("no guides") << false;
        QTest::newRow("only hidden guides") << true;
    }
    void noGuidesSaysSo()
    {
        QFETCH(bool, hiddenOnly);
        Office o;
        o.online();
        const Json listed = hiddenOnly ? Json::array({guides()[2]}) : Json::array();
        o.engine.route("GET", "/api/setup", vektest::Reply::json(QByteArray::fromStdString(Json{{"guides", listed}}.dump())));
        auto *page = new SetupPage(*o.store);
        Pushed shown(o, page);
        QTRY_VERIFY(shownTexts(page).contains(QStringLiteral("Все сервисы")));
        flushDeletes();
        QVERIFY(!page->findChild<TitledRow *>());
        QVERIFY(shownTexts(page).contains(QStringLiteral("Сервисов пока нет: офис ещё не знает, что можно подключить.")));
    }

    void sheetWithoutRequest()
    {
        Office o;
        o.online();
        o.store->setup = document();
        o.engine.route("POST", "/api/setup/act", vektest::Reply::json("{}"));
        o.engine.route("POST", "/api/setup/check", vektest::Reply::json("{\"status\":\"unknown\"}"));
        GuideSheet sheet(*o.store, guides()[0], std::nullopt);
        QVERIFY(!buttonLabelled(sheet.body(), QStringLiteral("Пусть сотрудник сделает сам в Chrome")));
        QVERIFY(!shownTexts(sheet.body()).contains(QStringLiteral("Или по шагам сам:")));
        QVERIFY(!buttonLabelled(sheet.body(), QStringLiteral("Не нужно, справимся без него")));
        QVERIFY(buttonLabelled(sheet.body(), QStringLiteral("Не получается? Чат-помощник на компьютере")));
        QVERIFY(buttonLabelled(sheet.body(), QStringLiteral("Открыть на телефоне")));
        QVERIFY(shownTexts(sheet.body()).contains(QStringLiteral("На компьютере")));
        QVERIFY(shownTexts(sheet.body()).contains(QStringLiteral("На телефоне")));

        // The second step's button sends its index as a number; a reply without a message is done.
        buttonLabelled(sheet.body(), QStringLiteral("Открыть страницу"))->click();
        QTRY_VERIFY(!sheet.busy() && !sheet.message().isEmpty());
        QCOMPARE(o.engine.requests("/api/setup/act").last().body, QByteArray("{\"guide\":\"mail\",\"step\":1}"));
        QCOMPARE(sheet.message(), QStringLiteral("Готово"));
        QVERIFY(sheet.messageReadsWell());

        // "unknown" without a request asks nothing.
        settle(sheet.check());
        QVERIFY(!AlertDialog::topmost(&o.window));
        QVERIFY(sheet.message().startsWith(QStringLiteral("Пока не вижу подключения.")));
        QVERIFY(!sheet.messageReadsWell());
        QCOMPARE(o.engine.requests("/api/setup/check").last().body, QByteArray("{\"guide\":\"mail\"}"));

        // A helper step of the guide replaces the separate helper button.
        GuideSheet helper(*o.store, guides()[1], std::nullopt);
        QVERIFY(!buttonLabelled(helper.body(), QStringLiteral("Не получается? Чат-помощник на компьютере")));
        QVERIFY(buttonLabelled(helper.body(), QStringLiteral("Открыть на компьютере")));
    }

    void actFailuresReadAsFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("well");
        QTest::newRow("message") << 200 << QByteArray("{\"message\":\"Открыл окно\"}") << "Открыл окно" << true;
        QTest::newRow("refusal without the usual words") << 409 << QByteArray("{\"error\":\"Сейчас нельзя\"}")
                                                         << "Сейчас нельзя" << false;
        QTest::newRow("answered with an error") << 200 << QByteArray("{\"message\":\"Вышла ошибка входа\"}")
                                                << "Вышла ошибка входа" << false;
        QTest::newRow("answered with no link") << 200 << QByteArray("{\"message\":\"Нет связи с почтой\"}")
                                               << "Нет связи с почтой" << false;
        QTest::newRow("answered with an error first") << 200 << QByteArray("{\"message\":\"Ошибка входа\"}")
                                                      << "Ошибка входа" << false;
    }
    void actFailuresReadAsFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, well);
        Office o;
        o.online();
        o.engine.route("POST", "/api/setup/act", vektest::Reply::json(body, status));
        GuideSheet sheet(*o.store, guides()[0], std::nullopt);
        const SetupStep helper(QStringLiteral("helper"));
        settle(sheet.act(helper));
        QCOMPARE(sheet.message(), message);
        QCOMPARE(sheet.messageReadsWell(), well);
        QCOMPARE(o.engine.requests("/api/setup/act").last().body, QByteArray("{\"guide\":\"mail\",\"step\":\"helper\"}"));
    }

    void unknownAsksThenForcesOnce()
    {
        Office o;
        o.online();
        o.store->_applyMeta(officeMeta());
        o.store->setup = document();
        o.engine.route("POST", "/api/setup/check", vektest::Reply::json("{\"status\":\"unknown\"}"));
        o.window.show();
        auto *holder = new QWidget(&o.window);
        const Json request{{"id", "q1"}, {"agentId", "tavo"}, {"guide", "mail"}, {"why", "письма"}};
        auto *sheet = new GuideSheet(*o.store, guides()[0], request, holder);
        holder->show();
        auto checking = sheet->check();
        QTRY_VERIFY(dialogOn(o));
        QCOMPARE(dialogOn(o)->title(), QStringLiteral("Подключил?"));
        QVERIFY(shownTexts(dialogOn(o)->body())
                    .contains(QStringLiteral("Офис не умеет сам проверить этот сервис. Если ты его подключил, Таво продолжит "
                                             "задачу.")));
        QVERIFY(answer(o, QStringLiteral("Да, подключил")));
        QTRY_VERIFY(checking.isReady());
        QVERIFY(!AlertDialog::topmost(&o.window)); // never asked twice
        const QList<vektest::Recorded> checks = o.engine.requests("/api/setup/check");
        QCOMPARE(checks.size(), 2);
        QCOMPARE(checks[0].body, QByteArray("{\"guide\":\"mail\",\"request\":\"q1\"}"));
        QCOMPARE(checks[1].body, QByteArray("{\"guide\":\"mail\",\"request\":\"q1\",\"force\":true}"));

        // "Ещё нет" leaves the sheet idle with the progress text.
        checking = sheet->check();
        QVERIFY(answer(o, QStringLiteral("Ещё нет")));
        QTRY_VERIFY(checking.isReady());
        QVERIFY(!sheet->busy());
        QCOMPARE(o.engine.count("/api/setup/check"), 3);
        QCOMPARE(sheet->message(), QStringLiteral("Проверяю, что подключено. Это до минуты…"));
    }
};

VEK_TEST(TestSettingsServices)
#include "tst_settings_services.moc"
