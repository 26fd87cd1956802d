// Pictures of the human-request screens in both palettes, narrow and wide, saved under
// the build folder's gallery/ to be looked at: the request list with every kind of card
// and the people page.

#include "gallery_kit.h"
#include "human_kit.h"
#include "test_registry.h"

#include "vek_office/screens/human/human_list.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

using namespace vek;
using namespace humankit;
using gallerykit::save;
using gallerykit::shoot;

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

    // The request page in each of its sections.
    void requestPage()
    {
        Desk desk;
        fill(desk);
        const qint64 now = Clock::get()->nowMs();
        const Json files = Json::array({{{"path", "/o/clips/menu.mp4"}, {"name", "menu.mp4"}, {"size", 48234496}},
                                        {{"path", "/o/clips/raw"}, {"name", "raw"}, {"dir", true}, {"size", 912000000}},
                                        {{"path", "/o/clips/logo.png"}, {"name", "logo.png"}, {"size", 20480}, {"on", false}}});
        const Json chat = Json::array({{{"from", "you"}, {"text", "Привет! Успеешь к пятнице?"}, {"at", now - 7200000}},
                                       {{"from", "guest"}, {"text", "Да, уже начала. Пришлю черновик вечером."}, {"at", now - 3600000}},
                                       {{"from", "guest"}, {"text", "Отметила: готово"}, {"kind", "done"}, {"at", now - 600000}}});
        desk.store().human.append(HumanRequest::fromJson(request(
            QStringLiteral("f1"), QStringLiteral("draft"),
            {{"asked", true}, {"from", {{"agentId", "ann"}}}, {"title", "Смонтировать ролик о новом меню"},
             {"what", "Собрать ролик на 40 секунд из съёмки кухни"}, {"tried", "Аня пробовала сама, не вышло со звуком"},
             {"doneWhen", "Вертикальный ролик 1080×1920, музыка без слов"}, {"personId", "p1"}, {"price", "15 000 ₸"},
             {"project", "Меню"}, {"files", files}})));
        desk.store().human.append(HumanRequest::fromJson(request(
            QStringLiteral("f2"), QStringLiteral("ready"),
            {{"title", "Обложка"}, {"what", "Нарисовать обложку"}, {"personId", "p2"}, {"files", Json::array({files[0]})},
             {"message", "Олег, привет! Нужна обложка для ролика. Пакет: ссылка ниже."}, {"folder", "/o/pkg/f2"},
             {"packed", {{"files", 1}, {"size", 48234496}, {"skipped", Json::array({"raw/.env"})}}}})));
        desk.store().human.append(HumanRequest::fromJson(request(
            QStringLiteral("w1"), QStringLiteral("rework"),
            {{"title", "Цветокоррекция"}, {"personId", "p2"}, {"personName", "Олег"}, {"what", "Поправить цвет в сценах кухни"},
             {"reworkNote", "Кожа слишком оранжевая"}, {"message", "Олег, вернули на доработку: кожа слишком оранжевая."},
             {"folder", "/o/pkg/w1"}, {"inbox", "/Users/o/office/human/w1/сдано"}, {"project", "Меню"},
             {"takenAt", now - 3 * 3600000}, {"chat", chat}})));
        desk.store().human.append(HumanRequest::fromJson(request(
            QStringLiteral("d1"), QStringLiteral("delivered"),
            {{"title", "Ролик о меню"}, {"personId", "p1"}, {"personName", "Ира Лисова"}, {"what", "Собрать ролик на 40 секунд"},
             {"doneWhen", "Вертикальный, 1080×1920"}, {"round", 2}, {"from", {{"agentId", "ann"}}},
             {"result", Json::array({{{"name", "menu_v2.mp4"}, {"size", 52428800},
                                      {"facts", {{"w", 1080}, {"h", 1920}, {"fps", 30}, {"sec", 41.5}, {"audio", "aac"}}}},
                                     {{"name", "cover.png"}, {"size", 204800}}})},
             {"check", {{"text", "**Почти готово.**\n- звук тише нужного\n- титры на 2 секунды раньше"}, {"ok", false}}},
             {"chat", chat}})));
        desk.store().human.append(HumanRequest::fromJson(request(
            QStringLiteral("a1"), QStringLiteral("accepted"),
            {{"title", "Субтитры"}, {"personId", "p1"}, {"personName", "Ира Лисова"}, {"price", "8 000 ₸"}, {"round", 1},
             {"what", "Сделать субтитры"}, {"result", Json::array({{{"name", "subs.srt"}, {"size", 4096}}})}, {"chat", chat}})));
        desk.office.changed();
        for (const auto &[id, tag, height] : {std::tuple{"f1", "form", 1500}, std::tuple{"f2", "ready", 1100},
                                              std::tuple{"w1", "waiting", 1400}, std::tuple{"d1", "review", 1500},
                                              std::tuple{"a1", "closed", 1200}}) {
            for (const auto &[width, size] : {std::pair{390, "narrow"}, std::pair{820, "wide"}}) {
                const QString path = save(shoot([&] { return new HumanRequestPage(desk.store(), QString::fromLatin1(id)); },
                                                width, height),
                                          QStringLiteral("human-page-%1-%2.png").arg(QLatin1String(tag), QLatin1String(size)));
                QVERIFY(QFileInfo::exists(path));
            }
        }
    }
};

VEK_TEST(TestHumanGallery)
#include "tst_human_gallery.moc"
