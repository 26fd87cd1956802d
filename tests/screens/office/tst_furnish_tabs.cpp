// The sheet's "Вещи" and "Экран" tabs on a fake engine: adding an item writes the list and
// hands the new item to arranging (or shows the limit, a full room, a refusal), the placed
// list and its tiles; the screen cards in order and selection, the picture upload through
// the picker, the crop page and /api/icon, its bad answers and the sample office.

#include "../chat/chat_kit.h"
#include "../setup/gallery_kit.h"
#include "furnish_kit.h"
#include "test_registry.h"

#include "vek_office/core/store/media_seams.h"
#include "vek_office/office/furn_preview.h"
#include "vek_office/office/furniture.h"
#include "vek_office/screens/media/crop_page.h"
#include "vek_office/screens/office/furnish_card.h"
#include "vek_office/screens/office/furnish_items.h"
#include "vek_office/screens/office/furnish_screen.h"
#include "vek_office/widgets/platform/pickers.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

using namespace vek;
using namespace furnishkit;

namespace {

const QByteArray ok = R"({"ok":true})";

// The furnishing rig with the tabs registered, test pickers, a picture decoder and the
// app's page stack (for the crop page); the engine takes every write.
struct Tabs : Rig {
    chatkit::FakePickers pickers;
    QStringList focused;

    Tabs()
    {
        registerFurnishTabs();
        Navigator::setApp(nav);
        installPictureDecoder([](const QByteArray &bytes, int width) -> Picture {
            QImage image = QImage::fromData(bytes);
            if (image.isNull())
                return {};
            if (width > 0 && image.width() > width)
                image = image.scaledToWidth(width);
            return QVariant::fromValue(image);
        });
        Pickers::install(&pickers);
        engine().route("POST", "/api/furnish", vektest::Reply::json(ok));
    }
    ~Tabs()
    {
        Pickers::install(nullptr);
        installPictureDecoder({});
        Navigator::setApp(nullptr);
    }
    vektest::FakeHttpServer &engine() { return office.engine; }
    QList<QByteArray> furnishBodies() const
    {
        QList<QByteArray> out;
        for (const vektest::Recorded &r : office.engine.requests("/api/furnish"))
            out.append(r.body);
        return out;
    }
    FurnishSheet *dept(const QString &id, bool withFocus = false)
    {
        FurnishSheet::Focus focus;
        if (withFocus)
            focus = [this](std::optional<QString> d) { focused.append(d.value_or(QStringLiteral("-"))); };
        return open(FurnishScope::dept(id), focus);
    }
    FurnishSheet *seat(const QString &id)
    {
        FurnishSheet *sheet = open(FurnishScope::staff(id));
        sheet->setTab(QStringLiteral("Экран"));
        if (!settle())
            QTest::qFail("the office did not settle after the tab changed", __FILE__, __LINE__);
        return sheet;
    }
    bool waitFor(const std::function<bool()> &done, int ms = vektest::patienceMs) { return vektest::pumpUntil(done, ms); }
    // The crop page once its picture is decoded.
    CropPage *cropPage()
    {
        const auto page = [&] { return qobject_cast<CropPage *>(nav->top()); };
        waitFor([&] { return page() && !page()->area()->image().isNull(); });
        return page();
    }
};

FurnishItemsTab *itemsTab(FurnishSheet *sheet)
{
    return qobject_cast<FurnishItemsTab *>(sheet->currentTab());
}

FurnishScreenTab *screenTab(FurnishSheet *sheet)
{
    return qobject_cast<FurnishScreenTab *>(sheet->currentTab());
}

void putItems(VekStore &store, const QString &dept, const Json &items)
{
    Json meta = store.meta();
    meta["depts"][toStd(dept)]["style"] = Json{{"items", items}};
    store._applyMeta(meta);
    store.notify();
    store.flushChanges();
}

void putStaff(VekStore &store, const QString &id, const Json &fields)
{
    Json meta = store.meta();
    for (Json &entry : meta["staff"])
        if (entry["id"] == toStd(id))
            for (auto it = fields.begin(); it != fields.end(); ++it)
                entry[it.key()] = it.value();
    store._applyMeta(meta);
    store.notify();
    store.flushChanges();
}

QStringList cardIds(FurnishRow *row)
{
    QStringList out;
    for (int i = 0; i < row->count(); ++i)
        out.append(row->card(i)->spec().id);
    return out;
}

QStringList selectedIds(FurnishRow *row)
{
    QStringList out;
    for (int i = 0; i < row->count(); ++i)
        if (row->card(i)->isSelected())
            out.append(row->card(i)->spec().id);
    return out;
}

// Taps a card as the owner would.
void tap(FurnishRow *row, const QString &id)
{
    FurnishCard *card = row ? row->cardOf(id) : nullptr;
    QVERIFY2(card, qPrintable(id));
    card->click();
}

} // namespace

class TestFurnishTabs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- "Вещи"

    void addWritesAndHandsOver()
    {
        Tabs t;
        putItems(t.store(), QStringLiteral("bar"), Json::array({"note", {{"k", "lamp"}, {"x", 8}, {"z", 8}}}));
        FurnishSheet *sheet = t.dept(QStringLiteral("bar"), true);
        QCOMPARE(sheet->tab(), QStringLiteral("Вещи"));
        FurnishItemsTab *tab = itemsTab(sheet);
        QVERIFY(tab);
        const Dept &bar = *t.store().depts.find(QStringLiteral("bar"));
        const std::optional<QPointF> spot = furnish::freeSpot(t.store(), bar, furnish::itemEntries(bar.style), 0.5, 0.5);
        QVERIFY(spot);

        tap(tab->row(), QStringLiteral("plant"));
        QVERIFY(t.engine().waitForRequests("/api/furnish", 1));
        const Json expected = {{"dept", "bar"},
                               {"style",
                                {{"items", Json::array({"note",
                                                        {{"k", "lamp"}, {"x", 8}, {"z", 8}},
                                                        {{"k", "plant"}, {"x", spot->x()}, {"z", spot->y()}}})}}}};
        QCOMPARE(t.furnishBodies().value(0), QByteArray::fromStdString(expected.dump()));
        // Handed over: the new item is the second of the office's numbering (the text
        // entry is no item), the department is focused and the sheet closes.
        QVERIFY(t.waitFor([&] { return !sheet || !sheet->isOpen(); }));
        QCOMPARE(t.store().arrangeDept, std::optional(QStringLiteral("bar")));
        QCOMPARE(t.store().arrangeItem, std::optional(1));
        QCOMPARE(t.focused, QStringList{QStringLiteral("bar")});
    }

    void addStopsOrStaysOpen_data()
    {
        QTest::addColumn<int>("standing");    // plants already in the department
        QTest::addColumn<int>("status");      // the engine's answer; 0: nothing may be sent
        QTest::addColumn<bool>("earlier");    // an earlier error still in the error line
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("itemsAfter");
        QTest::newRow("the 40 limit") << 40 << 0 << false << "В отделе уже 40 вещей — убери что-нибудь" << 40;
        QTest::newRow("refused") << 0 << 400 << false << "Нельзя сейчас" << 0;
        QTest::newRow("an earlier error keeps the sheet open") << 0 << 200 << true << "Раньше" << 1;
    }
    void addStopsOrStaysOpen()
    {
        QFETCH(int, standing);
        QFETCH(int, status);
        QFETCH(bool, earlier);
        QFETCH(QString, error);
        QFETCH(int, itemsAfter);
        Tabs t;
        if (status == 400)
            t.engine().route("POST", "/api/furnish", vektest::Reply::json(R"({"error":"Нельзя сейчас"})", 400));
        Json items = Json::array();
        for (int i = 0; i < standing; ++i)
            items.push_back({{"k", "plant"}, {"x", 1}, {"z", 1}});
        putItems(t.store(), QStringLiteral("bar"), items);
        FurnishSheet *sheet = t.dept(QStringLiteral("bar"));
        if (earlier)
            sheet->err(QStringLiteral("Раньше"));
        tap(itemsTab(sheet)->row(), QStringLiteral("lamp"));
        if (status) {
            QVERIFY(t.engine().waitForRequests("/api/furnish", 1));
            QVERIFY(t.settle());
        }
        QCOMPARE(t.engine().count("/api/furnish"), status ? 1 : 0);
        QVERIFY(sheet->isOpen());
        QCOMPARE(errorLine(sheet), error);
        QVERIFY(!t.store().arrangeDept);
        QCOMPARE(t.store().deptItems(QStringLiteral("bar")).size(), itemsAfter);
    }

    void aFullRoomSendsNothing()
    {
        Tabs t;
        // A reception desk 3.6 wide finds no place in a zone 3 wide.
        Json meta = t.store().meta();
        meta["depts"]["bar"]["zone"] = Json::array({10, 0, 3, 10});
        t.store()._applyMeta(meta);
        FurnishSheet *sheet = t.dept(QStringLiteral("bar"));
        tap(itemsTab(sheet)->row(), QStringLiteral("reception"));
        QVERIFY(t.settle());
        QCOMPARE(errorLine(sheet), QStringLiteral("В комнате нет свободного места для этой вещи"));
        QCOMPARE(t.engine().count("/api/furnish"), 0);
    }

    void placedList()
    {
        Tabs t;
        FurnishSheet *sheet = t.dept(QStringLiteral("bar"));
        FurnishItemsTab *tab = itemsTab(sheet);
        // Empty: the badge reads 0, the bordered box shows.
        QCOMPARE(tab->placedCount(), 0);
        QVERIFY(tab->emptyBox()->isVisibleTo(tab));
        QVERIFY(tab->findChild<QWidget *>(QStringLiteral("placedHeader")));

        // Maps of the wrong types: non-map entries are no items, a number "k" reads as text.
        putItems(t.store(), QStringLiteral("bar"),
                 Json::array({{{"k", "plant"}, {"x", 1}, {"z", 1}}, "junk", {{"k", "rug_stripe"}},
                              {{"k", 5}, {"x", "left"}}, {{"k", "plant"}}}));
        QVERIFY(t.settle());
        QCOMPARE(tab->placedCount(), 4);
        QVERIFY(!tab->emptyBox()->isVisibleTo(tab));
        QStringList names;
        for (int i = 0; i < tab->placedCount(); ++i)
            names.append(tab->tile(i)->accessibleName());
        QCOMPARE(names, (QStringList{"Переставить: Растение", "Переставить: Полосатый", "Переставить: 5",
                                     "Переставить: Растение"}));
        // Counts on the add cards: by id, for rugs by "rug_" + id; rugs first, then decor.
        QCOMPARE(tab->row()->cardOf(QStringLiteral("plant"))->spec().count, 2);
        QCOMPARE(tab->row()->cardOf(QStringLiteral("rug_stripe"))->spec().count, 1);
        QCOMPARE(tab->row()->cardOf(QStringLiteral("lamp"))->spec().count, 0);
        QVERIFY(tab->row()->cardOf(QStringLiteral("lamp"))->spec().addMode);
        QCOMPARE(cardIds(tab->row()).mid(0, 6),
                 (QStringList{"rug_round", "rug_stripe", "rug_shag", "rug_persian", "rug_boss", "plant"}));
        QCOMPARE(tab->row()->count(), 5 + 21);

        // Tiles stay the same widgets across notifications; a tap hands that item over.
        PlacedTile *third = tab->tile(2);
        t.store().notify();
        QVERIFY(t.settle());
        QCOMPARE(tab->tile(2), third);
        third->click();
        QCOMPARE(t.store().arrangeItem, std::optional(2));
        QVERIFY(t.waitFor([&] { return !sheet || !sheet->isOpen(); }));
    }

    void lockedCards()
    {
        Tabs t;
        Json meta = t.store().meta();
        meta["levels"] = Json{{"bar", {{"level", 1}, {"done", 3}, {"next", 25}}}};
        t.store()._applyMeta(meta);
        FurnishSheet *sheet = t.dept(QStringLiteral("bar"));
        FurnishRow *row = itemsTab(sheet)->row();
        QVERIFY(row->cardOf(QStringLiteral("monstera"))->isLocked());
        QVERIFY(!row->cardOf(QStringLiteral("plant"))->isLocked());
        tap(row, QStringLiteral("monstera"));
        QVERIFY(t.settle());
        QCOMPARE(errorLine(sheet), QStringLiteral("Откроется на 2-м уровне: отдел растёт за выполненные задачи"));
        QCOMPARE(t.engine().count("/api/furnish"), 0);
    }

    // Every desk, chair and decoration card has a picture: the painted one where it ships,
    // else the office's own vector drawing of the thing.
    void everyCardHasAPicture_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("tab");
        QTest::newRow("department desks") << "dept" << "Столы";
        QTest::newRow("department chairs") << "dept" << "Стулья";
        QTest::newRow("department items") << "dept" << "Вещи";
        QTest::newRow("seat desk") << "staff" << "Стол";
        QTest::newRow("seat chair") << "staff" << "Стул";
        QTest::newRow("beside the desk") << "staff" << "Слева";
    }
    void everyCardHasAPicture()
    {
        QFETCH(QString, scope);
        QFETCH(QString, tab);
        vektest::settle(Furn::load());
        Tabs t;
        FurnishSheet *sheet = scope == u"dept" ? t.dept(QStringLiteral("bar")) : t.open(FurnishScope::staff(QStringLiteral("ann")));
        sheet->setTab(tab);
        QVERIFY(t.settle());
        FurnishRow *cards = tab == u"Вещи" ? itemsTab(sheet)->row() : row(sheet);
        QVERIFY(cards && cards->count() > 1);
        for (int i = 0; i < cards->count(); ++i) {
            const FurnishCardSpec &spec = cards->card(i)->spec();
            QVERIFY2(!spec.picture.isNull(), qPrintable(spec.id));
            const QImage image = spec.picture.toImage();
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn > image.width() * image.height() / 30, qPrintable(spec.id));
        }
    }

    // A change of palette while the sheet is open draws every card's picture anew, as a
    // sheet opened in the new palette draws it.
    void picturesFollowALivePaletteSwitch_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("tab");
        QTest::newRow("department items") << "dept" << "Вещи";
        QTest::newRow("seat desk") << "staff" << "Стол";
        QTest::newRow("beside the desk") << "staff" << "Слева";
    }
    void picturesFollowALivePaletteSwitch()
    {
        QFETCH(QString, scope);
        QFETCH(QString, tab);
        vektest::settle(Furn::load());
        VekTheme *theme = VekTheme::get();
        theme->apply(false);
        const auto lightAgain = qScopeGuard([theme] { theme->apply(false); });
        Tabs t;
        const auto opened = [&] {
            FurnishSheet *sheet = scope == u"dept" ? t.dept(QStringLiteral("bar")) : t.open(FurnishScope::staff(QStringLiteral("ann")));
            sheet->setTab(tab);
            return sheet;
        };
        const auto cards = [&tab](FurnishSheet *sheet) { return tab == u"Вещи" ? itemsTab(sheet)->row() : row(sheet); };
        FurnishSheet *live = opened();
        QVERIFY(t.settle());
        theme->animateTo(true);
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window), VekColors::night().bg);
        FurnishSheet *fresh = opened();
        QVERIFY(t.settle());
        FurnishRow *shown = cards(live);
        FurnishRow *expected = cards(fresh);
        QVERIFY(shown && expected && expected->count() > 1);
        QCOMPARE(shown->count(), expected->count());
        for (int i = 0; i < expected->count(); ++i)
            QVERIFY2(shown->card(i)->spec().picture.toImage() == expected->card(i)->spec().picture.toImage(),
                     qPrintable(expected->card(i)->spec().id));
    }

    // The vector drawing serves every desk, chair and decoration of the catalogue, in both
    // palettes, fitted inside the card's picture area.
    void vectorPictures()
    {
        QList<Furn::FurnItem> items = Furn::desks() + Furn::chairs() + Furn::decor();
        for (const bool dark : {false, true})
            for (const Furn::FurnItem &item : std::as_const(items)) {
                const QImage image = furnVectorPicture(item, FurnishCard::pictureSize, 2, VekColors::of(dark));
                QCOMPARE(image.size(), FurnishCard::pictureSize * 2);
                QRect drawn;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) > 0)
                            drawn |= QRect(x, y, 1, 1);
                QVERIFY2(drawn.width() > image.width() / 3 || drawn.height() > image.height() / 3, qPrintable(item.id));
                QVERIFY2(drawn.left() > 0 && drawn.top() > 0 && drawn.right() < image.width() - 1
                             && drawn.bottom() < image.height() - 1,
                         qPrintable(item.id));
            }
        QVERIFY(furnVectorPicture(Furn::rugs().first(), FurnishCard::pictureSize, 1, VekColors::light()).isNull());
    }

    // ---- "Экран"

    void screenCards()
    {
        Tabs t;
        putStaff(t.store(), QStringLiteral("ann"), {{"icon", "cup"}});
        const QStringList offered{QStringLiteral("cup"), QStringLiteral("star"), QStringLiteral("moon")};
        t.store().iconFiles = offered;
        FurnishSheet *sheet = t.seat(QStringLiteral("ann"));
        FurnishRow *row = screenTab(sheet)->row();
        // The own icon only as "Своя".
        QCOMPARE(cardIds(row), (QStringList{":upload", "", "letter", "star", "moon"}));
        QCOMPARE(row->card(0)->spec().label, QStringLiteral("Загрузить"));
        QCOMPARE(row->card(1)->spec().label, QStringLiteral("Своя"));
        QCOMPARE(row->card(2)->spec().label, QStringLiteral("Буква"));
        QCOMPARE(selectedIds(row), QStringList{QString()});

        const auto selectedWith = [&](const Json &screen) {
            putStaff(t.store(), QStringLiteral("ann"), {{"furniture", {{"screen", screen}}}});
            t.store().iconFiles = offered;
            t.store().notify();
            if (!t.settle())
                QTest::qFail("the office did not settle", __FILE__, __LINE__);
            return selectedIds(row);
        };
        QCOMPARE(selectedWith("moon"), QStringList{QStringLiteral("moon")});
        QCOMPARE(selectedWith("letter"), QStringList{QStringLiteral("letter")});
        // Unknown ids select nothing.
        QCOMPARE(selectedWith("gone"), QStringList());
        // A screen that is no text reads as none: the own icon, as the office draws it.
        QCOMPARE(selectedWith(7), QStringList{QString()});
    }

    void screenArt()
    {
        Tabs t;
        const auto centre = [](const QPixmap &art) { return art.toImage().pixelColor(art.width() / 2, art.height() / 4); };
        // Letter tiles: slate with the letter, "?" without one, "kavo" on near-black.
        const QPixmap letter = furnish::screenArt(t.store(), std::nullopt, QStringLiteral("А"));
        const QPixmap unknown = furnish::screenArt(t.store(), std::nullopt, std::nullopt);
        const QPixmap kavo = furnish::screenArt(t.store(), QStringLiteral("kavo"), QStringLiteral("А"));
        QCOMPARE(letter.width(), qRound(64 * letter.devicePixelRatio()));
        QCOMPARE(centre(letter), QColor::fromRgba(0xFF55606Eu));
        QCOMPARE(centre(kavo), QColor::fromRgba(0xFF1D1B18u));
        QVERIFY(letter.cacheKey() != unknown.cacheKey());
        // Made once and shared.
        QCOMPARE(furnish::screenArt(t.store(), std::nullopt, QStringLiteral("А")).cacheKey(), letter.cacheKey());
        // A picture the store cannot load keeps its letter tile.
        t.engine().route("GET", "/icons/broken.png", vektest::Reply::text("not a picture"));
        QCoro::waitFor(t.store().loadIcon(QStringLiteral("broken")));
        QCOMPARE(centre(furnish::screenArt(t.store(), QStringLiteral("broken"), std::nullopt)),
                 QColor::fromRgba(0xFF55606Eu));
        // A loaded one covers the tile.
        t.engine().route("GET", "/icons/red.png", vektest::Reply::json(chatkit::picture(Qt::red), 200));
        QCoro::waitFor(t.store().loadIcon(QStringLiteral("red")));
        QCOMPARE(centre(furnish::screenArt(t.store(), QStringLiteral("red"), std::nullopt)), QColor(Qt::red));
    }

    void chooseWritesTheFurniture_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("Буква") << "letter"
                               << QByteArray(R"({"staff":"ann","furniture":{"rug":"round","seat":{"x":2,"z":3},"odd":1,"screen":"letter"}})");
        QTest::newRow("Своя removes the key")
            << "" << QByteArray(R"({"staff":"ann","furniture":{"rug":"round","seat":{"x":2,"z":3},"odd":1}})");
    }
    void chooseWritesTheFurniture()
    {
        QFETCH(QString, card);
        QFETCH(QByteArray, body);
        Tabs t;
        putStaff(t.store(), QStringLiteral("ann"),
                 {{"furniture", {{"rug", "round"}, {"seat", {{"x", 2}, {"z", 3}}}, {"odd", 1}, {"screen", "star"}}}});
        FurnishSheet *sheet = t.seat(QStringLiteral("ann"));
        tap(screenTab(sheet)->row(), card);
        QVERIFY(t.engine().waitForRequests("/api/furnish", 1));
        QCOMPARE(t.furnishBodies().value(0), body);
    }

    void uploadChain()
    {
        Tabs t;
        vektest::Reply icon = vektest::Reply::json(R"({"icon":"own-1"})");
        icon.gate = std::make_shared<vektest::ReplyGate>();
        t.engine().route("POST", "/api/icon", icon);
        t.engine().route("GET", "/icons/own-1.png", vektest::Reply::json(chatkit::picture(Qt::green), 200));
        t.pickers.nextPictures = {chatkit::picture(Qt::yellow, "PNG", {300, 200})};
        t.store().iconFiles = {QStringLiteral("star")};
        FurnishSheet *sheet = t.seat(QStringLiteral("ann"));
        FurnishRow *row = screenTab(sheet)->row();

        tap(row, furnish::uploadCardId);
        QCOMPARE(t.pickers.asked.size(), 1);
        QCOMPARE(t.pickers.asked[0].limit, 1);
        QCOMPARE(t.pickers.asked[0].maxWidth, 2000);
        QCOMPARE(t.pickers.asked[0].quality, 95);
        CropPage *crop = t.cropPage();
        QVERIFY(crop);
        QVERIFY(!sheet->uploading());
        crop->doneButton()->click();

        // "Загружаю…" while it runs, and a second tap does nothing.
        QVERIFY(t.waitFor([&] { return sheet->uploading(); }));
        QVERIFY(t.settle());
        QCOMPARE(row->cardOf(furnish::uploadCardId)->spec().label, QStringLiteral("Загружаю…"));
        tap(row, furnish::uploadCardId);
        QCOMPARE(t.pickers.asked.size(), 1);
        icon.gate->open();

        QVERIFY(t.engine().waitForRequests("/api/furnish", 1));
        QVERIFY(t.waitFor([&] { return !sheet->uploading(); }));
        const vektest::Recorded sent = t.engine().requests("/api/icon").value(0);
        QCOMPARE(sent.header("content-type"), QByteArray("image/png"));
        QCOMPARE(QImage::fromData(sent.body, "PNG").size(), QSize(256, 256));
        QCOMPARE(t.furnishBodies().value(0), QByteArray(R"({"staff":"ann","furniture":{"screen":"own-1"}})"));
        QVERIFY(t.store().icons.contains(QStringLiteral("own-1")));
        QVERIFY(t.settle());
        QCOMPARE(row->cardOf(furnish::uploadCardId)->spec().label, QStringLiteral("Загрузить"));
        QCOMPARE(errorLine(sheet), QString());
    }

    // An uploaded name is listed once, and the store tells its listeners at once.
    void uploadedNameListedOnce_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("a new name") << QStringList{"star"} << QStringList{"star", "new-2"};
        QTest::newRow("a name already listed") << QStringList{"new-2", "star"} << QStringList{"new-2", "star"};
    }
    void uploadedNameListedOnce()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        Tabs t;
        // The furniture write never answers: the list is what the upload made of it.
        vektest::Reply late = vektest::Reply::json(ok);
        late.gate = std::make_shared<vektest::ReplyGate>();
        t.engine().route("POST", "/api/furnish", late);
        t.engine().route("POST", "/api/icon", vektest::Reply::json(R"({"icon":"new-2"})"));
        t.pickers.nextPictures = {chatkit::picture()};
        t.store().iconFiles = before;
        FurnishSheet *sheet = t.seat(QStringLiteral("ann"));
        tap(screenTab(sheet)->row(), furnish::uploadCardId);
        // What the listeners are told, each time.
        QList<QStringList> told;
        QObject::connect(&t.store(), &VekStore::changed, &t.window, [&] { told.append(t.store().iconFiles); });
        t.cropPage()->doneButton()->click();
        QVERIFY(t.engine().waitForRequests("/api/furnish", 1));
        // A new name is told at once; a listed one changes nothing to tell.
        if (after != before)
            QVERIFY2(told.contains(after), qPrintable(QStringLiteral("told %1 times").arg(told.size())));
        for (const QStringList &list : std::as_const(told))
            QVERIFY(list.count(QStringLiteral("new-2")) <= 1);
    }

    void uploadFails_data()
    {
        QTest::addColumn<QByteArray>("picked");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        const QByteArray png = chatkit::picture();
        QTest::newRow("no icon in the answer") << png << 200 << QByteArray(R"({"ok":true})")
                                               << "Не получилось загрузить картинку: Офис не назвал загруженную картинку";
        QTest::newRow("an icon that is no text") << png << 200 << QByteArray(R"({"icon":5})")
                                                 << "Не получилось загрузить картинку: Офис не назвал загруженную картинку";
        QTest::newRow("refused") << png << 400 << QByteArray(R"({"error":"Слишком большая"})")
                                 << "Не получилось загрузить картинку: Слишком большая";
        QTest::newRow("a picture that does not decode") << QByteArray("GIF89a not really") << 200
                                                        << QByteArray(R"({"icon":"x"})")
                                                        << "Не получилось загрузить картинку: Картинка не открылась";
    }
    void uploadFails()
    {
        QFETCH(QByteArray, picked);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        Tabs t;
        t.engine().route("POST", "/api/icon", vektest::Reply::json(answer, status));
        t.pickers.nextPictures = {picked};
        t.store().iconFiles = {QStringLiteral("star")};
        FurnishSheet *sheet = t.seat(QStringLiteral("ann"));
        tap(screenTab(sheet)->row(), furnish::uploadCardId);
        if (!QImage::fromData(picked).isNull())
            t.cropPage()->doneButton()->click();
        QVERIFY(t.waitFor([&] { return !errorLine(sheet).isEmpty(); }));
        QCOMPARE(errorLine(sheet), error);
        QVERIFY(!sheet->uploading());
        QCOMPARE(t.store().iconFiles, QStringList{QStringLiteral("star")});
        QCOMPARE(t.engine().count("/api/furnish"), 0);
        QCOMPARE(t.nav->depth(), 0);
    }

    void nothingChosenChangesNothing()
    {
        Tabs t;
        FurnishSheet *sheet = t.seat(QStringLiteral("ann"));
        FurnishRow *row = screenTab(sheet)->row();
        // A cancelled pick.
        tap(row, furnish::uploadCardId);
        QVERIFY(t.settle());
        QCOMPARE(t.nav->depth(), 0);
        // A crop page left without a result.
        t.pickers.nextPictures = {chatkit::picture()};
        tap(row, furnish::uploadCardId);
        t.cropPage()->cancelButton()->click();
        QVERIFY(t.settle());
        QVERIFY(!sheet->uploading());
        QCOMPARE(t.engine().count("/api/icon"), 0);
        QCOMPARE(errorLine(sheet), QString());
    }

    void sampleOfficeRefusesTheUpload()
    {
        Tabs t;
        QCoro::waitFor(t.store().enterDemo());
        QVERIFY(!t.store().staff.isEmpty());
        const QStringList before = t.store().iconFiles;
        t.pickers.nextPictures = {chatkit::picture()};
        FurnishSheet *sheet = t.seat(t.store().staff.first().id);
        FurnishRow *row = screenTab(sheet)->row();
        const int cards = row->count();
        tap(row, furnish::uploadCardId);
        t.cropPage()->doneButton()->click();
        QVERIFY(t.waitFor([&] { return !errorLine(sheet).isEmpty(); }));
        QCOMPARE(errorLine(sheet), QStringLiteral("Не получилось загрузить картинку: В примере офиса это недоступно. "
                                                  "Подключи свой офис."));
        QVERIFY(t.settle());
        QCOMPARE(row->count(), cards);
        QCOMPARE(t.store().iconFiles, before);
    }

    // Closing the sheet during the upload: the upload still ends in the store.
    void closedDuringTheUpload()
    {
        Tabs t;
        vektest::Reply icon = vektest::Reply::json(R"({"icon":"late"})");
        icon.gate = std::make_shared<vektest::ReplyGate>();
        t.engine().route("POST", "/api/icon", icon);
        t.pickers.nextPictures = {chatkit::picture()};
        QPointer<FurnishSheet> sheet = t.seat(QStringLiteral("ann"));
        tap(screenTab(sheet)->row(), furnish::uploadCardId);
        t.cropPage()->doneButton()->click();
        QVERIFY(t.waitFor([&] { return sheet->uploading(); }));
        sheet->close();
        icon.gate->open();
        QVERIFY(t.engine().waitForRequests("/api/furnish", 1));
        QCOMPARE(t.furnishBodies().value(0), QByteArray(R"({"staff":"ann","furniture":{"screen":"late"}})"));
    }

    // Pictures of both tabs, wide and narrow, light and dark side by side.
    void gallery()
    {
        QCoro::waitFor(Furn::load());
        Tabs t;
        putItems(t.store(), QStringLiteral("bar"),
                 Json::array({{{"k", "rug_persian"}, {"x", 3}, {"z", 3}}, {{"k", "plant"}, {"x", 1}, {"z", 1}},
                              {{"k", "sofa"}, {"x", 5}, {"z", 2}}, {{"k", "coffee"}, {"x", 8}, {"z", 1}},
                              {{"k", "mystery"}, {"x", 8}, {"z", 6}}}));
        Json meta = t.store().meta();
        meta["levels"] = Json{{"bar", {{"level", 2}, {"done", 40}, {"next", 80}}}};
        meta["iconFiles"] = Json::array({"cup", "star", "moon", "sun", "kavo"});
        t.store()._applyMeta(meta);
        putStaff(t.store(), QStringLiteral("ann"), {{"icon", "cup"}, {"furniture", {{"screen", "star"}}}});
        for (const auto &[name, colour] : {std::pair("star", QColor(0xF0A81C)), std::pair("moon", QColor(0x3E6E8E))})
            t.store().icons.insert(QString::fromLatin1(name), QVariant::fromValue(QImage::fromData(chatkit::picture(colour))));
        const std::pair<const char *, FurnishScope> tabs[] = {{"items", FurnishScope::dept(QStringLiteral("bar"))},
                                                              {"screen", FurnishScope::staff(QStringLiteral("ann"))}};
        for (const auto &[name, scope] : tabs)
            for (const auto &[size, width] : {std::pair("wide", 900), std::pair("narrow", 390)}) {
                const int height = 640;
                QImage picture(width * 2 + 30, height + 20, QImage::Format_ARGB32);
                picture.fill(QColor(0x80, 0x80, 0x80));
                QPainter painter(&picture);
                int x = 10;
                for (bool dark : {false, true}) {
                    QWidget frame;
                    frame.setAutoFillBackground(true);
                    VekTheme::scope(&frame, dark);
                    frame.setFixedSize(width, height);
                    frame.show();
                    FurnishSheet *sheet = FurnishSheet::open(&frame, t.store(), scope);
                    if (scope.kind == FurnishScope::Kind::staff)
                        sheet->setTab(QStringLiteral("Экран"));
                    const auto still = [&] { return vektest::animationsEnded(&frame); };
                    QVERIFY(t.settle() && t.waitFor(still) && t.settle()); // risen, its pictures in
                    vektest::holdEndless(&frame);
                    const QImage shot = frame.grab().toImage();
                    QVERIFY(!vektest::blank(shot));
                    const QStringList cut = vektest::clippedLabels(&frame);
                    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
                    painter.drawImage(x, 10, shot);
                    x += width + 10;
                    sheet->host()->dismiss();
                    QVERIFY(t.waitFor(still) && t.settle()); // gone, its hold on the office let go
                }
                painter.end();
                const QString file = QStringLiteral("furnish-%1-%2.png").arg(QLatin1String(name), QLatin1String(size));
                QVERIFY(QFile::exists(setupkit::saveShot(picture, file)));
            }
    }
};

VEK_TEST(TestFurnishTabs)
#include "tst_furnish_tabs.moc"
