// The request page over a store on the fake engine: the form (dirty, the update body,
// pack after update), filling once, the sections by status, the follow-up texts, the
// read marks, and the mends (a failed message comes back, a tick made during an update
// survives, cancel and paid wait for "yes").

#include "human_kit.h"
#include "test_registry.h"

#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace humankit;

namespace {

Json files()
{
    return Json::array({{{"path", "/o/clips/a.mp4"}, {"name", "a.mp4"}, {"size", 2048}},
                        {{"path", "/o/clips/raw"}, {"name", "raw"}, {"dir", true}}});
}

Json draft(Json extra = Json::object())
{
    Json fields{{"title", "Ролик"}, {"what", "Смонтировать"}, {"tried", ""}, {"doneWhen", "1 минута"},
                {"due", ""}, {"price", ""}, {"personId", ""}, {"files", files()}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        fields[it.key()] = it.value();
    return request(QStringLiteral("r1"), QStringLiteral("draft"), fields);
}

struct Page : Desk {
    HumanRequestPage *page = nullptr;
    void open(const QString &id = QStringLiteral("r1"))
    {
        page = static_cast<HumanRequestPage *>(openHuman(home, store(), id));
    }
    QByteArray item(const Json &request) { return QByteArray::fromStdString(Json{{"item", request}}.dump()); }
    void flush() { office.changed(); }
};

} // namespace

class TestHumanPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dirty_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("trailing space") << "space" << true;
        QTest::newRow("untick") << "untick" << true;
        QTest::newRow("untick and tick again") << "retick" << false;
        QTest::newRow("a person") << "person" << true;
        QTest::newRow("price typed") << "price" << true;
    }
    void dirty()
    {
        QFETCH(QString, edit);
        QFETCH(bool, dirty);
        Page p;
        p.putPeople({person(QStringLiteral("p1"), QStringLiteral("Ира"))});
        p.put({draft()});
        p.open();
        if (edit == QLatin1String("space"))
            p.page->titleField()->setText(QStringLiteral("Ролик "));
        if (edit == QLatin1String("untick") || edit == QLatin1String("retick"))
            p.page->fileTicks().first()->setChecked(false);
        if (edit == QLatin1String("retick"))
            p.page->fileTicks().first()->setChecked(true);
        if (edit == QLatin1String("person"))
            p.page->personChips().first()->click();
        if (edit == QLatin1String("price"))
            p.page->priceField()->setText(QStringLiteral("5 000"));
        QCOMPARE(p.page->dirty(), dirty);
    }

    // "Собрать пакет" on a changed draft sends the update (the exact body, keys in order,
    // texts untrimmed), then the pack; the reply's files replace the working copy.
    void packAfterUpdate()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.page->titleField()->setText(QStringLiteral("Ролик "));
        p.page->fileTicks()[1]->setChecked(false);
        Json updated = draft({{"title", "Ролик "}});
        updated["files"][1]["on"] = false;
        p.office.engine.route("POST", "/api/human/update", vektest::Reply::json(p.item(updated)));
        Json packed = updated;
        packed["status"] = "ready";
        packed["message"] = "Привет! Нужен монтаж.";
        packed["folder"] = "/o/pkg";
        packed["packed"] = {{"files", 1}, {"size", 2048}, {"skipped", Json::array({"raw/.env"})}};
        p.office.engine.route("POST", "/api/human/pack", vektest::Reply::json(p.item(packed)));
        p.page->button(QStringLiteral("Собрать пакет"))->click();
        // "Добавить" beside the path field sends too: disabled while the page is busy.
        auto *add = p.page->findChild<QPushButton *>(QStringLiteral("addFile"));
        QVERIFY(p.page->busy());
        QVERIFY(!add->isEnabled());
        QVERIFY(p.office.engine.waitForRequests("/api/human/pack", 1));
        QVERIFY(p.waitFor([&] { return !p.page->busy(); }));
        QVERIFY(add->isEnabled());
        QCOMPARE(p.bodies(QStringLiteral("update")),
                 QList<QByteArray>{QByteArray("{\"id\":\"r1\",\"title\":\"Ролик \",\"what\":\"Смонтировать\",\"tried\":\"\","
                                              "\"doneWhen\":\"1 минута\",\"due\":\"\",\"price\":\"\",\"personId\":\"\","
                                              "\"files\":[{\"path\":\"/o/clips/a.mp4\",\"on\":true},"
                                              "{\"path\":\"/o/clips/raw\",\"on\":false}]}")});
        QCOMPARE(p.bodies(QStringLiteral("pack")), QList<QByteArray>{"{\"id\":\"r1\"}"});
        p.flush();
        // Ready and clean: the message card with its counts, the skipped entry, "Я отправил".
        QVERIFY(!p.page->dirty());
        QVERIFY(p.page->button(QStringLiteral("Я отправил")));
        QVERIFY(!p.page->button(QStringLiteral("Собрать пакет")));
        const QStringList texts = p.page->shownTexts();
        QVERIFY(texts.contains(QStringLiteral("Сообщение исполнителю · пакет: 1 файл(ов), 2 КБ")));
        QVERIFY(texts.contains(QStringLiteral("Не вошло: raw/.env")));
        p.page->button(QStringLiteral("Скопировать"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Привет! Нужен монтаж."));
        QCOMPARE(p.toastText(), QStringLiteral("Сообщение скопировано"));
        // Unticking makes it dirty again: "Собрать пакет" instead of the card.
        p.page->fileTicks()[0]->setChecked(false);
        QVERIFY(p.page->button(QStringLiteral("Собрать пакет")));
        QVERIFY(!p.page->button(QStringLiteral("Я отправил")));
    }

    void failedUpdateSendsNoPack()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.page->titleField()->setText(QStringLiteral("Другое"));
        p.office.engine.route("POST", "/api/human/update", vektest::Reply::json("{\"error\":\"диск полон\"}", 500));
        p.page->button(QStringLiteral("Собрать пакет"))->click();
        QVERIFY(p.office.engine.waitForRequests("/api/human/update", 1));
        QVERIFY(p.waitFor([&] { return !p.page->busy(); }));
        QVERIFY(p.settle());
        QCOMPARE(p.office.engine.count("/api/human/pack"), 0);
        QCOMPARE(p.toastText(), QStringLiteral("диск полон"));
        QCOMPARE(p.page->titleField()->text(), QStringLiteral("Другое"));
    }

    // A reply that does not read gives the store's error; the request and the typed text stay.
    void unreadableReply()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.page->titleField()->setText(QStringLiteral("Другое"));
        p.office.engine.route("POST", "/api/human/update", vektest::Reply::json("{\"item\":\"нет\"}"));
        QVERIFY(!vektest::settle(p.page->save()));
        QVERIFY(!p.toastText().isEmpty());
        QCOMPARE(p.page->titleField()->text(), QStringLiteral("Другое"));
        QCOMPARE(p.store().human.first().title, QStringLiteral("Ролик"));
    }

    // An unknown id shows "Заявка не найдена", then fills once when the request arrives;
    // a later version from the engine keeps what was typed and where the caret is.
    void fillOnce()
    {
        Page p;
        p.open(QStringLiteral("r1"));
        QVERIFY(p.page->notFound());
        QCOMPARE(p.page->title(), QStringLiteral("Заявка"));
        p.store()._handle(Json{{"type", "human"}, {"item", draft()}});
        p.flush();
        QVERIFY(!p.page->notFound());
        QVERIFY(p.page->filled());
        QCOMPARE(p.page->titleField()->text(), QStringLiteral("Ролик"));
        QCOMPARE(p.page->title(), QStringLiteral("Заявка человеку"));
        p.page->titleField()->setText(QStringLiteral("Ролик о меню"));
        p.page->titleField()->setCursorPosition(3);
        p.store()._handle(Json{{"type", "human"}, {"item", draft({{"title", "Новое от офиса"}, {"unread", 0}})}});
        p.flush();
        QCOMPARE(p.page->titleField()->text(), QStringLiteral("Ролик о меню"));
        QCOMPARE(p.page->titleField()->cursorPosition(), 3);
        // The engine moves it on: the form gives way to the waiting section, the typing stays.
        p.store()._handle(Json{{"type", "human"}, {"item", request(QStringLiteral("r1"), QStringLiteral("sent"), {{"title", "Ролик"}})}});
        p.flush();
        QCOMPARE(p.page->section(), std::optional<HumanSection>(HumanSection::waiting));
        QCOMPARE(p.page->titleField()->text(), QStringLiteral("Ролик о меню"));
    }

    void sections_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("chat");
        const int form = int(HumanSection::form), waiting = int(HumanSection::waiting),
                  review = int(HumanSection::review), closed = int(HumanSection::closed);
        QTest::newRow("draft") << "draft" << "Заявка человеку" << "Черновик" << form << false;
        QTest::newRow("ready") << "ready" << "Заявка человеку" << "Пакет собран" << form << false;
        QTest::newRow("sent") << "sent" << "Ролик" << "У исполнителя" << waiting << true;
        QTest::newRow("rework") << "rework" << "Ролик" << "На доработке" << waiting << true;
        QTest::newRow("delivered") << "delivered" << "Ролик" << "Сдано" << review << true;
        QTest::newRow("accepted") << "accepted" << "Ролик" << "К оплате" << closed << true;
        QTest::newRow("paid") << "paid" << "Ролик" << "Оплачено" << closed << true;
        QTest::newRow("cancelled") << "cancelled" << "Ролик" << "Отменена" << closed << false;
        QTest::newRow("unknown") << "lost" << "Ролик" << "lost" << closed << true;
    }
    void sections()
    {
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, pill);
        QFETCH(int, section);
        QFETCH(bool, chat);
        Page p;
        p.put({request(QStringLiteral("r1"), status,
                       {{"title", "Ролик"}, {"personName", "Ира"}, {"due", "завтра"}, {"price", "500 ₸"}, {"project", "Меню"}})});
        p.open();
        QCOMPARE(p.page->title(), title);
        QCOMPARE(p.page->pillText(), pill);
        QCOMPARE(int(*p.page->section()), section);
        QCOMPARE(p.page->headLine(), section == int(HumanSection::form) ? QStringLiteral("Меню")
                                                                         : QStringLiteral("Ира · завтра · 500 ₸ · Меню"));
        QCOMPARE(p.page->chatField()->isVisibleTo(p.page), chat);
    }

    // The waiting section's status card and message card titles.
    void waitingTexts_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        QTest::newRow("nothing yet") << Json{{"status", "sent"}} << "Когда Ира пришлёт файл" << "взял задачу";
        QTest::newRow("taken") << Json{{"status", "sent"}, {"takenAt", 1}} << "Ира взял задачу в работу" << "говорит";
        QTest::newRow("said done")
            << Json{{"status", "sent"}, {"takenAt", 1}, {"guestDone", {{"text", "залил"}}}}
            << "Ира говорит, что готово: залил. Положи файл в папку «сдано», и офис отдаст его на проверку." << "взял";
        QTest::newRow("said done without words")
            << Json{{"status", "sent"}, {"guestDone", Json::object()}}
            << "Ира говорит, что готово. Положи файл в папку «сдано», и офис отдаст его на проверку." << "взял";
        QTest::newRow("sent message") << Json{{"status", "sent"}, {"message", "Текст"}} << "Сообщение исполнителю"
                                      << "Сообщение о доработке";
        QTest::newRow("rework message") << Json{{"status", "rework"}, {"message", "Текст"}, {"reworkNote", "Короче"}}
                                        << "Сообщение о доработке" << "Сообщение исполнителю";
        QTest::newRow("empty message") << Json{{"status", "sent"}} << "" << "Сообщение исполнителю";
        QTest::newRow("with a project")
            << Json{{"status", "sent"}, {"project", "Меню"}}
            << "Положи его в папку «сдано» этой заявки на компьютере с офисом. Офис заметит файл сам, отдаст на проверку, а ролик "
               "поставит в кинозал."
            << "";
    }
    void waitingTexts()
    {
        QFETCH(Json, fields);
        QFETCH(QString, expected);
        QFETCH(QString, absent);
        Page p;
        fields["personName"] = "Ира";
        fields["what"] = "Смонтировать";
        p.put({request(QStringLiteral("r1"), toQString(fields["status"].get<std::string>()), fields)});
        p.open();
        const QString all = p.page->shownTexts().join(QLatin1Char('\n'));
        if (!expected.isEmpty())
            QVERIFY2(all.contains(expected), qPrintable(all));
        if (!absent.isEmpty())
            QVERIFY2(!all.contains(absent), qPrintable(all));
    }

    // Result lines with and without facts (facts that are text count as none), the
    // round in the review and in the closed section.
    void resultAndRounds_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("round");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        QTest::newRow("review, round 1") << "delivered" << 1 << "a.mp4 · 2 КБ\nb.mov · 1.0 МБ · 1920×1080, 25 к/с, 1:15, без звука\nc.txt · 0 Б" << "круг";
        QTest::newRow("review, round 2") << "delivered" << 2 << "Сдано · круг 2" << "";
        QTest::newRow("closed, round 0") << "paid" << 0 << "a.mp4\nb.mov\nc.txt" << "Принято с";
        QTest::newRow("closed, round 3") << "paid" << 3 << "Принято с 3-го раза" << "";
    }
    void resultAndRounds()
    {
        QFETCH(QString, status);
        QFETCH(int, round);
        QFETCH(QString, expected);
        QFETCH(QString, absent);
        Page p;
        const Json result = Json::array(
            {{{"name", "a.mp4"}, {"size", 2048}},
             {{"name", "b.mov"}, {"size", 1048576}, {"facts", {{"w", 1920}, {"h", 1080}, {"fps", 25}, {"sec", 75.5}}}},
             {{"name", "c.txt"}, {"facts", "нет"}}});
        p.put({request(QStringLiteral("r1"), status, {{"round", round}, {"result", result}})});
        p.open();
        const QString all = p.page->shownTexts().join(QLatin1Char('\n'));
        QVERIFY2(all.contains(expected), qPrintable(all));
        if (!absent.isEmpty())
            QVERIFY2(!all.contains(absent), qPrintable(all));
    }

    // The check: passed shows no "Взять замечания", failed offers them; only the check is markdown.
    void check()
    {
        Page p;
        p.put({request(QStringLiteral("r1"), QStringLiteral("delivered"),
                       {{"from", {{"agentId", "ann"}}}, {"check", {{"text", "**Нет звука**"}, {"ok", false}}}})});
        p.open();
        QVERIFY(p.page->shownTexts().contains(QStringLiteral("Проверка · Аня")));
        QPushButton *take = p.page->button(QStringLiteral("Взять замечания из проверки"));
        QVERIFY(take);
        take->click();
        QCOMPARE(p.page->reworkField()->text(), QStringLiteral("**Нет звука**"));
        p.store()._handle(Json{{"type", "human"},
                               {"item", request(QStringLiteral("r1"), QStringLiteral("delivered"),
                                                {{"from", {{"agentId", "ann"}}}, {"check", {{"text", "Всё хорошо"}, {"ok", true}}}})}});
        p.flush();
        QVERIFY(!p.page->button(QStringLiteral("Взять замечания из проверки")));
    }

    // Exactly one read for 3 unread over 20 refreshes; none for a cancelled request; a
    // new unread message after the engine lowered the count is marked again.
    void readMarks()
    {
        Page p;
        p.answer(QStringLiteral("read"), Json::object());
        p.put({request(QStringLiteral("r1"), QStringLiteral("sent"), {{"unread", 3}})});
        p.open();
        for (int i = 0; i < 20; ++i)
            p.flush();
        QVERIFY(p.office.engine.waitForRequests("/api/human/read", 1));
        for (int i = 0; i < 20; ++i)
            p.flush();
        QVERIFY(p.settle());
        QCOMPARE(p.bodies(QStringLiteral("read")), QList<QByteArray>{"{\"id\":\"r1\"}"});
        QCOMPARE(p.page->readMarked(), 3);
        p.put({request(QStringLiteral("r1"), QStringLiteral("sent"), {{"unread", 0}})});
        QCOMPARE(p.page->readMarked(), 0);
        p.put({request(QStringLiteral("r1"), QStringLiteral("sent"), {{"unread", 3}})});
        QVERIFY(p.office.engine.waitForRequests("/api/human/read", 2));

        Page cancelled;
        cancelled.answer(QStringLiteral("read"), Json::object());
        cancelled.put({request(QStringLiteral("c1"), QStringLiteral("cancelled"), {{"unread", 2}})});
        cancelled.open(QStringLiteral("c1"));
        cancelled.flush();
        QVERIFY(cancelled.settle());
        QCOMPARE(cancelled.office.engine.count("/api/human/read"), 0);
    }

    // A message that did not go comes back into the field; one that went leaves it empty.
    void failedSayRestores()
    {
        Page p;
        p.put({request(QStringLiteral("r1"), QStringLiteral("sent"))});
        p.open();
        p.office.engine.route("POST", "/api/human/say", vektest::Reply::json("{\"error\":\"нет связи с кабинетом\"}", 502));
        p.page->chatField()->setText(QStringLiteral("  Как успехи?  "));
        vektest::settle(p.page->send());
        QCOMPARE(p.page->chatField()->text(), QStringLiteral("  Как успехи?  "));
        QCOMPARE(p.toastText(), QStringLiteral("нет связи с кабинетом"));
        p.answer(QStringLiteral("say"), Json{{"item", request(QStringLiteral("r1"), QStringLiteral("sent"),
                                                               {{"chat", Json::array({{{"text", "Как успехи?"}}})}})}});
        vektest::settle(p.page->send());
        QCOMPARE(p.page->chatField()->text(), QString());
        QCOMPARE(p.bodies(QStringLiteral("say")).last(), QByteArray("{\"id\":\"r1\",\"text\":\"Как успехи?\"}"));
    }

    // A tick made while an update is on its way survives the update's reply.
    void tickDuringUpdateSurvives()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.page->titleField()->setText(QStringLiteral("Другое"));
        vektest::Reply slow = vektest::Reply::json(p.item(draft({{"title", "Другое"}})));
        slow.gate = std::make_shared<vektest::ReplyGate>();
        p.office.engine.route("POST", "/api/human/update", slow);
        auto saving = p.page->save();
        QVERIFY(p.office.engine.waitForRequests("/api/human/update", 1));
        p.page->fileTicks()[0]->setChecked(false);
        slow.gate->open();
        QVERIFY(vektest::settle(std::move(saving)));
        p.flush();
        QCOMPARE(p.page->files()[0].on, false);
        QCOMPARE(p.page->fileTicks()[0]->isChecked(), false);
        QVERIFY(p.page->dirty());
    }

    // Adding a path: sent trimmed after a save; the field clears only when the reply
    // holds an entry ending with the path's last segment.
    void addFile()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.answer(QStringLiteral("update"), Json{{"item", draft()}});
        p.page->addPathField()->setText(QStringLiteral("  ~/Видео/новый клип.mov "));
        vektest::settle(p.page->addFile());
        QCOMPARE(p.bodies(QStringLiteral("update")).last(),
                 QByteArray("{\"id\":\"r1\",\"addFile\":\"~/Видео/новый клип.mov\"}"));
        QCOMPARE(p.page->addPathField()->text(), QStringLiteral("  ~/Видео/новый клип.mov "));
        Json more = draft();
        more["files"].push_back({{"path", "/home/o/Видео/новый клип.mov"}, {"name", "новый клип.mov"}});
        p.answer(QStringLiteral("update"), Json{{"item", more}});
        vektest::settle(p.page->addFile());
        QCOMPARE(p.page->addPathField()->text(), QString());
        p.office.engine.route("POST", "/api/human/update", vektest::Reply::json("{\"error\":\"нет такого файла\"}", 400));
        p.page->addPathField()->setText(QStringLiteral("/нет/файла"));
        vektest::settle(p.page->addFile());
        QCOMPARE(p.toastText(), QStringLiteral("нет такого файла"));
        QCOMPARE(p.page->addPathField()->text(), QStringLiteral("/нет/файла"));
    }

    // A person's chip fills an empty price with the rate; a typed price stays.
    void personFillsPrice()
    {
        Page p;
        p.putPeople({person(QStringLiteral("p1"), QStringLiteral("Ира"), {{"rate", "5 000 ₸"}}),
                     person(QStringLiteral("p2"), QStringLiteral("Олег"), {{"rate", "9 000 ₸"}})});
        p.put({draft()});
        p.open();
        QCOMPARE(p.page->personChips().size(), 3);
        p.page->personChips()[0]->click();
        QCOMPARE(p.page->priceField()->text(), QStringLiteral("5 000 ₸"));
        QCOMPARE(p.page->personId(), QStringLiteral("p1"));
        p.page->personChips()[1]->click();
        QCOMPARE(p.page->priceField()->text(), QStringLiteral("5 000 ₸"));
        QCOMPARE(p.page->personId(), QStringLiteral("p2"));
        QVERIFY(p.page->personChips()[1]->isChecked());
        QVERIFY(!p.page->personChips()[0]->isChecked());
    }

    // Cancel in the form and "Оплатил" send nothing on "Нет"; on "Отменить" the form's
    // cancel closes the page, also when it failed.
    void irreversibleWaitForYes()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.answer(QStringLiteral("cancel"), Json{{"error", "занято"}}, 409);
        p.page->button(QStringLiteral("Отменить заявку"))->click();
        QVERIFY(p.alert());
        p.alert()->button(QStringLiteral("Нет"))->click();
        QVERIFY(p.settle());
        QCOMPARE(p.office.engine.count("/api/human/cancel"), 0);
        QCOMPARE(p.nav->depth(), 1);
        p.page->button(QStringLiteral("Отменить заявку"))->click();
        p.alert()->button(QStringLiteral("Отменить"))->click();
        QVERIFY(p.waitFor([&] { return p.nav->depth() == 0; }));
        QCOMPARE(p.office.engine.count("/api/human/cancel"), 1);
        QCOMPARE(p.toastText(), QStringLiteral("занято"));

        Page paid;
        paid.put({request(QStringLiteral("r2"), QStringLiteral("accepted"), {{"price", "500 ₸"}})});
        paid.open(QStringLiteral("r2"));
        paid.answer(QStringLiteral("paid"), Json{{"item", request(QStringLiteral("r2"), QStringLiteral("paid"))}});
        paid.page->button(QStringLiteral("Оплатил"))->click();
        paid.alert()->button(QStringLiteral("Нет"))->click();
        QVERIFY(paid.settle());
        QCOMPARE(paid.office.engine.count("/api/human/paid"), 0);
        paid.page->button(QStringLiteral("Оплатил"))->click();
        paid.alert()->button(QStringLiteral("Оплатил"))->click();
        QVERIFY(paid.waitFor([&] { return paid.toastText() == QStringLiteral("Отмечено: оплачено"); }));
        paid.flush();
        QCOMPARE(paid.page->pillText(), QStringLiteral("Оплачено"));
        QCOMPARE(paid.nav->depth(), 1);
    }

    // "Вернуть" clears the note only when the status moved; a failed return keeps it.
    void reworkNote()
    {
        Page p;
        p.put({request(QStringLiteral("r1"), QStringLiteral("delivered"))});
        p.open();
        p.page->reworkField()->setText(QStringLiteral("Убрать логотип"));
        p.office.engine.route("POST", "/api/human/rework", vektest::Reply::json("{\"error\":\"нет\"}", 400));
        p.page->button(QStringLiteral("Вернуть"))->click();
        QVERIFY(p.office.engine.waitForRequests("/api/human/rework", 1));
        QVERIFY(p.waitFor([&] { return !p.page->busy(); }));
        QVERIFY(p.settle());
        QCOMPARE(p.page->reworkField()->text(), QStringLiteral("Убрать логотип"));
        p.answer(QStringLiteral("rework"), Json{{"item", request(QStringLiteral("r1"), QStringLiteral("rework"))}});
        p.page->button(QStringLiteral("Вернуть"))->click();
        QVERIFY(p.waitFor([&] { return p.page->reworkField()->text().isEmpty(); }));
        QCOMPARE(p.bodies(QStringLiteral("rework")).last(), QByteArray("{\"id\":\"r1\",\"note\":\"Убрать логотип\"}"));
    }

    // Leaving a changed draft sends one update; the page is gone by then.
    void saveOnLeaving()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.answer(QStringLiteral("update"), Json{{"item", draft({{"due", "завтра"}})}});
        p.page->dueField()->setText(QStringLiteral("завтра"));
        p.nav->pop();
        QVERIFY(p.office.engine.waitForRequests("/api/human/update", 1));
        QVERIFY(p.waitFor([&] { return p.store().human.first().due == QStringLiteral("завтра"); }));
        // An unchanged page sends nothing.
        p.open();
        p.nav->pop();
        QVERIFY(p.settle());
        QCOMPARE(p.office.engine.count("/api/human/update"), 1);
    }

    // The engine's operation limit passes on the manual clock: the page says so and keeps the typing.
    void slowEngine()
    {
        Page p;
        p.put({draft()});
        p.open();
        p.page->titleField()->setText(QStringLiteral("Другое"));
        vektest::Reply never = vektest::Reply::json(p.item(draft()));
        never.gate = std::make_shared<vektest::ReplyGate>();
        p.office.engine.route("POST", "/api/human/update", never);
        auto saving = p.page->save();
        QVERIFY(p.office.engine.waitForRequests("/api/human/update", 1));
        p.office.clock.advance(90001);
        QVERIFY(!vektest::settle(std::move(saving)));
        QCOMPARE(p.toastText(), QStringLiteral("Сервер не отвечает. Проверь, что компьютер с офисом включён и офис запущен."));
        QCOMPARE(p.page->titleField()->text(), QStringLiteral("Другое"));
    }
};

VEK_TEST(TestHumanPage)
#include "tst_human_page.moc"
