#include "app_style.h"
#include "chat_kit.h"
#include "test_registry.h"

#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/studio/browser_page.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace vek;
using chatkit::line;

namespace {

PermRequest perm(const QString &id, const QString &agentId)
{
    PermRequest r;
    r.id = id;
    r.agentId = agentId;
    r.what = QStringLiteral("запуск ") + id;
    return r;
}

PayRequest pay(const QString &id, const QString &agentId)
{
    PayRequest r;
    r.id = id;
    r.agentId = agentId;
    return r;
}

TrashRequest trash(const QString &id, const QString &agentId)
{
    TrashRequest r;
    r.id = id;
    r.agentId = agentId;
    r.path = QStringLiteral("/p/") + id;
    return r;
}

Json setup(const QString &id, const QString &agentId)
{
    return Json{{"id", toStd(id)}, {"agentId", toStd(agentId)}, {"title", "Почта"}, {"why", "письма"}, {"status", "pending"}};
}

// A log of n lines: messages, markdown with code, runs of steps and the owner's lines.
Json mixedLog(int n)
{
    Json lines = Json::array();
    for (int i = 0; i < n; ++i) {
        const qint64 at = 1'749'000'000'000 + i * 1000;
        switch (i % 5) {
        case 0:
            lines.push_back(line("in", QStringLiteral("Сделай отчёт номер %1").arg(i), at, "you"));
            break;
        case 1:
        case 2:
            lines.push_back(line("tool", QStringLiteral("Read file%1.txt").arg(i), at));
            break;
        case 3:
            lines.push_back(line("out", QStringLiteral("Готово, **отчёт %1**:\n\n```\nls -la\n```\nи ещё строка").arg(i), at));
            break;
        default:
            lines.push_back(line("out", QStringLiteral("Короткий ответ %1").arg(i), at));
        }
    }
    return lines;
}

QWidget *shownEmpty(ChatView *view)
{
    for (auto *empty : view->findChildren<EmptyState *>())
        if (empty->isVisible())
            return empty;
    return nullptr;
}

QStringList labels(QWidget *widget)
{
    QStringList out;
    for (auto *label : widget->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            out.append(label->text());
    return out;
}

} // namespace

class TestChatView : public QObject {
    Q_OBJECT

    vektest::ManualClock m_clock{1'750'000'000'000};
    std::unique_ptr<vektest::ClockScope> m_scope;

private Q_SLOTS:
    void init() { m_scope = std::make_unique<vektest::ClockScope>(&m_clock); }
    void cleanup() { m_scope.reset(); }

    void unknownStaff()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("nobody"));
        QWidget *empty = shownEmpty(view);
        QVERIFY(empty);
        QVERIFY(labels(empty).contains(QStringLiteral("Сотрудник не найден")));
        QVERIFY(!view->log()->isVisible());
    }

    void loadFailure_data()
    {
        QTest::addColumn<int>("conn");
        QTest::addColumn<QString>("text");
        QTest::newRow("connecting") << int(Conn::connecting)
                                    << "Подключаюсь к MacBook… Задачу можно написать сейчас — отправлю, как только подключусь";
        QTest::newRow("online") << int(Conn::online) << "Не получилось загрузить переписку";
        QTest::newRow("offline") << int(Conn::offline)
                                 << "Нет связи с MacBook. Задачу можно написать сейчас — отправлю, когда он включится";
    }
    // A failed load shows its text and "Повторить"; the retry then shows the rows.
    void loadFailure()
    {
        QFETCH(int, conn);
        QFETCH(QString, text);
        chatkit::ChatFixture f;
        f.store->conn = Conn(conn);
        f.engine.route("GET", "/api/log", vektest::Reply::json("{\"error\":\"нет\"}", 500));
        ChatView *view = f.open(QStringLiteral("ann"));
        QCOMPARE(view->loadError(), std::optional<QString>(text));
        QWidget *empty = shownEmpty(view);
        QVERIFY(empty);
        QVERIFY(labels(empty).contains(text));
        QPushButton *retry = empty->findChild<QPushButton *>();
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Повторить"));

        f.setLog(Json::array({line("out", QStringLiteral("Привет")), line("tool", QStringLiteral("Read a"))}));
        retry->click();
        QVERIFY(vektest::pumpUntil([&] { return view->log()->isVisible(); }));
        QCOMPARE(view->loadError(), std::nullopt);
        QCOMPARE(view->log()->rows().size(), 2);
    }

    // A log that does not read is a failed load; lines already held stay on show.
    void badLog()
    {
        chatkit::ChatFixture f;
        f.engine.route("GET", "/api/log", vektest::Reply::json("{\"lines\":[]}"));
        ChatView *view = f.open(QStringLiteral("ann"));
        QCOMPARE(view->loadError(), std::optional<QString>(QStringLiteral("Не получилось загрузить переписку")));

        f.engine.route("GET", "/api/log", vektest::Reply::json("[{\"kind\":\"out\",\"text\":5,\"at\":\"вчера\"}]"));
        f.store->addPending(QStringLiteral("bo"), QStringLiteral("ещё тут"));
        ChatView *other = f.open(QStringLiteral("bo"));
        QVERIFY(other->loadError());
        QVERIFY(other->log()->isVisible());
        QCOMPARE(other->log()->rows().size(), 1);
        QCOMPARE(f.store->logs.value(QStringLiteral("bo")).size(), 1);
    }

    void emptyChat()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        QWidget *empty = shownEmpty(view);
        QVERIFY(empty);
        QVERIFY(labels(empty).contains(QStringLiteral("Пока пусто")));
        QVERIFY(labels(empty).contains(
            QStringLiteral("Напиши задачу или выбери быструю ниже — Аня начнёт работать в своей папке проекта.")));
    }

    void inlineCards_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("an agent: its own, within the limits")
            << "ann" << false
            << QStringList{"perm-p1", "perm-p3", "setup-s1", "chat-pay-y1", "chat-pay-y2", "trash-t1", "trash-t2"};
        QTest::newRow("the director: everyone's")
            << "tavo" << false
            << QStringList{"perm-p1", "perm-p2", "setup-s1", "chat-pay-y1", "chat-pay-y2", "trash-t1", "trash-t2"};
        QTest::newRow("a fired member: deletions only") << "bo" << true << QStringList{"trash-t4"};
    }
    void inlineCards()
    {
        QFETCH(QString, agent);
        QFETCH(bool, fired);
        QFETCH(QStringList, keys);
        chatkit::ChatFixture f;
        f.store->perms = {perm("p1", "ann"), perm("p2", "bo"), perm("p3", "ann"), perm("p4", "ann")};
        f.store->setupRequests = {setup("s1", "ann"), setup("s2", "ann")};
        f.store->pay = {pay("y1", "ann"), pay("y2", "ann"), pay("y3", "ann")};
        f.store->trash = {trash("t1", "ann"), trash("t2", "ann"), trash("t3", "ann"), trash("t4", "bo")};
        if (fired)
            f.store->fired.insert(agent);
        ChatView *view = f.open(agent);
        QCOMPARE(view->cardKeys(), keys);
        QCOMPARE(view->bottom(), fired ? QStringLiteral("fired") : QStringLiteral("composer"));
        QCOMPARE(view->workingStripShown(), false);
        // A card keeps its widget while the list around it changes.
        QWidget *lastCard = nullptr;
        for (auto *w : view->findChildren<QWidget *>())
            if (w->property("cardKey").toString() == keys.last())
                lastCard = w;
        QVERIFY(lastCard);
        QPointer<QWidget> kept(lastCard);
        f.store->perms.removeFirst();
        f.changed();
        QCoreApplication::processEvents();
        QVERIFY(kept);
        if (fired)
            QVERIFY(labels(view).contains(QStringLiteral("Бо уволен(а) и не получает задач.")));
    }

    // Under the app's style sheet (padding and border around every field) the composer
    // still shows a whole line of text.
    void composerUnderTheAppStyle()
    {
        const vektest::KeepAppStyle keep;
        VekTheme::get()->apply(false);
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"), {700, 600});
        QPlainTextEdit *field = view->composer();
        const int line = QFontMetrics(field->font()).lineSpacing();
        QVERIFY(field->viewport()->height() >= line);
        field->setPlainText(QStringLiteral("один\nдва\nтри"));
        QCoreApplication::processEvents();
        QVERIFY(field->viewport()->height() >= 3 * line);
    }

    // The cards above the composer take what they need up to 45 % of the chat, then scroll:
    // a card is never squeezed below its own height.
    void cardShelf_data()
    {
        QTest::addColumn<int>("pays");
        QTest::addColumn<int>("deletions");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one card fits") << 1 << 0 << false;
        QTest::newRow("two payments and two deletions scroll") << 2 << 2 << true;
    }
    void cardShelf()
    {
        QFETCH(int, pays);
        QFETCH(int, deletions);
        QFETCH(bool, scrolls);
        chatkit::ChatFixture f;
        for (int i = 0; i < pays; ++i)
            f.store->pay.append(pay(QStringLiteral("y%1").arg(i), "ann"));
        for (int i = 0; i < deletions; ++i)
            f.store->trash.append(trash(QStringLiteral("t%1").arg(i), "ann"));
        const QSize size(420, 700);
        ChatView *view = f.open(QStringLiteral("ann"), size);
        QCoreApplication::processEvents();
        auto *shelf = view->findChild<QScrollArea *>(QStringLiteral("cardShelf"));
        QVERIFY(shelf);
        QVERIFY(shelf->height() <= size.height() * 0.45 + 1);
        QCOMPARE(shelf->verticalScrollBar()->maximum() > 0, scrolls);
        for (auto *card : shelf->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const int need = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->minimumSizeHint().height();
            QVERIFY2(card->height() >= need, qPrintable(card->property("cardKey").toString()));
        }
        if (!scrolls)
            QCOMPARE(shelf->height(), shelf->widget()->height());
        // The composer below keeps its whole line.
        QVERIFY(view->composer()->height() >= view->composer()->sizeHint().height());
    }

    // The shelf lets the page show through: a permission card is the page's colour tinted
    // with the "needs" colour, in either palette (a filled shelf showed the light window
    // colour under a dark chat).
    void cardShelfShowsThePage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cardShelfShowsThePage()
    {
        QFETCH(bool, dark);
        chatkit::ChatFixture f;
        f.store->perms = {perm(QStringLiteral("p1"), QStringLiteral("ann"))};
        ChatView *view = f.open(QStringLiteral("ann"), {600, 700});
        VekTheme::scope(&f.host, dark);
        QCoreApplication::processEvents();
        auto *card = view->findChild<QWidget *>(QStringLiteral("ChatPerm"));
        QVERIFY(card && card->isVisible());
        const VekColors &c = VekColors::of(dark);
        const QImage shot = f.host.grab().toImage();
        // Inside the card above its title, and in the shelf's margin left of it.
        const QColor fill = shot.pixelColor(card->mapTo(&f.host, QPoint(card->width() / 2, 5)));
        const QColor margin = shot.pixelColor(card->mapTo(&f.host, QPoint(-6, card->height() / 2)));
        const QColor tint = lerp(c.bg, c.amber, 0.12);
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
        };
        QVERIFY2(near(fill, tint), qPrintable(fill.name() + QStringLiteral(" vs ") + tint.name()));
        QVERIFY2(near(margin, c.bg), qPrintable(margin.name() + QStringLiteral(" vs ") + c.bg.name()));
    }

    void headerAndMenu_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("ctx");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("idle agent") << "ann" << false << "idle" << qint64(0) << "Бариста"
                                    << QStringList{"Офисный браузер", "Новая сессия", "Уволить"};
        QTest::newRow("needs, half full") << "ann" << false << "needs" << qint64(100000) << "ждёт твоего «да»"
                                          << QStringList{"Офисный браузер", "Убрать отметку",
                                                         "Новая сессия (память 50%)", "Уволить"};
        QTest::newRow("the director") << "tavo" << false << "error" << qint64(0) << "ошибка"
                                      << QStringList{"Офисный браузер", "Убрать отметку", "Новая сессия"};
        QTest::newRow("fired") << "bo" << true << "idle" << qint64(0) << "уволен(а)"
                               << QStringList{"Офисный браузер", "Новая сессия", "Вернуть в команду"};
    }
    void headerAndMenu()
    {
        QFETCH(QString, agent);
        QFETCH(bool, fired);
        QFETCH(QString, status);
        QFETCH(qint64, ctx);
        QFETCH(QString, line);
        QFETCH(QStringList, menu);
        chatkit::ChatFixture f;
        if (fired)
            f.store->fired.insert(agent);
        f.store->agent(agent).status = status;
        f.store->agent(agent).ctx = ctx;
        ChatView *view = f.open(agent);
        QCOMPARE(view->statusLine(), line);
        QCOMPARE(view->modelChipShown(), !fired);
        QCOMPARE(view->menuItems(), menu);
    }

    // "Убрать отметку" sends needs only for an agent in "needs"; "Вернуть в команду" acts
    // at once; "Уволить" waits for its confirmation.
    // Each menu item drives its store call, after a confirmation where one is asked.
    void menuActions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("clear the mark") << "needs" << false << "Убрать отметку" << "" << "/api/errors/clear"
                                        << "\"needs\":1";
        QTest::newRow("fire") << "idle" << false << "Уволить" << "Уволить: Аня?" << "/api/fire" << "\"id\":\"ann\"";
        QTest::newRow("new session") << "idle" << false << "Новая сессия" << "Начать новую сессию?" << "/api/reset"
                                     << "\"agentId\":\"ann\"";
        QTest::newRow("back to the team") << "idle" << true << "Вернуть в команду" << "" << "/api/hire"
                                          << "\"id\":\"ann\"";
    }
    void menuActions()
    {
        QFETCH(QString, status);
        QFETCH(bool, fired);
        QFETCH(QString, item);
        QFETCH(QString, question);
        QFETCH(QString, path);
        QFETCH(QString, body);
        chatkit::ChatFixture f;
        f.engine.route("POST", path.toUtf8(), vektest::Reply::json("{}"));
        f.store->agent(QStringLiteral("ann")).status = status;
        if (fired)
            f.store->fired.insert(QStringLiteral("ann"));
        ChatView *view = f.open(QStringLiteral("ann"));
        QVERIFY(view->menuItems().contains(item));
        view->runMenuItem(item);
        if (!question.isEmpty()) {
            QDialog *dialog = view->findChild<QDialog *>(QStringLiteral("ChatConfirm"));
            QVERIFY(dialog);
            QVERIFY(labels(dialog).contains(question));
            QCOMPARE(f.engine.count(path.toUtf8()), 0);
            dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        }
        QVERIFY(f.engine.waitForRequests(path.toUtf8(), 1));
        const QByteArray sent = f.engine.requests(path.toUtf8()).first().body;
        QVERIFY2(sent.contains(body.toUtf8()), sent.constData());
    }

    // The office browser opens as a page named for the member.
    void browserItem()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        Navigator nav(new QWidget);
        nav.push(view);
        view->runMenuItem(QStringLiteral("Офисный браузер"));
        QCOMPARE(nav.depth(), 2);
        auto *page = qobject_cast<BrowserPage *>(nav.top());
        QVERIFY(page);
        QCOMPARE(page->subtitle(), QStringLiteral("Смотришь, что делает Аня"));
    }

    // The quick chips sit whole inside their 52-pixel row: 36 pixels high, 8 above and below.
    void chipRow()
    {
        chatkit::ChatFixture f;
        f.store->agent(QStringLiteral("ann")).next = {QuickAction(QStringLiteral("План закупок на месяц"), QStringLiteral("п"), QStringLiteral("next")),
                                                      QuickAction(QStringLiteral("Меню"), QStringLiteral("м"))};
        f.store->agent(QStringLiteral("ann")).browserAt = Clock::get()->nowMs();
        ChatView *view = f.open(QStringLiteral("ann"));
        QCOMPARE(view->chipLabels(), (QStringList{"Смотреть браузер", "План закупок на месяц", "Меню"}));
        QPushButton *chip = nullptr;
        for (QPushButton *button : view->findChildren<QPushButton *>())
            if (view->chipLabels().contains(button->text())) {
                chip = button;
                auto *area = qobject_cast<QScrollArea *>(button->parentWidget()->parentWidget()->parentWidget());
                QVERIFY(area);
                QCOMPARE(area->height(), 52);
                const QRect inRow(button->mapTo(area, QPoint()), button->size());
                QVERIFY2(inRow.top() == 8 && inRow.height() == 36,
                         qPrintable(QStringLiteral("%1: %2 px at %3").arg(button->text()).arg(inRow.height()).arg(inRow.top())));
            }
        QVERIFY(chip);
    }

    // A picture tapped in a bubble opens the zoom page without a title.
    void bubblePictureZoom()
    {
        chatkit::ChatFixture f;
        f.setLog(Json::array({line("in", QStringLiteral("Вот\n\n[Картинка: /u/photo.png]"), 0, "you")}));
        ChatView *view = f.open(QStringLiteral("ann"));
        Navigator nav(new QWidget);
        nav.push(view);
        auto *pics = view->findChild<BubblePics *>();
        QVERIFY(pics);
        QTest::mouseClick(pics, Qt::LeftButton, {}, QPoint(10, 10));
        auto *zoom = qobject_cast<ImageZoomPage *>(nav.top());
        QVERIFY(zoom);
        QCOMPARE(zoom->findChild<MediaBar *>()->title(), QString());
    }

    void strips()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        f.store->agent(QStringLiteral("ann")).status = QStringLiteral("working");
        f.store->agent(QStringLiteral("ann")).activity = QStringLiteral("читает файлы");
        f.changed();
        QVERIFY(view->workingStripShown());
        QVERIFY(labels(view).contains(QStringLiteral("читает файлы")));

        // An error without an error task shows no strip.
        f.store->agent(QStringLiteral("ann")).status = QStringLiteral("error");
        f.changed();
        QVERIFY(!view->workingStripShown());
        QVERIFY(!view->errorStripShown());
        VekTask task;
        task.id = QStringLiteral("t1");
        task.agentId = QStringLiteral("ann");
        task.text = QStringLiteral("Собери меню");
        task.status = QStringLiteral("error");
        f.store->tasks = {task};
        f.changed();
        QVERIFY(view->errorStripShown());

        // The repeat's refusal is shown, not dropped.
        f.engine.route("POST", "/api/ask", vektest::Reply::json("{\"error\":\"Агент занят\"}", 400));
        view->repeatTask();
        QVERIFY(vektest::pumpUntil([] { return chatkit::ChatFixture::toastText() == QStringLiteral("Агент занят"); }));
        const QByteArray sent = f.engine.requests("/api/ask").first().body;
        QVERIFY(sent.contains("\"label\":\"Повтор\""));
    }

    // Step groups: only the newest runs while the agent works; a finished one folds.
    void stepGroups()
    {
        chatkit::ChatFixture f;
        f.setLog(Json::array({line("tool", "Read a"), line("tool", "Read a"), line("tool", "Bash: ls"), line("out", "ok"),
                              line("tool", "Read b"), line("tool", "Bash: ls")}));
        f.store->agent(QStringLiteral("ann")).status = QStringLiteral("working");
        ChatView *view = f.open(QStringLiteral("ann"));
        ChatLog *log = view->log();
        QCOMPARE(log->rows().size(), 3);
        QCOMPARE(log->stepsTitle(0), QStringLiteral("Сделал шагов: 3"));
        QVERIFY(log->stepsTitle(2).startsWith(QStringLiteral("Работает: ")));
        QVERIFY(log->layoutOf(2).spinner);
        QVERIFY(!log->layoutOf(0).spinner);

        QVERIFY(log->foldable(0));
        QVERIFY(log->stepsShown(0).isEmpty());
        log->toggleGroup(0);
        QCOMPARE(log->stepsShown(0).size(), 2);
        QVERIFY(log->stepsShown(0).first().endsWith(QStringLiteral(" ×2")));

        f.store->agent(QStringLiteral("ann")).status = QStringLiteral("idle");
        f.changed();
        QCOMPARE(log->stepsTitle(2), QStringLiteral("Сделал шагов: 2"));
        QVERIFY(!log->layoutOf(2).spinner);
    }

    // Only the width, the theme or a row's own key lay rows out again.
    void layoutsFollowOnlyTheirKeys()
    {
        chatkit::ChatFixture f;
        f.setLog(mixedLog(60));
        ChatView *view = f.open(QStringLiteral("ann"));
        ChatLog *log = view->log();
        log->measureAll();
        const quint64 made = log->layoutsMade();

        // Notifications about others, the agent's status and a new permission.
        f.store->agent(QStringLiteral("bo")).status = QStringLiteral("working");
        f.store->_feed(QStringLiteral("что-то случилось"));
        f.store->perms = {perm("p9", "ann")};
        f.changed();
        QCOMPARE(log->layoutsMade(), made);

        // One new line: one new row laid out.
        f.store->_handle(Json{{"type", "log"}, {"agentId", "ann"}, {"entry", line("out", "новое", 1'749'100'000'000)}});
        f.changed();
        QCOMPARE(log->layoutsMade(), made + 1);

        // A new width lays the rows in view out again.
        view->resize(700, 700);
        QCoreApplication::processEvents();
        QVERIFY(log->layoutsMade() > made + 1);
        const quint64 afterResize = log->layoutsMade();

        VekTheme::scope(view, true);
        QCoreApplication::processEvents();
        QVERIFY(log->layoutsMade() > afterResize);
        VekTheme::scope(view, false);
    }

    // A log event, a status change and a new permission keep the typed text, the caret,
    // the focus and what the log shows.
    void updatesKeepState()
    {
        chatkit::ChatFixture f;
        f.setLog(mixedLog(200));
        ChatView *view = f.open(QStringLiteral("ann"));
        ChatLog *log = view->log();
        log->measureAll();
        QVERIFY(log->atBottom());
        view->composer()->setFocus();
        QTest::keyClicks(view->composer(), QStringLiteral("half way"));
        QTextCursor cursor = view->composer()->textCursor();
        cursor.setPosition(3);
        view->composer()->setTextCursor(cursor);
        log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum() / 2);
        // The row at the top of the view and its offset.
        int topRow = -1;
        for (int i = 0; i < log->rows().size(); ++i)
            if (log->rowRect(i).bottom() > 0) {
                topRow = i;
                break;
            }
        const QString topKey = log->rows().at(topRow).key;
        const int topY = log->rowRect(topRow).top();

        f.store->_handle(Json{{"type", "log"}, {"agentId", "ann"}, {"entry", line("out", "ещё", 1'749'100'000'000)}});
        f.store->_handle(Json{{"type", "status"}, {"agentId", "ann"}, {"status", "working"}, {"activity", "Read x"}});
        f.store->perms = {perm("p1", "ann")};
        f.changed();
        QCoreApplication::processEvents();

        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("half way"));
        QCOMPARE(view->composer()->textCursor().position(), 3);
        QVERIFY(view->composer()->hasFocus());
        int now = -1;
        for (int i = 0; i < log->rows().size(); ++i)
            if (log->rows().at(i).key == topKey)
                now = i;
        QVERIFY(now >= 0);
        QCOMPARE(log->rowRect(now).top(), topY);

        // At the bottom, a new line comes into view.
        log->scrollToBottom();
        f.store->_handle(Json{{"type", "log"}, {"agentId", "ann"}, {"entry", line("out", "последнее", 1'749'100'001'000)}});
        f.changed();
        QVERIFY(log->atBottom());
        QVERIFY(log->rowRect(int(log->rows().size()) - 1).bottom() <= log->viewport()->height());
    }

    // The store moves an agent's log revision on each change of its lines, and only its.
    void logRevisions()
    {
        chatkit::ChatFixture f;
        VekStore &s = *f.store;
        const QString ann = QStringLiteral("ann");
        QCOMPARE(s.logRevision(ann), quint64(0));
        vektest::settle(s.loadLog(ann));
        quint64 seen = s.logRevision(ann);
        QVERIFY(seen > 0);
        const auto moved = [&] {
            const quint64 now = s.logRevision(ann);
            const bool changed = now != seen;
            seen = now;
            return changed;
        };
        const LogEntry held = s.addPending(ann, QStringLiteral("привет"));
        QVERIFY(moved());
        s._handle(Json{{"type", "status"}, {"agentId", "ann"}, {"status", "working"}});
        s._handle(Json{{"type", "log"}, {"agentId", "bo"}, {"entry", line("out", "не тебе")}});
        QVERIFY(!moved());
        s._handle(Json{{"type", "log"}, {"agentId", "ann"}, {"entry", line("in", "привет", 5, "you")}});
        QVERIFY(moved()); // the echo replaced the pending line
        s.dropPending(ann, held);
        QVERIFY(!moved()); // it was gone already
        vektest::settle(s.leaveDemo());
        QVERIFY(moved());
    }

    // Owner bubbles: the sender label, dimmed pending lines, long texts that fold.
    void bubbles()
    {
        chatkit::ChatFixture f;
        const QString longText = QString(321, QLatin1Char('a'));
        const QString veryLong = QStringLiteral("слово ").repeated(200).trimmed();
        f.setLog(Json::array({line("in", "от расписания", 1, "schedule"), line("in", "моё", 2, "you"),
                              line("in", QString(320, QLatin1Char('b')), 3, "you"), line("in", longText, 4, "you"),
                              line("error", "[Файл: /x/y]", 5), line("out", "ответ", 0), line("in", veryLong, 6, "you")}));
        ChatView *view = f.open(QStringLiteral("ann"), {500, 700});
        ChatLog *log = view->log();
        QCOMPARE(log->layoutOf(0).sender, QStringLiteral("от: Расписание"));
        QVERIFY(!log->layoutOf(0).inverted);
        QVERIFY(log->layoutOf(1).sender.isEmpty());
        QVERIFY(log->layoutOf(1).inverted);
        QVERIFY(!log->layoutOf(2).foldable);
        QVERIFY(log->layoutOf(3).foldable);
        QVERIFY(log->layoutOf(3).folded);
        log->toggleExpanded(3);
        QCOMPARE(log->layoutOf(3).text, longText);
        QVERIFY(!log->layoutOf(3).folded);
        // Past 12 lines a folded text ends in an ellipsis.
        QVERIFY(log->layoutOf(6).text.endsWith(QStringLiteral("…")));
        QVERIFY(log->layoutOf(6).text.size() < veryLong.size());
        // An error keeps its markers as text; an owner's bubble copies nothing.
        QVERIFY(log->layoutOf(4).fileRects.isEmpty());
        QCOMPARE(log->copyText(4), QStringLiteral("[Файл: /x/y]"));
        QVERIFY(log->copyText(1).isEmpty());
        QCOMPARE(log->layoutOf(5).at, 0);

        f.store->addPending(QStringLiteral("ann"), QStringLiteral("в пути"));
        f.changed();
        const int last = int(log->rows().size()) - 1;
        QCOMPARE(log->layoutOf(last).opacity, 0.7);
        QCOMPARE(log->layoutOf(last).status, QStringLiteral("отправляется…"));
    }

    // An unfolded long text starts folded again once the rows are laid out for another
    // width or theme; a scroll bar that comes with the unfolded text leaves it open.
    void foldsAgain_data()
    {
        QTest::addColumn<bool>("byTheme");
        QTest::newRow("another width") << false;
        QTest::newRow("another theme") << true;
    }
    void foldsAgain()
    {
        QFETCH(bool, byTheme);
        chatkit::ChatFixture f;
        f.setLog(Json::array({line("in", QStringLiteral("слово ").repeated(120).trimmed(), 1, "you")}));
        ChatView *view = f.open(QStringLiteral("ann"), {500, 300});
        ChatLog *log = view->log();
        QVERIFY(log->layoutOf(0).folded);
        log->toggleExpanded(0);
        QCoreApplication::processEvents();
        QVERIFY(!log->layoutOf(0).folded);
        if (byTheme)
            VekTheme::scope(view, !VekTheme::vek(view).dark);
        else
            view->resize(640, 300);
        QCoreApplication::processEvents();
        QVERIFY(log->layoutOf(0).folded);
    }

    // Text in the painted log is selected with the mouse, word by word with a double click,
    // copied with Ctrl+C, and kept while new lines arrive.
    void selectText()
    {
        chatkit::ChatFixture f;
        const QString answer = QStringLiteral("Первое слово и второе слово");
        f.setLog(Json::array({line("out", answer, 0), line("out", "Код:\n\n```\nprint(42)\n```", 0)}));
        ChatView *view = f.open(QStringLiteral("ann"), {700, 600});
        ChatLog *log = view->log();
        QWidget *port = log->viewport();
        const auto textRect = [&](int row, int text) {
            return log->layoutOf(row).texts.at(size_t(text)).rect().translated(log->rowRect(row).topLeft());
        };
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
            QMouseEvent event(type, at, port->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(port, &event);
        };
        const auto drag = [&](QPointF from, QPointF to) {
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            send(QEvent::MouseMove, to, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        };

        const QRectF first = textRect(0, 0);
        drag(first.topLeft() + QPointF(1, 5), first.topRight() + QPointF(40, 5));
        QCOMPARE(log->selectedText(), answer);
        QTest::keySequence(log, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), answer);
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Скопировано"));
        // The confirmation stays for a second.
        m_clock.advance(999);
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Скопировано"));
        m_clock.advance(1);
        QTRY_VERIFY(chatkit::ChatFixture::toastText().isEmpty());

        // Past the text's end the selection stops at its last letter; a drag back shortens it.
        drag(first.topLeft() + QPointF(1, 5), first.topLeft() + QPointF(60, 5));
        QVERIFY(!log->selectedText().isEmpty());
        QVERIFY(answer.startsWith(log->selectedText()));
        QVERIFY(log->selectedText().size() < answer.size());

        // A double click takes the word.
        const QPointF onFirstWord = first.topLeft() + QPointF(8, 5);
        QMouseEvent twice(QEvent::MouseButtonDblClick, onFirstWord, port->mapToGlobal(onFirstWord), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &twice);
        QCOMPARE(log->selectedText(), QStringLiteral("Первое"));

        // A code block is a text of its own.
        const QRectF code = textRect(1, 1);
        drag(code.topLeft() + QPointF(0, 3), code.bottomRight() + QPointF(0, -3));
        QCOMPARE(log->selectedText(), QStringLiteral("print(42)"));

        // New lines keep the selection; a click outside any text clears it.
        QList<LogEntry> more = log->lines();
        more.append(LogEntry::ownerLine(QStringLiteral("ещё"), 9));
        log->setLines(more, false);
        QCOMPARE(log->selectedText(), QStringLiteral("print(42)"));
        drag(QPointF(2, 2), QPointF(2, 2));
        QVERIFY(log->selectedText().isEmpty());
    }
};

VEK_TEST(TestChatView)
#include "tst_chat_view.moc"
