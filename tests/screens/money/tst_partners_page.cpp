// The partners page on a fake engine: a partner link's code asked about after the page is
// first shown, "Ввести код" with the clipboard, what the acceptance sends and tells, the
// invitation's code sheet with copying and sharing, the rows of linked and invited
// offices, the sheet of an invitation, the cloud warning and the empty list.

#include "partners_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/partners/partners_page.h"
#include "vek_office/screens/partners/partners_parts.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toggles.h"

#include <QLabel>
#include <QLineEdit>

using namespace vek;
using namespace partnerskit;

namespace {

QLineEdit *codeField(Desk &desk)
{
    return desk.alert() ? desk.alert()->body()->findChild<QLineEdit *>(QStringLiteral("code")) : nullptr;
}

PartnersPage *open(Desk &desk, std::optional<QString> code = std::nullopt)
{
    desk.office.engine.route("GET", "/api/partner", vektest::Reply::json(dump(block({}))));
    auto *page = new PartnersPage(desk.store(), std::move(code));
    desk.nav->push(page);
    return page;
}

} // namespace

class TestPartnersPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->clear(); }

    // A link's code: the question comes once the page is on screen, titled for joining,
    // with the code in the field; the reply's name is told.
    void linkCode()
    {
        Desk desk;
        answer(desk, QStringLiteral("accept"), Json{{"ok", true}, {"name", "Колос"}});
        desk.office.engine.route("GET", "/api/partner", vektest::Reply::json(dump(block({}))));
        auto *page = new PartnersPage(desk.store(), QStringLiteral("AB12CD"));
        QVERIFY(desk.settle());
        QVERIFY(!desk.alert());
        desk.nav->push(page);
        QVERIFY(desk.waitFor([&] { return codeField(desk) != nullptr; }));
        QCOMPARE(desk.alert()->title(), QStringLiteral("Объединить офисы?"));
        QCOMPARE(codeField(desk)->text(), QStringLiteral("AB12CD"));
        QVERIFY(press(desk, QStringLiteral("Объединить")));
        QVERIFY(desk.waitFor([&] { return !desk.toastText().isEmpty(); }));
        QCOMPARE(bodies(desk, QStringLiteral("accept")), QList<QByteArray>{R"({"link":"AB12CD","layout":"side"})"});
        QCOMPARE(desk.toastText(), QStringLiteral("Готово: ваш офис объединён с офисом «Колос»"));
        QVERIFY(!page->busy());
        // Shown again, the page does not ask again.
        page->hide();
        page->show();
        QVERIFY(desk.settle());
        QVERIFY(!desk.alert());
    }

    // "Ввести код" picks the code out of a copied invitation; the layout chosen is sent; a
    // reply without a name says "партнёра".
    void enterCode()
    {
        Desk desk;
        answer(desk, QStringLiteral("accept"), Json{{"ok", true}});
        PartnersPage *page = open(desk);
        QGuiApplication::clipboard()->setText(QStringLiteral("Давай! Или введи код qw12er в Настройки"));
        page->enterButton()->click();
        QVERIFY(desk.waitFor([&] { return codeField(desk) != nullptr; }));
        QCOMPARE(desk.alert()->title(), QStringLiteral("Ввести код партнёра"));
        QCOMPARE(codeField(desk)->text(), QStringLiteral("QW12ER"));
        // Typing goes through the formatter.
        codeField(desk)->clear();
        QTest::keyClicks(codeField(desk), QStringLiteral("zz-9 9yyX"));
        QCOMPARE(codeField(desk)->text(), QStringLiteral("ZZ99YY"));
        auto *pick = desk.alert()->body()->findChild<LayoutPick *>();
        pick->control()->pick(1);
        QCOMPARE(pick->value(), QStringLiteral("floor"));
        QVERIFY(pick->explanation().startsWith(QStringLiteral("Один дом в два этажа")));
        QVERIFY(press(desk, QStringLiteral("Объединить")));
        QVERIFY(desk.waitFor([&] { return !desk.toastText().isEmpty(); }));
        QCOMPARE(bodies(desk, QStringLiteral("accept")), QList<QByteArray>{R"({"link":"ZZ99YY","layout":"floor"})"});
        QCOMPARE(desk.toastText(), QStringLiteral("Готово: ваш офис объединён с офисом «партнёра»"));
    }

    // Nothing is sent on a cancel or with an empty code; a clipboard without a code fills nothing.
    void nothingSent()
    {
        Desk desk;
        answer(desk, QStringLiteral("accept"), Json{{"ok", true}});
        PartnersPage *page = open(desk);
        QGuiApplication::clipboard()->setText(QStringLiteral("Код ABC123 и /p/ABC1234"));
        page->enterButton()->click();
        QVERIFY(desk.waitFor([&] { return codeField(desk) != nullptr; }));
        QCOMPARE(codeField(desk)->text(), QString());
        QVERIFY(press(desk, QStringLiteral("Объединить")));
        QVERIFY(desk.settle());
        page->enterButton()->click();
        QVERIFY(desk.waitFor([&] { return codeField(desk) != nullptr; }));
        codeField(desk)->setText(QStringLiteral("AB12CD"));
        QVERIFY(press(desk, QStringLiteral("Отмена")));
        QVERIFY(desk.settle());
        QCOMPARE(desk.office.engine.count("/api/partner/accept"), 0);
        QVERIFY(desk.toastText().isEmpty());
        QVERIFY(!page->busy());
    }

    // An engine's refusal is told; the buttons wait for the reply.
    void acceptFails()
    {
        Desk desk;
        const auto refusal = std::make_shared<vektest::ReplyGate>();
        answer(desk, QStringLiteral("accept"), Json{{"error", "Код уже использован"}}, 400, refusal);
        PartnersPage *page = open(desk);
        page->enterButton()->click();
        QVERIFY(desk.waitFor([&] { return codeField(desk) != nullptr; }));
        codeField(desk)->setText(QStringLiteral("ab12cd"));
        QVERIFY(press(desk, QStringLiteral("Объединить")));
        QVERIFY(desk.waitFor([&] { return page->busy(); }));
        QVERIFY(!page->inviteButton()->isEnabled());
        QVERIFY(!page->enterButton()->isEnabled());
        refusal->open();
        QVERIFY(desk.waitFor([&] { return !page->busy(); }));
        QVERIFY(page->enterButton()->isEnabled());
        QCOMPARE(desk.toastText(), QStringLiteral("Код уже использован"));
        QCOMPARE(bodies(desk, QStringLiteral("accept")), QList<QByteArray>{R"({"link":"AB12CD","layout":"side"})"});
    }

    // The invitation: "ABC 123" shown, ABC123 copied by a tap, the message copied whole,
    // "Отправить" reaching the share sheet.
    void codeSheet()
    {
        Desk desk;
        FakeShareSheet share;
        const QString link = QStringLiteral("https://vekmora.app/p/ABC123");
        answer(desk, QStringLiteral("invite"), Json{{"code", "ABC123"}, {"link", toStd(link)}});
        PartnersPage *page = open(desk);
        page->inviteButton()->click();
        QVERIFY(desk.waitFor([&] { return desk.sheet() != nullptr; }));
        QCOMPARE(bodies(desk, QStringLiteral("invite")), QList<QByteArray>{R"({"layout":"side"})"});
        QWidget *content = desk.sheet()->content();
        auto *code = content->findChild<QLabel *>(QStringLiteral("code"));
        QCOMPARE(code->text(), QStringLiteral("ABC 123"));
        QTest::mouseClick(code, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ABC123"));
        QCOMPARE(desk.toastText(), QStringLiteral("Код скопирован"));
        QVERIFY(desk.sheet()->isOpen());
        content->findChild<QPushButton *>(QStringLiteral("send"))->click();
        const QString message = QStringLiteral("Давай объединим наши офисы в Vekmora! Нажми ссылку: ") + link +
                                QStringLiteral("\nИли введи код ABC123 в Настройки → Партнёры → «Ввести код».");
        QCOMPARE(share.shared, (QList<std::pair<QString, QString>>{{message, link}}));
        QVERIFY(desk.sheet()->isOpen());
        content->findChild<QPushButton *>(QStringLiteral("copy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
        QCOMPARE(desk.toastText(), QStringLiteral("Приглашение скопировано"));
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));
    }

    // A reply without code and link shows an empty code; a failed invitation is told.
    void inviteEdges()
    {
        Desk desk;
        answer(desk, QStringLiteral("invite"), Json{{"ok", true}});
        PartnersPage *page = open(desk);
        page->inviteButton()->click();
        QVERIFY(desk.waitFor([&] { return desk.sheet() != nullptr; }));
        QCOMPARE(desk.sheet()->content()->findChild<QLabel *>(QStringLiteral("code"))->text(), QString());
        desk.sheet()->dismiss();
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));
        answer(desk, QStringLiteral("invite"), Json{{"error", "Облако выключено"}}, 500);
        page->inviteButton()->click();
        QVERIFY(desk.waitFor([&] { return desk.toastText() == QStringLiteral("Облако выключено"); }));
        QVERIFY(!desk.sheet());
    }

    // Rows by state and waiting asks; a tap on an invitation opens its sheet, with or without a link.
    void rows()
    {
        Desk desk;
        PartnersPage *page = open(desk);
        QVERIFY(desk.waitFor([&] { return desk.office.engine.count("/api/partner") == 1; }));
        QVERIFY(desk.settle());
        QVERIFY(page->emptyShown());
        QVERIFY(!page->cloudWarningShown());
        QVERIFY(page->waitingCards()->isHidden());
        putPartners(desk,
                    {office(QStringLiteral("p1"), {{"name", "Колос"}, {"theirs", {{"staff", {{{"id", "a"}}}}}}, {"asks", {ask("r1", "ann")}}}),
                     office(QStringLiteral("p2"), {{"state", "wait"}, {"link", "https://x/p/AB12CD"}, {"code", "AB12CD"}}),
                     office(QStringLiteral("p3"), {{"state", "wait"}})},
                    false);
        QVERIFY(!page->emptyShown());
        QVERIFY(page->cloudWarningShown());
        // The warning keeps its amber over the label's muted tone once shown (polished).
        auto *cloud = page->findChild<QLabel *>(QStringLiteral("cloudWarning"));
        QCOMPARE(cloud->palette().color(QPalette::WindowText), VekTheme::vek(cloud).amber);
        QVERIFY(!page->waitingCards()->isHidden());
        QCOMPARE(page->waitingCards()->keys(), QStringList{QStringLiteral("pa/r1")});
        const QList<PartnersPage::RowShown> rows = page->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].title, QStringLiteral("Колос"));
        QCOMPARE(rows[0].subtitle, QStringLiteral("1 сотрудник · ждут разрешения: 1"));
        QVERIFY(rows[0].amber && rows[0].linked);
        QCOMPARE(rows[1].title, QStringLiteral("Приглашение отправлено"));
        QCOMPARE(rows[1].subtitle, QStringLiteral("Ждём, когда партнёр вставит ссылку"));
        QVERIFY(!rows[1].amber && !rows[1].linked);

        page->tapPartner(QStringLiteral("p3"));
        QVERIFY(desk.waitFor([&] { return desk.sheet() != nullptr; }));
        QVERIFY(!desk.sheet()->content()->findChild<QPushButton *>(QStringLiteral("showAgain")));
        answer(desk, QStringLiteral("remove"), Json{{"error", "Нет такого"}}, 404);
        desk.sheet()->content()->findChild<QPushButton *>(QStringLiteral("cancelInvite"))->click();
        QVERIFY(desk.waitFor([&] { return desk.toastText() == QStringLiteral("Нет такого"); }));
        QCOMPARE(bodies(desk, QStringLiteral("remove")), QList<QByteArray>{R"({"id":"p3"})"});
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));

        page->tapPartner(QStringLiteral("p2"));
        QVERIFY(desk.waitFor([&] { return desk.sheet() != nullptr; }));
        desk.sheet()->content()->findChild<QPushButton *>(QStringLiteral("showAgain"))->click();
        QVERIFY(desk.waitFor([&] {
            const auto *code = desk.sheet() ? desk.sheet()->content()->findChild<QLabel *>(QStringLiteral("code")) : nullptr;
            return code && code->text() == QStringLiteral("AB1 2CD");
        }));
    }
};

VEK_TEST(TestPartnersPage)
#include "tst_partners_page.moc"
