// The inbox tab: chip counts and list order for each filter, empty states, the bulk
// buttons, the question card's answers, the work cards, and that a typed comment survives
// the store's notifications while the list changes around it.

#include "async_wait.h"
#include "inbox_kit.h"
#include "test_registry.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/screens/inbox/inbox_tab.h"
#include "vek_office/screens/inbox/need_card.h"
#include "vek_office/screens/inbox/work_cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace vek;
using namespace inboxkit;

namespace {

struct Tab {
    Office office;
    TextNotifier filter;
    std::unique_ptr<InboxTab> tab;

    explicit Tab(const QString &key = QStringLiteral("needs"))
    {
        filter.value = key;
    }
    InboxTab &open()
    {
        tab = std::make_unique<InboxTab>(*office.store, filter);
        tab->resize(600, 900);
        return *tab;
    }
    void show(const QString &key)
    {
        filter.set(key);
    }
    QStringList keys() const { return tab->list()->keys(); }
    // Lets a shown list make the cards of its first screens (it makes them from the event loop).
    [[nodiscard]] bool settle() { return office.settle(); }
    template <typename Card>
    Card *card(const QString &key) const
    {
        return qobject_cast<Card *>(tab->list()->card(key));
    }
    // Scrolls down until the list has made the card under a key.
    template <typename Card>
    Card *scrollTo(const QString &key)
    {
        QScrollBar *bar = tab->scroller()->verticalScrollBar();
        for (int step = 0; step < 100 && !tab->list()->card(key); ++step) {
            bar->setValue(bar->maximum());
            vektest::drainEvents();
        }
        return card<Card>(key);
    }
};

HumanRequest human(const QString &id, const QString &status, bool asked = false)
{
    return HumanRequest::fromJson(Json{{"id", toStd(id)}, {"status", toStd(status)}, {"asked", asked}, {"title", "Фото"}});
}

QString bodyText(const vektest::Recorded &request)
{
    const Json body = Json::parse(request.body.toStdString());
    return toQString(body.value("text", std::string()));
}

} // namespace

class TestInbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One office state, every filter: the counts on the chips and the order of each list.
    void countsAndOrder()
    {
        Tab t;
        VekStore &s = *t.office.store;
        t.office.status(QStringLiteral("ann"), QStringLiteral("needs"));
        t.office.status(QStringLiteral("bo"), QStringLiteral("needs"));
        t.office.status(QStringLiteral("tavo"), QStringLiteral("working"), QStringLiteral("пишет письмо"));
        s.setupRequests = {Json{{"id", "s1"}, {"agentId", "bo"}, {"title", "Почта"}, {"why", "письма"}, {"status", "pending"}}};
        s.perms = {perm(QStringLiteral("7"), QStringLiteral("ann"))};
        s.trash = {trash(QStringLiteral("7"), QStringLiteral("bo"))};
        s.pay = {PayRequest::fromJson(Json{{"id", "ay7"}, {"what", "Домен"}, {"status", "pending"}})};
        s.human = {human(QStringLiteral("h1"), QStringLiteral("ready")), human(QStringLiteral("h2"), QStringLiteral("paid"))};
        VekTask done = task(QStringLiteral("d1"), QStringLiteral("ann"), QStringLiteral("done"), QStringLiteral("Меню"),
                            QStringLiteral("Готово меню"));
        done.finishedAt = Clock::get()->nowMs();
        s.tasks = {task(QStringLiteral("i1"), QStringLiteral("bo"), QStringLiteral("interrupted"), QStringLiteral("Хлеб")),
                   done};
        // A fired member in every status is in no list and no count.
        s.staff.append(Staff::fromJson(Json{{"id", "zed"}, {"dept", "bar"}, {"name", "Зед"}}));
        s.fired.insert(QStringLiteral("zed"));
        t.office.status(QStringLiteral("zed"), QStringLiteral("needs"));

        InboxTab &tab = t.open();
        // needs: ann (question) + 1 setup (bo is shown by it alone) + perm + trash + pay + human ready.
        QCOMPARE(tab.counts(), (std::array<int, 5>{6, 1, 1, 1, 1}));
        QCOMPARE(tab.chipText(0), QStringLiteral("Ждут «да»  6"));
        QCOMPARE(tab.chipText(3), QStringLiteral("Ошибки  1"));
        QCOMPARE(t.keys(), (QStringList{"bulk/close", "pay/ay7", "setup/s1", "p/7", "t/7", "h/h1", "n/ann"}));
        QCOMPARE(tab.selectedChip(), 0);

        t.show(QStringLiteral("human"));
        QCOMPARE(t.keys(), (QStringList{"human/buttons", "human/stats", "ho/h1", "human/all"}));
        t.show(QStringLiteral("work"));
        QCOMPARE(t.keys(), QStringList{"w/tavo"});
        QCOMPARE(t.card<WorkCard>(QStringLiteral("w/tavo"))->pill()->text(), QStringLiteral("пишет письмо"));
        t.show(QStringLiteral("error"));
        QCOMPARE(t.keys(), QStringList{"b/i1"});
        t.show(QStringLiteral("done"));
        QCOMPARE(t.keys(), QStringList{"d/d1"});
        QVERIFY(!tab.showsEmpty());

        // A filter that is none of the five shows the done list with no chip selected.
        t.show(QStringLiteral("whatever"));
        QCOMPARE(t.keys(), QStringList{"d/d1"});
        QCOMPARE(tab.selectedChip(), -1);
    }

    // Waiting partner asks alone bring up the needs list, first.
    void partnerAsksAlone()
    {
        Tab t;
        PartnerOffice partner = PartnerOffice::fromJson(Json{{"id", "po"}, {"name", "Пекарня"}});
        PartnerAsk in;
        in.rid = QStringLiteral("r1");
        in.text = QStringLiteral("Одолжите баристу");
        PartnerAsk out = in;
        out.rid = QStringLiteral("r2");
        out.dir = QStringLiteral("out");
        partner.asks = {in, out};
        t.office.store->partners = {partner};
        InboxTab &tab = t.open();
        QCOMPARE(tab.counts()[0], 1);
        QVERIFY(!tab.showsEmpty());
        QCOMPARE(t.keys(), QStringList{"pa/r1"});
    }

    void emptyStates_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("title");
        QTest::newRow("needs") << "needs" << "Никто не ждёт";
        QTest::newRow("work") << "work" << "Все свободны";
        QTest::newRow("error") << "error" << "Ошибок нет";
        QTest::newRow("done") << "done" << "Сегодня пока ничего";
        QTest::newRow("human has none") << "human" << "";
    }
    void emptyStates()
    {
        QFETCH(QString, filter);
        QFETCH(QString, title);
        Tab t(filter);
        InboxTab &tab = t.open();
        QCOMPARE(tab.emptyTitle(), title);
        QCOMPARE(tab.chipText(2), QStringLiteral("В работе  0"));
        if (filter == QLatin1String("human")) {
            // The buttons, the statistics line and the hint; no "Все заявки" without a closed request.
            QCOMPARE(t.keys(), (QStringList{"human/buttons", "human/stats", "human/hint"}));
        }
    }

    void bulkThresholds_data()
    {
        QTest::addColumn<int>("perms");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("broken");
        QTest::addColumn<bool>("closeAll");
        QTest::addColumn<bool>("clearAll");
        QTest::newRow("one permission") << 1 << 0 << 1 << 0 << false << false;
        QTest::newRow("permission and question") << 1 << 1 << 1 << 1 << true << true;
        QTest::newRow("two questions") << 0 << 2 << 0 << 1 << true << false;
        QTest::newRow("two errors") << 0 << 0 << 2 << 0 << false << true;
    }
    void bulkThresholds()
    {
        QFETCH(int, perms);
        QFETCH(int, questions);
        QFETCH(int, errors);
        QFETCH(int, broken);
        QFETCH(bool, closeAll);
        QFETCH(bool, clearAll);
        Tab t;
        VekStore &s = *t.office.store;
        for (int i = 0; i < perms; ++i)
            s.perms.append(perm(QString::number(i), QStringLiteral("ann")));
        const QStringList ids{QStringLiteral("ann"), QStringLiteral("bo")};
        for (int i = 0; i < questions; ++i)
            t.office.status(ids[i], QStringLiteral("needs"));
        for (int i = 0; i < errors; ++i)
            t.office.status(i == 0 ? QStringLiteral("tavo") : ids[1], QStringLiteral("error"));
        for (int i = 0; i < broken; ++i)
            s.tasks.append(task(QStringLiteral("x%1").arg(i), QStringLiteral("ann"), QStringLiteral("interrupted"),
                                QStringLiteral("Снова")));
        t.open();
        QCOMPARE(t.keys().contains(QStringLiteral("bulk/close")), closeAll);
        t.show(QStringLiteral("error"));
        QCOMPARE(t.keys().contains(QStringLiteral("bulk/clear")), clearAll);
    }

    // "Закрыть все": the permissions one by one in list order, skipping one already being
    // decided, then the question agents; only the first error is toasted.
    void closeAllInOrder()
    {
        Tab t;
        Office &o = t.office;
        VekStore &s = *o.store;
        o.engine.route("POST", "/api/perms/decide", [](const vektest::Recorded &r) {
            return r.body.contains("\"b\"") ? vektest::Reply::json(R"({"error":"Первая ошибка"})", 400)
                   : r.body.contains("\"c\"") ? vektest::Reply::json(R"({"error":"Вторая ошибка"})", 400)
                                              : vektest::Reply::json("{}");
        });
        o.engine.route("POST", "/api/errors/clear", vektest::Reply::json("{}"));
        s.perms = {perm(QStringLiteral("a"), QStringLiteral("ann")), perm(QStringLiteral("b"), QStringLiteral("bo")),
                   perm(QStringLiteral("c"), QStringLiteral("bo")), perm(QStringLiteral("d"), QStringLiteral("bo"))};
        o.status(QStringLiteral("ann"), QStringLiteral("needs"));
        s.permsDeciding.insert(QStringLiteral("d"));
        t.open();
        vektest::settle(t.tab->closeAll());
        QStringList order;
        for (const vektest::Recorded &r : o.engine.requests())
            if (r.method == "POST")
                order << QString::fromUtf8(r.path + ' ' + r.body);
        QCOMPARE(order, (QStringList{R"(/api/perms/decide {"id":"a","scope":"close"})",
                                     R"(/api/perms/decide {"id":"b","scope":"close"})",
                                     R"(/api/perms/decide {"id":"c","scope":"close"})",
                                     R"(/api/errors/clear {"agentId":"ann","needs":1})"}));
        QCOMPARE(Office::toastText(), QStringLiteral("Первая ошибка"));
    }

    void needAnswers_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("questions, comment")
            << "Готово.\nНУЖНО ДА: опубликовать пост\nнужно да **оплатить `домен`** (черновик d1a2b3c)"
            << "только сегодня"
            << "Да, подтверждаю: опубликовать пост; оплатить домен. Делай.\nтолько сегодня"
            << "Нет, не делай этого: только сегодня Предложи другой вариант.";
        QTest::newRow("marker ends its line, blank comment") << "НУЖНО ДА:\n\n  выкатить сайт" << " \n  "
                                                             << "Да, подтверждаю: выкатить сайт. Делай."
                                                             << "Нет, не делай этого. Предложи другой вариант.";
        QTest::newRow("no questions") << "раз\n\nдва\nтри\nчетыре" << ""
                                      << "Да, подтверждаю. Делай." << "Нет, не делай этого. Предложи другой вариант.";
    }
    void needAnswers()
    {
        QFETCH(QString, result);
        QFETCH(QString, comment);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        for (const bool saysYes : {true, false}) {
            Tab t;
            Office &o = t.office;
            o.engine.route("POST", "/api/ask", vektest::Reply::json("{}"));
            o.status(QStringLiteral("ann"), QStringLiteral("needs"));
            o.store->tasks = {task(QStringLiteral("d1"), QStringLiteral("ann"), QStringLiteral("done"),
                                   QStringLiteral("Пост"), result)};
            t.open();
            auto *card = t.card<NeedCard>(QStringLiteral("n/ann"));
            QVERIFY(card);
            if (result.startsWith(QStringLiteral("раз")))
                QCOMPARE(card->plainText(), QStringLiteral("два три четыре"));
            card->comment()->setPlainText(comment);
            (saysYes ? card->yesButton() : card->noButton())->click();
            QVERIFY(card->busy());
            QVERIFY(!card->yesButton()->isEnabled());
            QVERIFY(vektest::waitFor([&] { return card->answered(); }));
            QCOMPARE(bodyText(o.engine.requests("/api/ask").last()), saysYes ? yes : no);
            QCOMPARE(*card->sentNote(), saysYes ? QStringLiteral("Ответ «да» отправлен: Аня")
                                                : QStringLiteral("Ответ «нет» отправлен: Аня"));
            // The note stays while the agent still waits on the same task.
            t.office.changed();
            QVERIFY(card->answered());
        }
    }

    // A refused answer is toasted and the card keeps asking with the comment.
    void needAnswerRefused()
    {
        Tab t;
        Office &o = t.office;
        o.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"error":"Агент занят"})", 400));
        o.status(QStringLiteral("ann"), QStringLiteral("needs"));
        t.open();
        auto *card = t.card<NeedCard>(QStringLiteral("n/ann"));
        card->comment()->setPlainText(QStringLiteral("мой комментарий"));
        card->yesButton()->click();
        QVERIFY(vektest::waitFor([&] { return !card->busy(); }));
        QCOMPARE(Office::toastText(), QStringLiteral("Агент занят"));
        QVERIFY(!card->answered());
        QVERIFY(card->yesButton()->isEnabled());
        QCOMPARE(card->comment()->toPlainText(), QStringLiteral("мой комментарий"));
        QVERIFY(!card->showsTaskLine()); // no done task: no "по задаче:" line
    }

    // The agent took the answer, finished and asked anew between two refreshes: the card
    // asks again, with an empty comment.
    void needNewQuestion()
    {
        Tab t;
        Office &o = t.office;
        o.engine.route("POST", "/api/ask", vektest::Reply::json("{}"));
        o.status(QStringLiteral("ann"), QStringLiteral("needs"));
        o.store->tasks = {task(QStringLiteral("d1"), QStringLiteral("ann"), QStringLiteral("done"), QStringLiteral("Пост"),
                               QStringLiteral("НУЖНО ДА: пост"))};
        t.open();
        auto *card = t.card<NeedCard>(QStringLiteral("n/ann"));
        card->comment()->setPlainText(QStringLiteral("ок"));
        card->yesButton()->click();
        QVERIFY(vektest::waitFor([&] { return card->answered(); }));
        o.store->tasks.prepend(task(QStringLiteral("d2"), QStringLiteral("ann"), QStringLiteral("done"),
                                    QStringLiteral("Рассылка"), QStringLiteral("НУЖНО ДА: разослать письма")));
        o.changed();
        QCOMPARE(t.card<NeedCard>(QStringLiteral("n/ann")), card);
        QVERIFY(!card->answered());
        QCOMPARE(card->questions(), QStringList{"разослать письма"});
        QCOMPARE(card->comment()->toPlainText(), QString());
    }

    // The comment is the dictation field: one line while empty, with no scroll bar.
    void needCommentField()
    {
        Tab t;
        t.office.status(QStringLiteral("ann"), QStringLiteral("needs"));
        InboxTab &tab = t.open();
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        auto *card = t.card<NeedCard>(QStringLiteral("n/ann"));
        QVERIFY(card);
        QVERIFY(card->commentField());
        QVERIFY(!card->commentField()->micButton()->isHidden());
        QCOMPARE(card->comment()->placeholderText(), QStringLiteral("Комментарий к ответу (необязательно)"));
        QVERIFY(card->comment()->isVisible());
        QVERIFY(!card->comment()->verticalScrollBar()->isVisible());
        QCOMPARE(card->comment()->verticalScrollBar()->maximum(), 0);
    }

    // A typed comment, its caret and the scroll position survive 50 notifications while
    // cards come and go above and below it.
    void survival()
    {
        Tab t;
        Office &o = t.office;
        o.status(QStringLiteral("ann"), QStringLiteral("needs"));
        for (int i = 0; i < 12; ++i)
            o.store->trash.append(trash(QStringLiteral("k%1").arg(i), QStringLiteral("bo")));
        InboxTab &tab = t.open();
        tab.show();
        tab.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tab));
        auto *card = t.scrollTo<NeedCard>(QStringLiteral("n/ann"));
        QVERIFY(card);
        card->comment()->setFocus();
        QVERIFY(card->comment()->hasFocus());
        card->comment()->insertPlainText(QStringLiteral("почти дописал"));
        QTextCursor caret = card->comment()->textCursor();
        caret.setPosition(5);
        card->comment()->setTextCursor(caret);
        tab.scroller()->verticalScrollBar()->setValue(120);
        const int scrolled = tab.scroller()->verticalScrollBar()->value();
        const quint64 made = tab.list()->made();
        for (int i = 0; i < 50; ++i) {
            o.store->perms = {perm(QStringLiteral("q%1").arg(i), QStringLiteral("ann"))};
            o.store->trash.removeLast();
            o.store->trash.append(trash(QStringLiteral("k%1").arg(i + 12), QStringLiteral("bo")));
            o.changed();
        }
        QCOMPARE(t.card<NeedCard>(QStringLiteral("n/ann")), card);
        QCOMPARE(card->comment()->toPlainText(), QStringLiteral("почти дописал"));
        QCOMPARE(card->comment()->textCursor().position(), 5);
        QVERIFY(card->comment()->hasFocus());
        QCOMPARE(tab.scroller()->verticalScrollBar()->value(), scrolled);
        // Only the new requests and "Закрыть все" are made (fewer while new items wait below
        // the made part of the list).
        QVERIFY(tab.list()->made() <= made + 101);
    }

    // A long list makes the cards of its first screens only; the others are made, each once,
    // as the owner scrolls towards them, and a made card keeps its place and its state when
    // new items push it below the made part.
    void farCardsWaitUntilScrolledTo()
    {
        Tab t(QStringLiteral("done"));
        Office &o = t.office;
        for (int i = 0; i < 200; ++i) {
            VekTask done = task(QStringLiteral("d%1").arg(i), QStringLiteral("ann"), QStringLiteral("done"),
                                QStringLiteral("Отчёт %1").arg(i), QStringLiteral("Готово"));
            done.finishedAt = Clock::get()->nowMs() - i * 1000;
            o.store->tasks.append(done);
        }
        InboxTab &tab = t.open();
        tab.show();
        QVERIFY(t.settle());
        KeyedList *list = tab.list();
        QCOMPARE(list->size(), 200);
        QVERIFY2(list->shown() < 60, qPrintable(QString::number(list->shown())));
        const QString last = list->keys().last();
        QVERIFY(!list->card(last));
        QWidget *first = list->card(list->keys().first());
        QVERIFY(first);

        QVERIFY(t.scrollTo<DoneCard>(last));
        QCOMPARE(list->shown(), 200);
        QCOMPARE(list->made(), quint64(200));
        QCOMPARE(list->card(list->keys().first()), first);
    }

    void workCards()
    {
        Tab t(QStringLiteral("work"));
        Office &o = t.office;
        VekStore &s = *o.store;
        o.status(QStringLiteral("ann"), QStringLiteral("working"));
        o.status(QStringLiteral("bo"), QStringLiteral("working"));
        o.status(QStringLiteral("tavo"), QStringLiteral("queued"));
        VekTask external = task(QStringLiteral("r1"), QStringLiteral("bo"), QStringLiteral("running"), QStringLiteral("Отчёт"));
        external.external = true;
        external.chatTitle = QStringLiteral("Отчёт");
        VekTask scheduled = task(QStringLiteral("q1"), QStringLiteral("tavo"), QStringLiteral("queued"), QStringLiteral("Сводка"));
        scheduled.from = QStringLiteral("schedule");
        s.tasks = {external, scheduled};
        t.open();
        auto *ann = t.card<WorkCard>(QStringLiteral("w/ann"));
        QVERIFY(ann->taskLine()->isHidden());
        QVERIFY(!ann->stopButton()->isHidden());
        auto *bo = t.card<WorkCard>(QStringLiteral("w/bo"));
        QCOMPARE(bo->taskLine()->lead(), QStringLiteral("Чат Claude «Отчёт»:"));
        QVERIFY(bo->stopButton()->isHidden());
        QCOMPARE(bo->timeLine(), QStringLiteral("начал(а) 5 мин назад"));
        auto *tavo = t.card<WorkCard>(QStringLiteral("w/tavo"));
        QCOMPARE(tavo->taskLine()->lead(), QStringLiteral("Задача от Расписание:"));
        QCOMPARE(tavo->timeLine(), QStringLiteral("в очереди 5 мин назад"));

        // Errors: the fallback without a failed task; "Повторить" toasts a refusal.
        o.status(QStringLiteral("ann"), QStringLiteral("error"));
        o.status(QStringLiteral("bo"), QStringLiteral("error"));
        s.tasks = {task(QStringLiteral("e1"), QStringLiteral("bo"), QStringLiteral("error"), QStringLiteral("Счёт"),
                        QStringLiteral("<script>x</script> упал"))};
        t.show(QStringLiteral("error"));
        auto *annError = t.card<ErrorCard>(QStringLiteral("e/ann"));
        QCOMPARE(annError->errorText(), QStringLiteral("Последний ответ закончился ошибкой."));
        QVERIFY(annError->retryButton()->isHidden());
        auto *boError = t.card<ErrorCard>(QStringLiteral("e/bo"));
        QCOMPARE(boError->errorText(), QStringLiteral("<script>x</script> упал"));
        o.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"error":"Нет такого агента"})", 404));
        boError->retryButton()->click();
        QVERIFY(vektest::waitFor([&] { return Office::toastText() == QStringLiteral("Нет такого агента"); }));
        QVERIFY(bodyText(o.engine.requests("/api/ask").last()) == QStringLiteral("Счёт"));
    }

    // Done and interrupted tasks of someone not on the staff take no space, though counted.
    void unknownStaffHidden()
    {
        Tab t(QStringLiteral("done"));
        VekStore &s = *t.office.store;
        VekTask gone = task(QStringLiteral("d1"), QStringLiteral("ghost"), QStringLiteral("done"), QStringLiteral("x"));
        gone.finishedAt = Clock::get()->nowMs();
        VekTask mine = task(QStringLiteral("d2"), QStringLiteral("ann"), QStringLiteral("done"), QStringLiteral("y"),
                            QStringLiteral("**Итог**: меню"));
        mine.finishedAt = Clock::get()->nowMs();
        mine.external = true;
        s.tasks = {gone, mine};
        InboxTab &tab = t.open();
        QCOMPARE(tab.counts()[4], 2);
        QVERIFY(t.card<DoneCard>(QStringLiteral("d/d1"))->isHidden());
        auto *card = t.card<DoneCard>(QStringLiteral("d/d2"));
        QVERIFY(!card->isHidden());
        QCOMPARE(card->nameLine(), QStringLiteral("Аня · Claude"));
        // "· Claude" follows the name; the clock stands alone at the right end.
        DoneCard solo(s, mine);
        solo.resize(420, 160);
        solo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&solo));
        const auto piece = [&solo](const QString &text) {
            for (ClampText *t : solo.findChildren<ClampText *>())
                if (t->text() == text)
                    return t->geometry();
            return QRect();
        };
        const QRect name = piece(QStringLiteral("Аня")), claude = piece(QStringLiteral("· Claude")),
                    time = piece(solo.timeText());
        const QString where = QStringLiteral("name %1+%2, Claude %3-%4, clock at %5")
                                  .arg(name.left()).arg(name.width()).arg(claude.left()).arg(claude.right()).arg(time.left());
        QVERIFY2(claude.left() - name.left() < 80, qPrintable(where));
        QVERIFY2(time.left() - claude.right() > 60, qPrintable(where));
        QCOMPARE(card->resultText(), QStringLiteral("Итог: меню"));
        QVERIFY(!card->finishedWithResult()); // no outcome: the hourglass

        TaskPage page(s, gone);
        QCOMPARE(page.title(), QStringLiteral("Задача"));
        QVERIFY(!page.hasChatButton());
        QCOMPARE(page.result()->markdown(), QStringLiteral("—"));
        QCOMPARE(page.heading(), QStringLiteral("Задача · 5 мин назад"));
    }
};

VEK_TEST(TestInbox)
#include "tst_inbox.moc"
