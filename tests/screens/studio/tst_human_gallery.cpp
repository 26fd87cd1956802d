// Pictures of the human-request screens in both palettes, narrow and wide, saved under
// the build folder's gallery/ to be looked at: the request list with every kind of card
// and the people page.

#include "human_kit.h"
#include "test_registry.h"

#include "vek_office/screens/human/human_list.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

using namespace vek;
using namespace humankit;

namespace {

void fill(Desk &desk)
{
    const qint64 now = Clock::get()->nowMs();
    desk.putPeople({person(QStringLiteral("p1"), QStringLiteral("Ира Лисова"),
                           {{"skills", "монтаж, цвет"}, {"contact", "@ira_cut"}, {"rate", "15 000 ₸ за ролик"},
                            {"invited", true}, {"seenAt", now - 3 * 3600000}}),
                    person(QStringLiteral("p2"), QStringLiteral("Олег"), {{"skills", "озвучка"}, {"contact", "+7 700 000 00 00"}}),
                    person(QStringLiteral("p3"), QStringLiteral("Марат"), {{"invited", true}})});
    desk.put({request(QStringLiteral("r1"), QStringLiteral("draft"),
                      {{"asked", true}, {"from", {{"agentId", "ann"}}}, {"title", "Смонтировать ролик о новом меню"},
                       {"project", "Меню"}, {"updatedAt", now - 10 * 60000}}),
              request(QStringLiteral("r2"), QStringLiteral("delivered"),
                      {{"title", "Цветокоррекция рекламы"}, {"personId", "p1"}, {"personName", "Ира Лисова"},
                       {"updatedAt", now - 2 * 3600000}, {"unread", 2},
                       {"chat", Json::array({{{"from", "guest"}, {"text", "Залила файл в папку, посмотрите, пожалуйста"}}})}}),
              request(QStringLiteral("r3"), QStringLiteral("sent"),
                      {{"title", "Озвучка"}, {"personId", "p2"}, {"personName", "Олег"}, {"updatedAt", now - 26 * 3600000}}),
              request(QStringLiteral("r4"), QStringLiteral("accepted"),
                      {{"title", "Обложка для видео"}, {"personName", "Ира Лисова"}, {"price", "8 000 ₸"}, {"round", 1},
                       {"updatedAt", now - 3 * 86400000LL}}),
              request(QStringLiteral("r5"), QStringLiteral("paid"),
                      {{"title", "Субтитры"}, {"personName", "Олег"}, {"price", "3 000 ₸"}, {"round", 2},
                       {"updatedAt", now - 5 * 86400000LL}}),
              request(QStringLiteral("r6"), QStringLiteral("cancelled"), {{"title", "Старая заявка"}})});
}

// One screen per palette side by side at a width.
QImage shoot(const std::function<QWidget *()> &make, int width, int height)
{
    QWidget row;
    auto *box = new QHBoxLayout(&row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (const bool dark : {false, true}) {
        auto *frame = new QWidget;
        frame->setAutoFillBackground(true);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(make());
        VekTheme::scope(frame, dark);
        frame->setFixedSize(width, height);
        box->addWidget(frame);
    }
    row.resize(width * 2, height);
    row.show();
    QTest::qWait(30);
    return row.grab().toImage();
}

QString save(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    shot.save(path);
    qInfo("gallery: %s", qPrintable(path));
    return path;
}

} // namespace

class TestHumanGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listAndPeople()
    {
        Desk desk;
        fill(desk);
        for (const auto &[width, tag] : {std::pair{390, "narrow"}, std::pair{820, "wide"}}) {
            QVERIFY(QFileInfo::exists(save(shoot([&] { return new HumanListPage(desk.store()); }, width, 1500),
                                           QStringLiteral("human-list-%1.png").arg(QLatin1String(tag)))));
            QVERIFY(QFileInfo::exists(save(shoot([&] { return new PeoplePage(desk.store()); }, width, 700),
                                           QStringLiteral("human-people-%1.png").arg(QLatin1String(tag)))));
        }
        Desk empty;
        QVERIFY(QFileInfo::exists(save(shoot([&] { return new HumanListPage(empty.store()); }, 390, 600),
                                       QStringLiteral("human-list-empty.png"))));
    }
};

VEK_TEST(TestHumanGallery)
#include "tst_human_gallery.moc"
