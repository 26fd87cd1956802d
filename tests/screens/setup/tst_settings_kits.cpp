// The kits page: the tools line and its plural, a card's badge, lacks, errors and job bar,
// polling every 2 s only while a job runs (one timer however loads overlap), the hire and
// delivery dialog (ticks, "Добавить: k", extras' names) with the bodies it sends, and
// replies of the wrong shape.

#include "settings_kit.h"
#include "test_registry.h"

#include "vek_office/screens/settings/kits_page.h"
#include "vek_office/screens/settings/settings_parts.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QTest>

#include <atomic>

using namespace vek;
using namespace setupkit;
using vektest::settle;

namespace {

Json kit(const char *id, int repos, int extras)
{
    Json k{{"id", id},
           {"name", std::string("Отдел ") + id},
           {"about", "Делает дела"},
           {"folder", std::string("kit-") + id},
           {"roles", Json::array({{{"role", "Маркетолог"}, {"badge", "📣"}, {"why", "пишет посты"}}, {{"role", "Дизайнер"}}})},
           {"repos", Json::array()},
           {"extras", Json::array()},
           {"requires", Json::array({{{"ok", false}, {"need", true}, {"title", "ffmpeg"}, {"how", "brew install ffmpeg"}},
                                     {{"ok", true}, {"need", true}, {"title", "git"}}})}};
    for (int i = 0; i < repos; ++i)
        k["repos"].push_back("r");
    const char *names[] = {"skills", "tesseract", "other"};
    for (int i = 0; i < extras; ++i)
        k["extras"].push_back({{"name", names[i % 3]}, {"terms", "свои условия"}});
    return k;
}

QByteArray reply(const Json &jobs, const Json &hired = Json::array())
{
    const Json r{{"kits", Json::array({kit("ads", 3, 2), kit("law", 0, 0), "не карта"})},
                 {"installed", Json::array({{{"id", "law"}, {"errors", {"нет доступа"}}}})},
                 {"hired", hired},
                 {"jobs", jobs}};
    return QByteArray::fromStdString(r.dump());
}

QWidget *card(KitsPage *page, const QString &id)
{
    flushDeletes();
    return page->findChild<QWidget *>(QStringLiteral("kit-") + id);
}

} // namespace

class TestSettingsKits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plural_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("word");
        for (int n : {1, 21, 101})
            QTest::addRow("%d", n) << n << "инструмент";
        for (int n : {3, 24})
            QTest::addRow("%d", n) << n << "инструмента";
        for (int n : {5, 11, 12, 14})
            QTest::addRow("%d", n) << n << "инструментов";
    }
    void plural()
    {
        QFETCH(int, n);
        QFETCH(QString, word);
        QCOMPARE(KitsPage::toolsWord(n), word);
    }

    void toolsLine()
    {
        QCOMPARE(KitsPage::toolsLine(kit("a", 0, 2)), QStringLiteral("Инструкция отдела"));
        QCOMPARE(KitsPage::toolsLine(kit("a", 3, 0)), QStringLiteral("Инструкция и 3 инструмента с GitHub"));
        QCOMPARE(KitsPage::toolsLine(kit("a", 21, 2)), QStringLiteral("Инструкция и 21 инструмент с GitHub, ещё 2 по желанию"));
        QCOMPARE(KitsPage::missing(kit("a", 0, 0)).size(), 1); // ok true never lacks
        QCOMPARE(KitsPage::extraName(QStringLiteral("skills")), QStringLiteral("Remotion"));
        QCOMPARE(KitsPage::extraName(QStringLiteral("tesseract")), QStringLiteral("Tesseract"));
        QCOMPARE(KitsPage::extraName(QStringLiteral("other")), QStringLiteral("other"));
    }

    void cardsAndBars()
    {
        Office o;
        o.online();
        // Two jobs of one kit: the last decides. A hired kit with a running job shows no badge.
        o.engine.route("GET", "/api/kits",
                       vektest::Reply::json(reply(Json::array({{{"id", "ads"}, {"status", "done"}},
                                                               {{"id", "ads"}, {"status", "running"}, {"step", 3},
                                                                {"total", 4}, {"text", "скачиваю"}}}),
                                                  Json::array({{{"id", "ads"}, {"dept", "d1"}, {"name", "Реклама"},
                                                                {"staff", {"a", "b"}}}}))));
        auto *page = new KitsPage(*o.store);
        Pushed shown(o, page);
        QTRY_VERIFY(card(page, "ads"));
        QWidget *ads = card(page, "ads");
        QVERIFY(!ads->findChild<QWidget *>(QStringLiteral("badge")));
        QCOMPARE(ads->findChild<QProgressBar *>()->value(), 750);
        QCOMPARE(ads->findChild<QLabel *>(QStringLiteral("step"))->text(), QStringLiteral("Ставлю: скачиваю"));
        QVERIFY(!buttonLabelled(ads, QStringLiteral("Доставить недостающее")));
        QCOMPARE(ads->findChild<QWidget *>(QStringLiteral("missing"))->property("text").toString(),
                 QStringLiteral("На компьютере не хватает: ffmpeg"));
        QWidget *law = card(page, "law");
        QCOMPARE(law->findChild<QWidget *>(QStringLiteral("badge"))->findChild<QLabel *>()->text(),
                 QStringLiteral("папка готова"));
        QCOMPARE(law->findChild<QLabel *>(QStringLiteral("errors"))->text(), QStringLiteral("нет доступа"));
        QVERIFY(buttonLabelled(law, QStringLiteral("Добавить отдел в офис")));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("customCard")));

        // total 0: an indeterminate bar. Done and hired: the badge and both buttons.
        o.engine.route("GET", "/api/kits",
                       vektest::Reply::json(reply(Json::array({{{"id", "ads"}, {"status", "running"}, {"total", 0}}}))));
        settle(page->load());
        QCOMPARE(card(page, "ads")->findChild<QProgressBar *>()->maximum(), 0);
        o.engine.route("GET", "/api/kits",
                       vektest::Reply::json(reply(Json::array(), Json::array({{{"id", "ads"}, {"dept", "d1"},
                                                                               {"name", "Реклама"}, {"staff", {"a", "b"}}}}))));
        settle(page->load());
        QTRY_VERIFY(card(page, "ads")->findChild<QWidget *>(QStringLiteral("badge")));
        QCOMPARE(card(page, "ads")->findChild<QWidget *>(QStringLiteral("badge"))->findChild<QLabel *>()->text(),
                 QStringLiteral("в офисе · 2 чел."));
        QVERIFY(buttonLabelled(card(page, "ads"), QStringLiteral("Доставить недостающее")));
        QVERIFY(buttonLabelled(card(page, "ads"), QStringLiteral("Убрать из офиса")));
        // The own department's card opens its page.
        page->findChild<QPushButton *>(QStringLiteral("custom"))->click();
        QTRY_COMPARE(shown.nav->top()->objectName(), QStringLiteral("CustomDeptPage"));
    }

    void pollsOnlyWhileRunning()
    {
        Office o;
        o.online();
        auto calls = std::make_shared<std::atomic<int>>(0);
        o.engine.route("GET", "/api/kits", [calls](const vektest::Recorded &) {
            const int n = ++*calls;
            return vektest::Reply::json(
                reply(n < 3 ? Json::array({{{"id", "ads"}, {"status", "running"}, {"step", n}, {"total", 4}}}) : Json::array()));
        });
        auto *page = new KitsPage(*o.store);
        Pushed shown(o, page);
        QTRY_VERIFY(page->repolling());
        // A reload overlapping the timed one: still one timer.
        settle(page->load());
        QCOMPARE(calls->load(), 2);
        QVERIFY(page->repolling());
        o.clock.advance(KitsPage::repollMs);
        QTRY_COMPARE(calls->load(), 3);
        QTRY_VERIFY(!page->repolling());
        o.clock.advance(KitsPage::repollMs * 3);
        QVERIFY(o.settle());
        QCOMPARE(calls->load(), 3);
    }

    void hireDialog()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/kits", vektest::Reply::json(reply(Json::array())));
        o.engine.route("POST", "/api/kits/hire",
                       vektest::Reply::json(R"({"hired":[{"name":"Аня","role":"Дизайнер"},{"name":"Бо","role":"Маркетолог"}]})"));
        auto *page = new KitsPage(*o.store);
        Pushed shown(o, page);
        QTRY_VERIFY(card(page, "ads"));
        auto running = page->install(QStringLiteral("ads"), true);
        AlertDialog *dialog = dialogOn(o);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Добавить отдел «Отдел ads»?"));
        QList<QCheckBox *> ticks = dialog->findChildren<QCheckBox *>(QStringLiteral("tick"));
        QCOMPARE(ticks.size(), 4);
        QCOMPARE(ticks[0]->text(), QStringLiteral("📣 Маркетолог"));
        QCOMPARE(ticks[1]->text(), QStringLiteral("Дизайнер"));
        QCOMPARE(ticks[2]->text(), QStringLiteral("Remotion"));
        QVERIFY(!ticks[2]->isChecked());
        QPushButton *add = dialog->button(QStringLiteral("Добавить: 2"));
        QVERIFY(add && add->isEnabled());
        ticks[0]->setChecked(false);
        ticks[1]->setChecked(false);
        QCOMPARE(add->text(), QStringLiteral("Добавить: 0"));
        QVERIFY(!add->isEnabled());
        ticks[1]->setChecked(true);
        ticks[0]->setChecked(true);
        ticks[3]->setChecked(true);
        QCOMPARE(add->text(), QStringLiteral("Добавить: 2"));
        add->click();
        QTRY_VERIFY(running.isReady());
        QCOMPARE(o.engine.requests("/api/kits/hire").last().body,
                 QByteArray(R"({"id":"ads","roles":["Дизайнер","Маркетолог"],"extras":["tesseract"]})"));
        QCOMPARE(Office::toastText(),
                 QStringLiteral("В офис пришли: Аня · Дизайнер, Бо · Маркетолог. Наклейки дорисуются за минуту"));
        QCOMPARE(o.engine.count("/api/kits"), 2); // loaded again

        // Delivery: no ticks of roles, "Доставить", the body without roles; cancel sends nothing.
        running = page->install(QStringLiteral("law"), false);
        QCOMPARE(dialogOn(o)->title(), QStringLiteral("Доставить «Отдел law»?"));
        QVERIFY(answer(o, QStringLiteral("Отмена")));
        QTRY_VERIFY(running.isReady());
        QCOMPARE(o.engine.count("/api/kits/install"), 0);
        o.engine.route("POST", "/api/kits/install", vektest::Reply::json(R"({"error":"папка занята"})", 409));
        running = page->install(QStringLiteral("law"), false);
        QVERIFY(answer(o, QStringLiteral("Доставить")));
        QTRY_COMPARE(Office::toastText(), QStringLiteral("папка занята"));
        QCOMPARE(o.engine.requests("/api/kits/install").last().body, QByteArray(R"({"id":"law","extras":[]})"));
    }

    void wrongShapes()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/kits",
                       vektest::Reply::json(R"({"kits":[{"id":"x","roles":"no","repos":5,"requires":[1]}],
                                               "jobs":[{"id":"x","status":"running","step":"a","total":"b"}],
                                               "installed":{},"hired":7})"));
        auto *page = new KitsPage(*o.store);
        Pushed shown(o, page);
        QTRY_VERIFY(card(page, "x"));
        QCOMPARE(card(page, "x")->findChild<QProgressBar *>()->maximum(), 0);
        QCOMPARE(card(page, "x")->findChild<QWidget *>(QStringLiteral("tools"))->findChild<QLabel *>()->text(),
                 QStringLiteral("Инструкция отдела"));
    }
};

VEK_TEST(TestSettingsKits)
#include "tst_settings_kits.moc"
