// Permission and deletion cards against a fake engine: each request is answered exactly
// once whichever card is pressed and however often, the cards show busy meanwhile and
// then leave or show the refusal; the confirmation texts; the size and shortening rules;
// odd requests shown as plain text.

#include "inbox_kit.h"
#include "test_registry.h"

#include "vek_office/screens/inbox/approval_cards.h"
#include "vek_office/screens/inbox/inbox_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace inboxkit;

namespace {

const QString kNoLink = QStringLiteral("Нет связи с офисом. Проверь, что компьютер с офисом включён и подключён к интернету.");
const QString kTimeout = QStringLiteral("Сервер не отвечает. Проверь, что компьютер с офисом включён и офис запущен.");

// An answer held back until the test opens its gate.
vektest::Reply heldOk()
{
    vektest::Reply reply = vektest::Reply::json(R"({"ok":true})");
    reply.gate = std::make_shared<vektest::ReplyGate>();
    return reply;
}

// The inbox tab on the needs filter, with the permission request p1 of "ann" and the
// deletion request t1 of "bo" pending.
struct Needs {
    Office office;
    TextNotifier filter;
    std::unique_ptr<InboxTab> tab;

    Needs()
    {
        filter.value = QStringLiteral("needs");
        office.store->perms = {perm(QStringLiteral("p1"), QStringLiteral("ann"))};
        office.store->trash = {trash(QStringLiteral("t1"), QStringLiteral("bo"))};
        tab = std::make_unique<InboxTab>(*office.store, filter);
        tab->resize(600, 900);
    }
    PermCard *permCard() const { return qobject_cast<PermCard *>(tab->list()->card(QStringLiteral("p/p1"))); }
    TrashCard *trashCard() const { return qobject_cast<TrashCard *>(tab->list()->card(QStringLiteral("t/t1"))); }
    void changed() { office.changed(); }
};

} // namespace

class TestApprovals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A double click, both cards of one request, and a deletion pressed twice: one post,
    // every card of the request busy until the answer, then the card leaves.
    void exactlyOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "double";
        QTest::newRow("inbox and chat card") << "both";
        QTest::newRow("deletion twice and in the chat") << "trash";
    }
    void exactlyOnce()
    {
        QFETCH(QString, how);
        Needs n;
        Office &o = n.office;
        const vektest::Reply permOk = heldOk();
        o.engine.route("POST", "/api/perms/decide", permOk);
        vektest::Reply trashOk = vektest::Reply::json("{}");
        trashOk.gate = permOk.gate;
        o.engine.route("POST", "/api/trash/decide", trashOk);
        const bool deletion = how == QLatin1String("trash");
        ChatPerm chatPerm(*o.store, o.store->perms.first());
        ChatTrash chatTrash(*o.store, o.store->trash.first());

        if (deletion) {
            n.trashCard()->deleteButton()->click();
            n.trashCard()->deleteButton()->click();
            chatTrash.deleteButton()->click();
            QVERIFY(n.trashCard()->busy());
            QVERIFY(!n.trashCard()->deleteButton()->isEnabled());
        } else {
            n.permCard()->agentButton()->click();
            if (how == QLatin1String("double"))
                n.permCard()->allButton()->click();
            else
                chatPerm.alwaysButton()->click();
            QVERIFY(n.permCard()->busy());
            QVERIFY(!n.permCard()->agentButton()->isEnabled());
            QVERIFY(!n.permCard()->closeButton()->isEnabled());
        }
        n.changed();
        // The other card of the request shows busy too.
        if (deletion)
            QVERIFY(!chatTrash.keepButton()->isEnabled());
        else
            QVERIFY(!chatPerm.denyButton()->isEnabled());

        const QByteArray path = deletion ? "/api/trash/decide" : "/api/perms/decide";
        QVERIFY(o.engine.waitForRequests(path, 1));
        permOk.gate->open();
        QVERIFY(vektest::waitFor([&] { return deletion ? o.store->trashDeciding.isEmpty() : o.store->permsDeciding.isEmpty(); }));
        QVERIFY(o.settle());
        QCOMPARE(o.engine.count(path), 1);
        QVERIFY(deletion ? o.store->trashPending().isEmpty() : o.store->permPending().isEmpty());
        n.changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(deletion ? !n.trashCard() : !n.permCard());
        QCOMPARE(Office::toastText(), deletion ? QStringLiteral("Перенесено в Корзину: docs/old.md")
                                               : QStringLiteral("Разрешено, Аня продолжает"));
    }

    // A decision whose answer comes after the time-out: the card stays busy while the
    // store reloads the permissions; the engine did take it, so the card leaves and a
    // later reconnection sends nothing again.
    void timeoutThenReload()
    {
        Needs n;
        Office &o = n.office;
        const vektest::Reply late = heldOk();
        o.engine.route("POST", "/api/perms/decide", late);
        n.permCard()->denyButton()->click();
        QVERIFY(o.engine.waitForRequests("/api/perms/decide", 1));
        const int loads = o.engine.count("/api/perms");
        o.clock.advance(VekApi::postTimeoutMs);
        QVERIFY(o.engine.waitForRequests("/api/perms", loads + 1));
        QVERIFY(vektest::waitFor([&] { return o.store->permsDeciding.isEmpty(); }));
        QVERIFY(o.store->permPending().isEmpty()); // the reload no longer lists it
        n.changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!n.permCard());
        late.gate->open(); // the answer comes after all
        QVERIFY(o.settle());
        QCOMPARE(o.engine.count("/api/perms/decide"), 1);

        // Still listed after the time-out: the card is usable again and says why.
        o.engine.route("GET", "/api/perms", vektest::Reply::json(
                                                R"({"requests":[{"id":"p2","agentId":"ann","what":"rm"}],"agents":{}})"));
        o.store->perms = {perm(QStringLiteral("p2"), QStringLiteral("ann"))};
        n.changed();
        PermCard *card = qobject_cast<PermCard *>(n.tab->list()->card(QStringLiteral("p/p2")));
        QVERIFY(card);
        const vektest::Reply later = heldOk();
        o.engine.route("POST", "/api/perms/decide", later);
        card->alwaysButton()->click();
        QVERIFY(o.engine.waitForRequests("/api/perms/decide", 2));
        o.clock.advance(VekApi::postTimeoutMs);
        QVERIFY(vektest::waitFor([&] { return o.store->permsDeciding.isEmpty(); }));
        QCOMPARE(Office::toastText(), kTimeout);
        n.changed();
        QVERIFY(card->alwaysButton()->isEnabled());
        later.gate->open();
        QVERIFY(o.settle());
    }

    // The engine refuses: the card shows the engine's text and offers the choices again;
    // a refusal is an answer, so nothing is reloaded.
    void refusal()
    {
        Needs n;
        Office &o = n.office;
        o.engine.route("POST", "/api/perms/decide", vektest::Reply::json(R"({"error":"Правило не найдено"})", 400));
        const int loads = o.engine.count("/api/perms");
        n.permCard()->alwaysButton()->click();
        QVERIFY(vektest::waitFor([&] { return Office::toastText() == QStringLiteral("Правило не найдено"); }));
        QVERIFY(!n.permCard()->busy());
        QVERIFY(n.permCard()->alwaysButton()->isEnabled());
        QCOMPARE(o.store->permPending().size(), 1);
        QCOMPARE(o.engine.count("/api/perms"), loads);
        QCOMPARE(o.engine.requests("/api/perms/decide").last().body, QByteArray(R"({"id":"p1","scope":"always"})"));
    }

    void deletionReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("stays");
        QTest::newRow("empty object") << QByteArray("{}") << "Перенесено в Корзину: docs/old.md" << false;
        QTest::newRow("failed with error") << QByteArray(R"({"status":"failed","error":"нет доступа"})")
                                           << "Не удалось: нет доступа" << true;
        QTest::newRow("failed without error") << QByteArray(R"({"status":"failed"})") << "Не удалось:" << true;
        QTest::newRow("not an object") << QByteArray("[1,2]") << kNoLink << true;
    }
    void deletionReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QFETCH(bool, stays);
        Needs n;
        Office &o = n.office;
        o.engine.route("GET", "/api/state", vektest::Reply::json(
                                                R"({"trash":[{"id":"t1","agentId":"bo","rel":"docs/old.md","status":"pending"}]})"));
        o.engine.route("POST", "/api/trash/decide", vektest::Reply::json(reply));
        const int states = o.engine.count("/api/state");
        n.trashCard()->deleteButton()->click();
        QVERIFY(vektest::waitFor([&] { return !Office::toastText().isEmpty(); }));
        QCOMPARE(Office::toastText(), toast);
        QCOMPARE(o.store->trashPending().size(), stays ? 1 : 0);
        // Only an answer of the wrong shape leaves it open whether the engine acted: reload.
        QCOMPARE(o.engine.count("/api/state"), states + (reply.startsWith('[') ? 1 : 0));
        n.changed();
        if (stays) {
            QVERIFY(n.trashCard());
            QVERIFY(n.trashCard()->deleteButton()->isEnabled());
        }
    }

    void confirmations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("chat");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<PermScope>("scope"); // of a permission
        QTest::addColumn<bool>("yes");        // of a deletion
        QTest::addColumn<QString>("text");
        const PermScope none = PermScope::close;
        QTest::newRow("perm inbox always") << "perm" << false << "ann" << PermScope::always << false
                                           << "Готово: офис больше не спрашивает. Аня продолжает";
        QTest::newRow("perm inbox agent") << "perm" << false << "ann" << PermScope::agent << false
                                          << "Разрешено, Аня продолжает";
        QTest::newRow("perm inbox all") << "perm" << false << "ann" << PermScope::all << false
                                        << "Разрешено всем, Аня продолжает";
        QTest::newRow("perm inbox deny") << "perm" << false << "ann" << PermScope::deny << false << "Не разрешено";
        QTest::newRow("perm inbox close") << "perm" << false << "ann" << PermScope::close << false << "Закрыто";
        QTest::newRow("perm inbox unknown") << "perm" << false << "ghost" << PermScope::agent << false
                                            << "Разрешено,  продолжает";
        QTest::newRow("perm chat all") << "perm" << true << "ann" << PermScope::all << false
                                       << "Разрешено, Аня продолжает";
        QTest::newRow("perm chat unknown") << "perm" << true << "ghost" << PermScope::always << false
                                           << "Готово: офис больше не спрашивает. Сотрудник продолжает";
        QTest::newRow("perm chat deny") << "perm" << true << "ghost" << PermScope::deny << false << "Не разрешено";
        QTest::newRow("trash inbox yes") << "trash" << false << "bo" << none << true
                                         << "Перенесено в Корзину: docs/old.md";
        QTest::newRow("trash inbox no") << "trash" << false << "ghost" << none << false << "Удаление отклонено";
        QTest::newRow("trash chat yes") << "trash" << true << "ghost" << none << true << "Файл в Корзине компьютера";
        QTest::newRow("trash chat no") << "trash" << true << "bo" << none << false << "Файл остался на месте";
    }
    void confirmations()
    {
        QFETCH(QString, kind);
        QFETCH(bool, chat);
        QFETCH(QString, agent);
        QFETCH(PermScope, scope);
        QFETCH(bool, yes);
        QFETCH(QString, text);
        Office o;
        o.engine.route("POST", "/api/perms/decide", vektest::Reply::json("{}"));
        o.engine.route("POST", "/api/trash/decide", vektest::Reply::json("{}"));
        
        std::unique_ptr<QWidget> card;
        if (kind == QLatin1String("perm")) {
            const PermRequest request = perm(QStringLiteral("p9"), agent);
            o.store->perms = {request};
            if (chat) {
                auto *c = new ChatPerm(*o.store, request);
                card.reset(c);
                c->_go(scope);
            } else {
                auto *c = new PermCard(*o.store, request);
                card.reset(c);
                c->_go(scope);
            }
        } else {
            const TrashRequest request = trash(QStringLiteral("t9"), agent);
            o.store->trash = {request};
            if (chat) {
                auto *c = new ChatTrash(*o.store, request);
                card.reset(c);
                c->_go(yes);
            } else {
                auto *c = new TrashCard(*o.store, request);
                card.reset(c);
                c->_go(yes);
            }
        }
        QVERIFY(vektest::waitFor([&] { return !Office::toastText().isEmpty(); }));
        QCOMPARE(Office::toastText(), text);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 Б";
        QTest::newRow("1023") << qint64(1023) << "1023 Б";
        QTest::newRow("1024") << qint64(1024) << "1 КБ";
        QTest::newRow("1048575") << qint64(1048575) << "1023 КБ";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 МБ";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 МБ";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.0 ГБ";
        QTest::newRow("5.25 GB") << qint64(5637144576) << "5.3 ГБ";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(_size(bytes), text);
    }

    void shortTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exactly the limit") << "abcde" << 5 << "abcde";
        QTest::newRow("one longer") << "abcdef" << 5 << "abcde…";
        QTest::newRow("line breaks") << "  a\nb\r\nc  " << 10 << "a b c";
        QTest::newRow("blank") << " \n \n " << 5 << "";
        QTest::newRow("no split pair") << QString::fromUtf8("ab\xF0\x9F\x98\x80") << 3 << "ab…";
    }
    void shortTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QCOMPARE(_short(text, limit), shown);
    }

    // Requests with missing or odd fields are shown as the cards say, never as markup.
    void oddRequests()
    {
        Office o;
        
        PermRequest ghost = perm(QStringLiteral("p1"), QStringLiteral("ghost"), QString());
        PermCard inbox(*o.store, ghost);
        QVERIFY(!inbox.who() || inbox.who()->isHidden());
        QCOMPARE(inbox.agentButton()->text(), QStringLiteral("Разрешить"));
        QCOMPARE(inbox.whatText(), QString());
        ChatPerm chat(*o.store, ghost);
        QCOMPARE(chat.titleText(), QStringLiteral("Сотрудник просит разрешение"));
        QCOMPARE(chat.bodyText(), ghost.rule);

        PermRequest html = perm(QStringLiteral("p2"), QStringLiteral("ann"), QStringLiteral("<b>rm</b> -rf <i>x</i>"));
        PermCard marked(*o.store, html);
        QCOMPARE(marked.whatText(), html.what);
        QCOMPARE(marked.findChild<QLabel *>()->textFormat(), Qt::PlainText);
        QCOMPARE(marked.who()->subtitle(), QStringLiteral("просит разрешение · только что"));
        QCOMPARE(marked.agentButton()->text(), QStringLiteral("Разрешить — Аня"));

        TrashRequest folder = trash(QStringLiteral("t1"), QStringLiteral("bo"), QString());
        folder.dir = true;
        TrashCard noRel(*o.store, folder);
        QCOMPARE(noRel.kindLine(), QStringLiteral("Папка"));
        QCOMPARE(noRel.pathText(), QString());
        ChatTrash chatNoRel(*o.store, folder);
        QCOMPARE(chatNoRel.titleText(), QStringLiteral("Бо просит удалить папку"));
        QCOMPARE(chatNoRel.bodyText(), folder.path);
        folder.dir = false;
        folder.size = 1572864;
        noRel.setRequest(folder);
        QCOMPARE(noRel.kindLine(), QStringLiteral("Файл · 1.5 МБ"));
    }
};

VEK_TEST(TestApprovals)
#include "tst_approvals.moc"
