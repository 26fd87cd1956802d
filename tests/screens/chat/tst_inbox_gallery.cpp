// Pictures of the inbox (every kind of card), the task page and the agent sheet in both
// palettes, narrow and wide, saved under the build folder's gallery/ to be looked at.

#include "inbox_kit.h"
#include "picture_checks.h"
#include "test_registry.h"
#include "waits.h"

#include "vek_office/screens/chat/agent_sheet.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/inbox/approval_cards.h"
#include "vek_office/screens/inbox/inbox_tab.h"
#include "vek_office/screens/inbox/work_cards.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace vek;
using namespace inboxkit;

namespace {

void fill(Office &o)
{
    VekStore &s = *o.store;
    o.status(QStringLiteral("ann"), QStringLiteral("needs"));
    o.status(QStringLiteral("bo"), QStringLiteral("working"), QStringLiteral("печёт круассаны"));
    o.status(QStringLiteral("tavo"), QStringLiteral("error"));
    PermRequest p = perm(QStringLiteral("p1"), QStringLiteral("bo"), QStringLiteral("npm publish --access public"));
    p.taskText = QStringLiteral("Выложить новую версию меню на сайт");
    s.perms = {p};
    TrashRequest t = trash(QStringLiteral("t1"), QStringLiteral("ann"), QStringLiteral("menu/old-prices.xlsx"));
    t.size = 1572864;
    t.reason = QStringLiteral("Старые цены больше не нужны, новые лежат рядом.");
    s.trash = {t};
    VekTask asked = task(QStringLiteral("d0"), QStringLiteral("ann"), QStringLiteral("done"), QStringLiteral("Пост о новом меню"),
                         QStringLiteral("Пост готов.\nНУЖНО ДА: опубликовать пост в канале\nНУЖНО ДА: оплатить домен zerno.cafe"));
    asked.finishedAt = Clock::get()->nowMs() - 3600000;
    VekTask done = task(QStringLiteral("d1"), QStringLiteral("bo"), QStringLiteral("done"), QStringLiteral("Посчитать муку"),
                        QStringLiteral("✅ Муки хватит до пятницы, заказал ещё 20 кг."));
    done.outcome = QStringLiteral("result");
    done.finishedAt = Clock::get()->nowMs();
    VekTask running = task(QStringLiteral("r1"), QStringLiteral("bo"), QStringLiteral("running"), QStringLiteral("Испечь 40 круассанов к утру"));
    VekTask failed = task(QStringLiteral("e1"), QStringLiteral("tavo"), QStringLiteral("error"), QStringLiteral("Свести счета"),
                          QStringLiteral("Не смог открыть таблицу: нет доступа."));
    s.tasks = {running, done, asked, failed};
}

QWidget *column(Office &o, TextNotifier &filter, bool dark, int width, const QString &key)
{
    auto *page = new QWidget;
    VekTheme::scope(page, dark);
    page->setAutoFillBackground(true);
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    filter.value = key;
    auto *tab = new InboxTab(*o.store, filter);
    box->addWidget(tab);
    page->setFixedSize(width, 1100);
    return page;
}

// What is wrong with the window's picture once its requests are answered and its motions
// ended (a blank window, a cut label), or nothing.
QString faultOf(Office &o, QWidget &window)
{
    if (!o.settle() || !vektest::waitFor([&] { return vektest::animationsEnded(&window); }) || !o.settle())
        return QStringLiteral("the window did not settle");
    vektest::holdEndless(&window);
    if (vektest::blank(window.grab().toImage()))
        return QStringLiteral("the window is blank");
    if (const QStringList cut = vektest::clippedLabels(&window); !cut.isEmpty())
        return QStringLiteral("cut labels: ") + cut.join(QStringLiteral("; "));
    return {};
}

QString saveInbox(QWidget &window, const QString &name)
{
    const QImage shot = window.grab().toImage();
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    shot.save(path);
    qInfo("gallery: %s", qPrintable(path));
    return path;
}

} // namespace

class TestInboxGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inboxInBothPalettes()
    {
        for (const auto &[key, name] : {std::pair{QStringLiteral("needs"), QStringLiteral("inbox-needs.png")},
                                        std::pair{QStringLiteral("work"), QStringLiteral("inbox-work.png")},
                                        std::pair{QStringLiteral("error"), QStringLiteral("inbox-error.png")},
                                        std::pair{QStringLiteral("done"), QStringLiteral("inbox-done.png")}}) {
            VekTheme::get()->apply(false);
            Office o;
            fill(o);
            TextNotifier light, night, narrowLight, narrowNight;
            QWidget window;
            auto *row = new QHBoxLayout(&window);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(column(o, light, false, 720, key));
            row->addWidget(column(o, night, true, 720, key));
            row->addWidget(column(o, narrowLight, false, 380, key));
            row->addWidget(column(o, narrowNight, true, 380, key));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QString fault = faultOf(o, window);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY(QFile::exists(saveInbox(window, name)));
        }
    }

    void chatCardsAndTaskPage()
    {
        VekTheme::get()->apply(false);
        Office o;
        fill(o);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const bool dark : {false, true}) {
            for (const int width : {520, 360}) {
                auto *page = new QWidget;
                VekTheme::scope(page, dark);
                page->setAutoFillBackground(true);
                page->setFixedSize(width, 1000);
                auto *box = new QVBoxLayout(page);
                box->setContentsMargins(16, 16, 16, 16);
                box->setSpacing(12);
                box->addWidget(new ChatPerm(*o.store, o.store->perms.first()));
                box->addWidget(new ChatTrash(*o.store, o.store->trash.first()));
                box->addWidget(new TaskPage(*o.store, o.store->tasks.at(1)), 1);
                row->addWidget(page);
            }
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString fault = faultOf(o, window);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(QFile::exists(saveInbox(window, QStringLiteral("inbox-chat-cards.png"))));
    }

    // The agent sheet of a working agent with quick tasks, and of a fired one, in both palettes.
    void agentSheets()
    {
        VekTheme::get()->apply(false);
        Office o;
        fill(o);
        o.store->agents[QStringLiteral("bo")].next = {
            QuickAction(QStringLiteral("Испечь багеты"), QStringLiteral("Испеки багеты"), QStringLiteral("next"))};
        o.store->agents[QStringLiteral("bo")].usage[QStringLiteral("Посчитать муку")] = 3;
        o.store->actions.insert(QStringLiteral("Пекарь"), {QuickAction(QStringLiteral("Посчитать муку"), QStringLiteral("Посчитай муку")),
                                                          QuickAction(QStringLiteral("Заказать масло"), QStringLiteral("Закажи масло"))});
        o.store->fired.insert(QStringLiteral("ann"));
        QImage out(4 * 460, 760, QImage::Format_ARGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        int x = 0;
        for (const bool dark : {false, true}) {
            for (const QString &id : {QStringLiteral("bo"), QStringLiteral("ann")}) {
                QWidget host;
                VekTheme::scope(&host, dark);
                host.setAutoFillBackground(true);
                host.resize(460, 760);
                host.show();
                QVERIFY(QTest::qWaitForWindowExposed(&host));
                QVERIFY(openAgentSheet(&host, *o.store, id));
                const QString fault = faultOf(o, host);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
                painter.drawImage(x, 0, host.grab().toImage());
                x += 460;
            }
        }
        painter.end();
        const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
        QDir().mkpath(folder);
        QVERIFY(out.save(folder + QStringLiteral("/agent-sheet.png")));
    }
};

VEK_TEST(TestInboxGallery)
#include "tst_inbox_gallery.moc"
