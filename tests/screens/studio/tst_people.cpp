// The people page: the save bodies of an edit and of a new person, the dialog that stays
// open after a failed save, the remove lock and its question, the invitation sheet (text,
// copies, revocation) and an office whose cloud link is off.

#include "human_kit.h"
#include "test_registry.h"

#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/keyed_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace humankit;

namespace {

QByteArray peopleReply(const QList<Json> &people, Json extra = Json::object())
{
    Json reply = extra;
    reply["people"] = Json::array();
    for (const Json &p : people)
        reply["people"].push_back(p);
    return QByteArray::fromStdString(reply.dump());
}

struct People : Desk {
    PeoplePage *page = nullptr;
    People()
    {
        page = new PeoplePage(store());
        nav->push(page);
    }
    PersonCard *card(const QString &id) const
    {
        return qobject_cast<PersonCard *>(page->cards()->card(QStringLiteral("person/") + id));
    }
};

} // namespace

class TestPeople : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyList()
    {
        People p;
        QVERIFY(p.page->showsEmpty());
        p.putPeople({person(QStringLiteral("p1"), QStringLiteral("Ира"))});
        QVERIFY(!p.page->showsEmpty());
        QCOMPARE(p.page->cards()->keys(), QStringList{"person/p1"});
    }

    // Editing sends the id and keeps the note that the dialog never shows; a new person
    // goes without an id and with an empty note. Key order is part of the body.
    void saveBodies_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("edit")
            << true
            << QByteArray("{\"id\":\"p1\",\"name\":\"Ира Лис \",\"skills\":\"монтаж\",\"contact\":\"@ira\",\"rate\":\"5 000\",\"note\":\"любит чай\"}");
        QTest::newRow("new")
            << false
            << QByteArray("{\"name\":\"Ира Лис \",\"skills\":\"монтаж\",\"contact\":\"@ira\",\"rate\":\"5 000\",\"note\":\"\"}");
    }
    void saveBodies()
    {
        QFETCH(bool, existing);
        QFETCH(QByteArray, body);
        People p;
        const Json ira = person(QStringLiteral("p1"), QStringLiteral("Ира"), {{"note", "любит чай"}});
        p.putPeople({ira});
        p.office.engine.route("POST", "/api/people/save", vektest::Reply::json(peopleReply({ira})));
        std::optional<Person> who;
        if (existing)
            who = p.store().people.first();
        auto editing = PeoplePage::edit(p.page, p.store(), who);
        AlertDialog *dialog = p.alert();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), existing ? QStringLiteral("Ира") : QStringLiteral("Новый человек"));
        dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Ира Лис "));
        dialog->findChild<QLineEdit *>(QStringLiteral("skills"))->setText(QStringLiteral("монтаж"));
        dialog->findChild<QLineEdit *>(QStringLiteral("contact"))->setText(QStringLiteral("@ira"));
        dialog->findChild<QLineEdit *>(QStringLiteral("rate"))->setText(QStringLiteral("5 000"));
        dialog->button(QStringLiteral("Сохранить"))->click();
        QVERIFY(vektest::settle(std::move(editing)));
        const auto sent = p.office.engine.requests("/api/people/save");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
    }

    // A failed save keeps the dialog open with the typed values and the error under the
    // fields; a second try that works closes it.
    void failedSaveKeepsDialog()
    {
        People p;
        p.office.engine.route("POST", "/api/people/save", vektest::Reply::json("{\"error\":\"имя занято\"}", 400));
        auto editing = PeoplePage::edit(p.page, p.store());
        AlertDialog *dialog = p.alert();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name"));
        name->setText(QStringLiteral("Ира"));
        dialog->button(QStringLiteral("Сохранить"))->click();
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("error"));
        QVERIFY(p.waitFor([&] { return !error->isHidden(); }));
        QCOMPARE(error->text(), QStringLiteral("имя занято"));
        QVERIFY(dialog->isOpen());
        QCOMPARE(name->text(), QStringLiteral("Ира"));
        QVERIFY(p.store().people.isEmpty());

        p.office.engine.route("POST", "/api/people/save",
                              vektest::Reply::json(peopleReply({person(QStringLiteral("p9"), QStringLiteral("Ира"))})));
        dialog->button(QStringLiteral("Сохранить"))->click();
        QVERIFY(vektest::settle(std::move(editing)));
        QCOMPARE(p.store().people.size(), 1);
        QCOMPARE(p.office.engine.count("/api/people/save"), 2);
    }

    // The remove button is locked while the person has a request in any open status.
    void removeLock_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        for (const char *open : {"draft", "ready", "sent", "rework", "delivered", "accepted"})
            QTest::newRow(open) << QString::fromLatin1(open) << false;
        QTest::newRow("paid") << "paid" << true;
        QTest::newRow("cancelled") << "cancelled" << true;
    }
    void removeLock()
    {
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        People p;
        p.putPeople({person(QStringLiteral("p1"), QStringLiteral("Ира"), {{"contact", "@ira"}, {"rate", "5 000"}})});
        p.put({request(QStringLiteral("r1"), status, {{"personId", "p1"}}),
               request(QStringLiteral("r2"), QStringLiteral("sent"), {{"personId", "other"}})});
        PersonCard *card = p.card(QStringLiteral("p1"));
        QCOMPARE(card->removeButton()->isEnabled(), enabled);
        QCOMPARE(card->line(), enabled ? QStringLiteral("@ira · 5 000") : QStringLiteral("@ira · 5 000 · в работе: 1"));
    }

    // Removing asks first: "Отмена" sends nothing, "Убрать" removes.
    void removeAsksFirst()
    {
        People p;
        p.putPeople({person(QStringLiteral("p1"), QStringLiteral("Ира"))});
        p.office.engine.route("POST", "/api/people/remove", vektest::Reply::json(peopleReply({})));
        p.card(QStringLiteral("p1"))->removeButton()->click();
        QVERIFY(p.alert());
        p.alert()->button(QStringLiteral("Отмена"))->click();
        QVERIFY(p.settle());
        QCOMPARE(p.office.engine.count("/api/people/remove"), 0);
        p.card(QStringLiteral("p1"))->removeButton()->click();
        p.alert()->button(QStringLiteral("Убрать"))->click();
        QVERIFY(p.office.engine.waitForRequests("/api/people/remove", 1));
        QVERIFY(p.waitFor([&] { return p.page->showsEmpty(); }));
        QCOMPARE(p.office.engine.requests("/api/people/remove").first().body, QByteArray("{\"id\":\"p1\"}"));
    }

    void cabinetLine()
    {
        People p;
        const qint64 now = Clock::get()->nowMs();
        p.putPeople({person(QStringLiteral("a"), QStringLiteral("А"), {{"invited", true}}),
                     person(QStringLiteral("b"), QStringLiteral("Б"), {{"invited", true}, {"seenAt", now - 2 * 3600000}}),
                     person(QStringLiteral("c"), QStringLiteral("В"))});
        QCOMPARE(p.card(QStringLiteral("a"))->cabinet(), QStringLiteral("кабинет открыт · ещё не заходил"));
        QCOMPARE(p.card(QStringLiteral("b"))->cabinet(), QStringLiteral("кабинет открыт · заходил 2 ч назад"));
        QCOMPARE(p.card(QStringLiteral("c"))->cabinet(), QString());
        QCOMPARE(p.card(QStringLiteral("a"))->linkButton()->toolTip(), QStringLiteral("Ссылка в кабинет"));
        QCOMPARE(p.card(QStringLiteral("c"))->linkButton()->toolTip(), QStringLiteral("Пригласить в кабинет"));
    }

    // The invitation greets by the first word, copies all or the link alone, and closes
    // the cabinet on request.
    void invitation()
    {
        People p;
        const Json ira = person(QStringLiteral("p1"), QStringLiteral("Ира Лис"));
        p.putPeople({ira});
        p.office.engine.route("POST", "/api/people/invite",
                              vektest::Reply::json(peopleReply({ira}, {{"link", "https://cab.example/k1"}, {"cloud", true}})));
        const QString text = QStringLiteral("Ира, вот твой кабинет: там задачи от меня, сроки, оплата и чат по каждой "
                                            "задаче.\nhttps://cab.example/k1\nСсылка личная, не пересылай её.");
        QCOMPARE(PeoplePage::invitationText(QStringLiteral("Ира Лис"), QStringLiteral("https://cab.example/k1")), text);

        p.card(QStringLiteral("p1"))->linkButton()->click();
        QVERIFY(p.waitFor([&] { return p.sheet() != nullptr; }));
        QCOMPARE(p.sheet()->findChild<QLabel *>(QStringLiteral("text"))->text(), text);
        p.sheet()->findChild<QPushButton *>(QStringLiteral("copyAll"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(p.toastText(), QStringLiteral("Приглашение скопировано"));
        QVERIFY(p.waitFor([&] { return p.sheet() == nullptr; }));

        p.card(QStringLiteral("p1"))->linkButton()->click();
        QVERIFY(p.waitFor([&] { return p.sheet() != nullptr; }));
        p.sheet()->findChild<QPushButton *>(QStringLiteral("copyLink"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://cab.example/k1"));
        QCOMPARE(p.toastText(), QStringLiteral("Ссылка скопирована"));
        QVERIFY(p.waitFor([&] { return p.sheet() == nullptr; }));

        // Closing the cabinet: revoked, the sheet closes, the toast says so.
        p.office.engine.route("POST", "/api/people/revoke", vektest::Reply::json(peopleReply({ira})));
        p.card(QStringLiteral("p1"))->linkButton()->click();
        QVERIFY(p.waitFor([&] { return p.sheet() != nullptr; }));
        p.sheet()->findChild<QPushButton *>(QStringLiteral("revoke"))->click();
        QVERIFY(p.waitFor([&] { return p.sheet() == nullptr; }));
        QCOMPARE(p.toastText(), QStringLiteral("Кабинет закрыт: старая ссылка больше не работает"));
        QCOMPARE(p.office.engine.requests("/api/people/revoke").first().body, QByteArray("{\"id\":\"p1\"}"));
    }

    void invitationFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("cloud off") << 200 << peopleReply({}, {{"cloud", false}, {"link", "x"}})
                                   << "Связь через облако выключена в настройках офиса: кабинет не заработает";
        QTest::newRow("no link") << 200 << peopleReply({}) << "Не получилось";
        QTest::newRow("refused") << 500 << QByteArray("{\"error\":\"сломалось\"}") << "сломалось";
    }
    void invitationFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        People p;
        p.office.engine.route("POST", "/api/people/invite", vektest::Reply::json(reply, status));
        const Person ira = Person::fromJson(person(QStringLiteral("p1"), QStringLiteral("Ира")));
        vektest::settle(PeoplePage::invite(p.page, p.store(), ira));
        QCOMPARE(p.toastText(), toast);
        QVERIFY(!p.sheet());
    }
};

VEK_TEST(TestPeople)
#include "tst_people.moc"
