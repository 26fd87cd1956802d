// The guest sheet on a fake engine: the status line and buttons by the visitor's state
// and proposed reply, the exact instructions and labels sent to the agent, and what the
// owner is told: sent, queued while the office is away, a repeat already sent, or a
// refusal that keeps the sheet and its text.

#include "partners_kit.h"
#include "test_registry.h"

#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/partners/guest_sheet.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/widgets/voice_text_field.h"

using namespace vek;
using namespace partnerskit;

namespace {

Visitor visitor(const QString &state, std::optional<Json> draft = std::nullopt, const QString &agent = QStringLiteral("ann"),
                const QString &ch = QStringLiteral("Telegram"))
{
    Json json{{"id", "v1"}, {"ch", toStd(ch)}, {"name", "Ирина"}, {"text", "Торт на субботу?"}, {"agent", toStd(agent)},
              {"state", toStd(state)}};
    if (draft)
        json["draft"] = *draft;
    return Visitor::fromJson(json);
}

Json draft(const QString &text = QStringLiteral("Да, успеем"), const QString &yes = QStringLiteral("Отправить"), int files = 0)
{
    return Json{{"id", "dr-1"}, {"text", toStd(text)}, {"yes", toStd(yes)}, {"files", files}};
}

struct Sheet {
    Desk desk;
    QPointer<BottomSheet> sheet;
    GuestSheet *content = nullptr;

    explicit Sheet(const Visitor &v)
    {
        desk.office.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"ok":true})"));
        open(v);
    }
    void open(const Visitor &v)
    {
        sheet = showGuestSheet(&desk.office.window, desk.store(), v);
        content = static_cast<GuestSheet *>(sheet->content());
        QVERIFY(desk.settle());
    }
    bool shown(const char *name) const
    {
        QPushButton *b = content->button(QString::fromLatin1(name));
        return b && b->isVisibleTo(content);
    }
    // The texts and labels that reached /api/ask.
    QStringList asked() const
    {
        QStringList out;
        for (const vektest::Recorded &r : desk.office.engine.requests("/api/ask")) {
            const Json body = Json::parse(r.body.toStdString());
            out << QString::fromStdString(body.value("label", std::string())) + QStringLiteral(" | ") +
                       QString::fromStdString(body.value("text", std::string()));
        }
        return out;
    }
};

} // namespace

class TestPartnersGuest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("withDraft");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("buttons");
        const QStringList reply{QStringLiteral("yes"), QStringLiteral("edit"), QStringLiteral("no"), QStringLiteral("chat")};
        QTest::newRow("new") << "new" << false << "ann" << "Только что написал(а)"
                             << QStringList{QStringLiteral("pass"), QStringLiteral("chat")};
        QTest::newRow("talking") << "talking" << false << "ann" << "Аня пишет ответ…" << QStringList{QStringLiteral("chat")};
        QTest::newRow("waiting, no draft") << "waiting" << false << "ann" << "Аня готовит ответ"
                                           << QStringList{QStringLiteral("chat")};
        QTest::newRow("waiting with a draft") << "waiting" << true << "ann" << "Ответ ждёт твоего «да»" << reply;
        QTest::newRow("an unknown agent") << "waiting" << false << "nobody" << "менеджер готовит ответ"
                                          << QStringList{QStringLiteral("chat")};
        QTest::newRow("an unknown state") << "gone" << false << "ann" << "Только что написал(а)"
                                          << QStringList{QStringLiteral("chat")};
    }
    void states()
    {
        QFETCH(QString, state);
        QFETCH(bool, withDraft);
        QFETCH(QString, agent);
        QFETCH(QString, status);
        QFETCH(QStringList, buttons);
        Sheet s(visitor(state, withDraft ? std::optional(draft()) : std::nullopt, agent));
        QCOMPARE(s.content->statusText(), status);
        QStringList shown;
        for (const char *name : {"pass", "yes", "edit", "no", "sendFix", "chat"})
            if (s.shown(name))
                shown << QString::fromLatin1(name);
        QCOMPARE(shown, buttons);
        QCOMPARE(s.content->button(QStringLiteral("chat"))->text(), QStringLiteral("Чат с ") + s.content->agentName());
    }

    void channels()
    {
        QCOMPARE(GuestSheet::channelColor(QStringLiteral("WhatsApp")), QColor(0x25D366));
        QCOMPARE(GuestSheet::channelColor(QStringLiteral("Telegram")), QColor(0x2AABEE));
        QCOMPARE(GuestSheet::channelColor(QStringLiteral("Партнёр")), QColor(0xFF6A2B));
        QCOMPARE(GuestSheet::channelColor(QStringLiteral("Viber")), QColor(0x25D366));
        QCOMPARE(GuestSheet::channelColor(QString()), QColor(0x25D366));
    }

    // Files only, an empty "yes": "(только файлы)", the count, "Да, отправить" disabled.
    void filesOnly()
    {
        Sheet s(visitor(QStringLiteral("waiting"), draft(QString(), QString(), 3)));
        QStringList bubbles;
        for (const QLabel *l : s.content->findChildren<QLabel *>(QStringLiteral("bubbleText")))
            bubbles << l->text();
        QCOMPARE(bubbles, (QStringList{QStringLiteral("Торт на субботу?"), QStringLiteral("(только файлы)")}));
        QCOMPARE(s.content->findChild<QLabel *>(QStringLiteral("files"))->text(), QStringLiteral("+ файлов: 3"));
        QVERIFY(!s.content->button(QStringLiteral("yes"))->isEnabled());
        QVERIFY(s.content->button(QStringLiteral("edit"))->isEnabled());
        QVERIFY(s.content->button(QStringLiteral("no"))->isEnabled());
    }

    // Each instruction's exact text, label and toast; a success closes the sheet.
    void instructions_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("told");
        QTest::newRow("hint") << "new" << "pass" << " скажи, что успеем "
                              << "Ответ клиенту | Клиент Ирина (Telegram) написал: «Торт на субботу?». Подготовь ему ответ: "
                                 "скажи, что успеем"
                              << "Аня готовит ответ";
        QTest::newRow("yes") << "waiting" << "yes" << "" << "Да, отправить | Отправить" << "Ответ уходит: Ирина";
        QTest::newRow("no") << "waiting" << "no" << "" << "Не отправлять | Не отправляй черновик dr-1."
                            << "Ответ не уйдёт";
        QTest::newRow("fix") << "waiting" << "sendFix" << "короче"
                             << "Поправить ответ | Черновик dr-1 пока не отправляй. Поправь ответ клиенту Ирина: короче\n"
                                "Замени текст и снова спроси «да»."
                             << "Правки ушли: Аня перепишет ответ";
        QTest::newRow("empty fix") << "waiting" << "sendFix" << ""
                                   << "Поправить ответ | Черновик dr-1 пока не отправляй. Поправь ответ клиенту Ирина: \n"
                                      "Замени текст и снова спроси «да»."
                                   << "Правки ушли: Аня перепишет ответ";
    }
    void instructions()
    {
        QFETCH(QString, state);
        QFETCH(QString, press);
        QFETCH(QString, typed);
        QFETCH(QString, asked);
        QFETCH(QString, told);
        Sheet s(visitor(state, state == QLatin1String("waiting") ? std::optional(draft()) : std::nullopt));
        if (press == QLatin1String("sendFix")) {
            s.content->button(QStringLiteral("edit"))->click();
            QVERIFY(s.content->editing());
            QVERIFY(!s.shown("yes") && !s.shown("no") && s.shown("sendFix"));
        }
        if (s.content->field())
            s.content->field()->setText(typed);
        s.content->button(press)->click();
        QVERIFY(s.desk.waitFor([&] { return !s.desk.toastText().isEmpty(); }));
        QCOMPARE(s.asked(), QStringList{asked});
        QCOMPARE(s.desk.toastText(), told);
        QVERIFY(!s.sheet || !s.sheet->isOpen());
    }

    // An empty hint sends nothing.
    void emptyHint()
    {
        Sheet s(visitor(QStringLiteral("new")));
        s.content->field()->setText(QStringLiteral("   "));
        s.content->button(QStringLiteral("pass"))->click();
        QVERIFY(s.desk.settle());
        QVERIFY(s.asked().isEmpty());
        QVERIFY(s.sheet->isOpen());
    }

    // Offline the instruction waits in the outbox and the owner is told so; the same
    // instruction again within 5 s is told as already sent.
    void queuedAndRepeated()
    {
        Sheet s(visitor(QStringLiteral("waiting"), draft()));
        s.desk.store().conn = Conn::offline;
        s.content->button(QStringLiteral("no"))->click();
        QVERIFY(s.desk.waitFor([&] { return !s.desk.toastText().isEmpty(); }));
        QCOMPARE(s.desk.toastText(), QStringLiteral("Офис сейчас не на связи: передам, как только он вернётся"));
        QVERIFY(!s.sheet->isOpen());
        QCOMPARE(s.desk.store().outboxCount(), 1);
        QVERIFY(s.asked().isEmpty());

        Toast::hide();
        s.desk.store().conn = Conn::online;
        s.open(visitor(QStringLiteral("waiting"), draft()));
        s.content->button(QStringLiteral("no"))->click();
        QVERIFY(s.desk.waitFor([&] { return !s.desk.toastText().isEmpty(); }));
        QCOMPARE(s.desk.toastText(), QStringLiteral("Это уже отправлено"));
        QVERIFY(s.asked().isEmpty());
        QVERIFY(!s.sheet->isOpen());
    }

    // A refusal keeps the sheet open with the text typed, and the buttons usable.
    void refused()
    {
        Sheet s(visitor(QStringLiteral("new")));
        s.desk.office.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"error":"Агент занят"})", 409));
        s.content->field()->setText(QStringLiteral("предложи медовик"));
        s.content->button(QStringLiteral("pass"))->click();
        QVERIFY(s.content->busy());
        QVERIFY(!s.content->button(QStringLiteral("pass"))->isEnabled());
        QVERIFY(s.desk.waitFor([&] { return !s.desk.toastText().isEmpty(); }));
        QCOMPARE(s.desk.toastText(), QStringLiteral("Агент занят"));
        QVERIFY(s.sheet->isOpen());
        QVERIFY(!s.content->busy());
        QCOMPARE(s.content->field()->text(), QStringLiteral("предложи медовик"));
        QVERIFY(s.content->button(QStringLiteral("pass"))->isEnabled());
    }

    // "Чат с …" closes the sheet before the chat opens.
    void chat()
    {
        Sheet s(visitor(QStringLiteral("new"), std::nullopt, QStringLiteral("bo")));
        deskChat().set(QString());
        const int depth = s.desk.nav->depth();
        int depthAtClose = -1;
        QString deskAtClose = QStringLiteral("unset");
        QObject::connect(s.sheet.data(), &ModalLayer::closed, s.content, [&] {
            depthAtClose = s.desk.nav->depth();
            deskAtClose = deskChat().value;
        });
        s.content->button(QStringLiteral("chat"))->click();
        QCOMPARE(depthAtClose, depth);
        QCOMPARE(deskAtClose, QString());
        QVERIFY(s.desk.nav->depth() == depth + 1 || deskChat().value == QStringLiteral("bo"));
        deskChat().set(QString());
    }
};

VEK_TEST(TestPartnersGuest)
#include "tst_partners_guest.moc"
