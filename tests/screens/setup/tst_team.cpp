// The onboarding review: the word after the number, removing and restoring members, the
// kit notes and their tools, the installation body, a failed installation and proposals
// of the wrong shape.

#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/setup/onboarding_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

using namespace vek;
using namespace setupkit;

namespace {

const QByteArray kNoProviders = "{\"providers\":[]}";

Json proposal()
{
    return Json{{"company", "Кофейня «Зерно»"},
                {"summary", "Утренние гости и Instagram"},
                {"director", {{"name", "Таво"}}},
                {"depts",
                 {{{"name", "Бар"}, {"staff", {{{"id", "ann"}, {"name", "Аня"}, {"role", "Бариста"}, {"why", "Варит кофе"}, {"badge", "☕"}},
                                                {{"id", "bo"}, {"name", "Бо"}, {"role", "Пекарь"}}}}},
                  {{"name", "Студия"},
                   {"kit", "studio"},
                   {"kitRepos", 3},
                   {"kitFolder", "studio"},
                   {"kitExtras", {{{"name", "skills"}, {"terms", "бесплатно, 200 МБ"}}, {{"name", "tesseract"}, {"terms", "распознаёт текст"}}}},
                   {"staff", {{{"id", "cam"}, {"name", "Кэм"}, {"role", "Оператор"}}}}},
                  {{"name", "Бухгалтерия"}, {"kit", "books"}, {"kitFolder", "books"}, {"staff", {{{"id", "dan"}, {"name", "Дэн"}, {"role", "Бухгалтер"}}}}}}}};
}

// A loaded machine answers slowly; the waits below only end early.
constexpr int slowMs = 30'000;

struct Review {
    Office o;
    std::unique_ptr<OnboardingPage> page;
    bool opened = false; // both opening requests answered: the proposal and the AI check

    explicit Review(const Json &offer = proposal(), const Json &history = Json())
    {
        o.online();
        Json record{{"status", "ready"}, {"proposal", offer}};
        if (!history.is_null())
            record["history"] = history;
        o.engine.route("GET", "/api/onboard", vektest::Reply::json(QByteArray::fromStdString(record.dump())));
        o.engine.route("GET", "/api/providers", vektest::Reply::json(kNoProviders));
        o.engine.route("POST", "/api/onboard/install", vektest::Reply::json("{\"ok\":true}"));
        page = std::make_unique<OnboardingPage>(*o.store);
        // The two replies come in either order; the phase after the review depends on both.
        opened = vektest::waitFor(
            [this] { return page->phase() == OnboardingPage::Phase::review && page->aiReady().has_value(); }, slowMs);
    }
    QCheckBox *extra(const QString &tool) const
    {
        for (QCheckBox *box : page->findChildren<QCheckBox *>(QStringLiteral("extra")))
            if (box->property("tool").toString() == tool)
                return box;
        return nullptr;
    }
    BusyButton *build() const { return page->findChild<BusyButton *>(QStringLiteral("build")); }
};

} // namespace

class TestTeam : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pluralOfStaff_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("word");
        const QString one = QStringLiteral("сотрудник"), few = QStringLiteral("сотрудника"), many = QStringLiteral("сотрудников");
        for (auto [n, w] : std::initializer_list<std::pair<int, QString>>{
                 {1, one}, {2, few}, {4, few}, {5, many}, {11, many}, {12, many}, {14, many}, {21, one}, {22, few}, {101, one}, {111, many}, {112, many}})
            QTest::newRow(qPrintable(QString::number(n))) << n << w;
    }
    void pluralOfStaff()
    {
        QFETCH(int, n);
        QTEST(OnboardingPage::plural(n), "word");
    }

    void removingEveryoneDisablesTheButton()
    {
        Review r;
        QVERIFY(r.opened);
        QCOMPARE(r.page->phase(), OnboardingPage::Phase::review);
        QCOMPARE(r.page->people(), (QStringList{"ann", "bo", "cam", "dan"}));
        QCOMPARE(r.build()->label(), QStringLiteral("Собрать офис · 5 сотрудников"));
        for (const QString &id : r.page->people())
            r.page->toggle(id);
        QCOMPARE(r.build()->label(), QStringLiteral("Оставь хотя бы одного"));
        QVERIFY(!r.build()->isEnabled());
        r.page->toggle(QStringLiteral("bo"));
        QCOMPARE(r.build()->label(), QStringLiteral("Собрать офис · 2 сотрудника"));
        QVERIFY(r.build()->isEnabled());
    }

    void kitNotesAndTheirTools()
    {
        Review r;
        QVERIFY(r.opened);
        const QList<QLabel *> texts = r.page->findChildren<QLabel *>(QStringLiteral("kitText"));
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0]->text(), QStringLiteral("Готовый отдел: инструкция и инструменты с GitHub (3) встанут сами в папку «studio»"));
        QCOMPARE(texts[1]->text(), QStringLiteral("Готовый отдел: инструкция ляжет в папку «books»"));
        QCOMPARE(r.extra(QStringLiteral("skills"))->text(), QStringLiteral("Поставить ещё Remotion"));
        QCOMPARE(r.extra(QStringLiteral("tesseract"))->text(), QStringLiteral("Поставить ещё Tesseract"));
        r.extra(QStringLiteral("tesseract"))->click();
        r.extra(QStringLiteral("skills"))->click();
        QCOMPARE(r.page->extras(), (QStringList{"tesseract", "skills"}));
        // The studio's last member leaves: its tools lock and stay ticked.
        r.page->toggle(QStringLiteral("cam"));
        QVERIFY(!r.extra(QStringLiteral("skills"))->isEnabled());
        QVERIFY(r.extra(QStringLiteral("skills"))->isChecked());
        QCOMPARE(r.page->extras(), (QStringList{"tesseract", "skills"}));
    }

    void installSendsTheChoicesThenReconnects()
    {
        Review r;
        QVERIFY(r.opened);
        r.o.answerAsOffice();
        r.extra(QStringLiteral("tesseract"))->click();
        r.extra(QStringLiteral("skills"))->click();
        r.page->toggle(QStringLiteral("bo"));
        r.page->toggle(QStringLiteral("cam"));
        const int metas = r.o.engine.count("/api/meta");
        vektest::settle(r.page->install(), slowMs);
        const Json body = Json::parse(r.o.engine.requests("/api/onboard/install").last().body.toStdString());
        QCOMPARE(QString::fromStdString((body).dump()), QString::fromStdString((Json{{"staff", {"ann", "dan"}}, {"extras", {"tesseract", "skills"}}}).dump()));
        QCOMPARE(r.o.engine.count("/api/meta"), metas + 1);
        QCOMPARE(r.page->phase(), OnboardingPage::Phase::installing);
    }

    void aFailedInstallKeepsTheChoices()
    {
        Review r;
        QVERIFY(r.opened);
        r.o.engine.route("POST", "/api/onboard/install", vektest::Reply::json("{\"error\":\"Диск заполнен\"}", 507));
        r.page->toggle(QStringLiteral("bo"));
        r.extra(QStringLiteral("skills"))->click();
        vektest::settle(r.page->install(), slowMs);
        QCOMPARE(r.page->phase(), OnboardingPage::Phase::review);
        QCOMPARE(*r.page->error(), QStringLiteral("Диск заполнен"));
        QVERIFY(r.page->findChild<QLabel *>(QStringLiteral("teamError"))->isVisibleTo(r.page.get()));
        QCOMPARE(r.page->removed(), QSet<QString>{QStringLiteral("bo")});
        QCOMPARE(r.page->extras(), QStringList{QStringLiteral("skills")});
        QVERIFY(r.extra(QStringLiteral("skills"))->isChecked());
        // "Рассказать по-другому" keeps the description and the choices until a new proposal.
        r.page->retell();
        QCOMPARE(r.page->phase(), OnboardingPage::Phase::intro);
        QCOMPARE(r.page->removed(), QSet<QString>{QStringLiteral("bo")});
    }

    void historyRow_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<bool>("shown");
        QTest::newRow("chats") << QByteArray("{\"chats\":12,\"folders\":3}") << true;
        QTest::newRow("zero chats") << QByteArray("{\"chats\":0,\"folders\":3}") << false;
        QTest::newRow("no chats") << QByteArray("{\"folders\":3}") << false;
    }
    void historyRow()
    {
        QFETCH(QByteArray, history);
        Review r(proposal(), Json::parse(history.toStdString()));
        QVERIFY(r.opened);
        auto *row = r.page->findChild<QLabel *>(QStringLiteral("history"));
        QTEST(row != nullptr, "shown");
        if (row)
            QCOMPARE(row->text(), QStringLiteral("Учёл твои прошлые чаты: 12, папок с проектами: 3"));
    }

    void proposalsOfTheWrongShape_data()
    {
        QTest::addColumn<QByteArray>("offer");
        QTest::addColumn<int>("people");
        QTest::newRow("no director") << QByteArray("{\"company\":\"X\",\"depts\":[{\"name\":\"A\",\"staff\":[{\"id\":\"a\"}]}]}") << 1;
        QTest::newRow("no depts") << QByteArray("{\"company\":\"X\",\"director\":{\"name\":\"D\"}}") << 0;
        QTest::newRow("depts not a list") << QByteArray("{\"company\":\"X\",\"director\":{\"name\":\"D\"},\"depts\":{\"a\":1}}") << 0;
        QTest::newRow("dept without staff") << QByteArray("{\"director\":{\"name\":\"D\"},\"depts\":[{\"name\":\"A\"},5]}") << 0;
    }
    void proposalsOfTheWrongShape()
    {
        QFETCH(QByteArray, offer);
        Review r(Json::parse(offer.toStdString()));
        QVERIFY(r.opened);
        QCOMPARE(r.page->phase(), OnboardingPage::Phase::review);
        QTEST(int(r.page->people().size()), "people");
        QVERIFY(r.page->findChild<QLabel *>(QStringLiteral("incomplete")));
        QVERIFY(r.page->findChild<QWidget *>(QStringLiteral("retell"))->isEnabled());
    }
};

VEK_TEST(TestTeam)
#include "tst_team.moc"
