// The painted office: one frame of a fitted and a close view of offices of 10, 40 and 120
// staff, at 1x (1280 × 800) and 2x (2560 × 1600), warm (nothing changed), zooming (×1.03 a
// frame), rotating, at night and cold (every cache empty).
//
// Goals at 1x: warm N=40 under 4 ms and N=120 under 8 ms; zooming N=40 under 12 ms; night
// warm N=40 under 6 ms; the same for every kind of surroundings (outsideWarm); warm N=40 with
// partner offices (one full and one plan beside us, or one on the floor below; 40 staff
// each) under 8 ms. The counter "per_desk" is the frame's time divided by N.
// backRecord: one re-record of the background picture, apart from the frames.
// crowdWarm and crowdCold: an engine that lists 2,000 staff, fitted at 1x with the pictures;
// the counter "desks" is the number of desks the office laid out (and the frame may draw).
//
// Arguments of every case: N, pixel ratio, images (0 vector shapes, 1 the bundled pictures),
// view (0 fitted, 1 one department at zoom 34).
//
// desksWarm and desksCold: 20 desks in one status at level of detail 2, for the cost of
// one desk and one speech bubble (see DeskRow).
//
// guestsWarm: a furnished 22 × 11 department of 6 desks with 0 or 6 visitors at one desk,
// close up, as pictures or vector figures. guestSpotsCold and guestSpotsCached: the places
// of those 6 visitors, worked out afresh and taken from the painter's cache. petFigure: the
// parts of the walking dog, the largest figure.
//
// fillAlone: one fill on a 1280 × 800 canvas, a small box face (14 × 9 px, shape 0) or a
// capsule of the monitor waves (3 px wide, 12 long, shape 1), through the painter (way 0)
// or straight into the image (way 1), in two colours in turn.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/raster_fill.h"
#include "vek_office/office/scene_office.h"
#include "vek_office/office/scene_state.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using vek::Json;

namespace {

const char *const kDepts[] = {"dir", "dev", "mkt", "sales", "ops", "crea"};

// Sample-like furniture of a department: a rug and 4 to 8 things along its edges.
Json deptItems(int k)
{
    static const char *const things[] = {"bookcase", "coffee", "fridge", "plant", "sofa", "beanbag", "shelf", "monstera"};
    Json items = Json::array({{{"k", k % 2 ? "rug_round" : "rug_persian"}, {"x", 9}, {"z", 12}}});
    const int count = 4 + k % 5;
    for (int i = 0; i < count; ++i)
        items.push_back({{"k", things[(i + k) % 8]}, {"x", 1.5 + i * 2.1}, {"z", i % 2 ? 13 : 0.7}});
    return items;
}

// A fresh scene with the bundled pictures, or with none (vector shapes only).
void loadPictures(bool images, const QTemporaryDir &dir)
{
    vek::resetScene();
    Furn::setAssetRoot(images ? QStringLiteral(":/scene") : dir.filePath(QStringLiteral("none")));
    // Until the load has finished, not only until ready rose: the wait is resumed by a
    // posted event, and a task dropped before it runs leaves that event to a later case
    // (which crashed on it).
    auto loading = Furn::load();
    while (Furn::ready().value() == 0 || !loading.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// 6 departments in two rows, N staff spread over them; 40 % working, 10 % needing the
// owner, every fifth with a sticker, 0.3 visitors a staff member; the city around, white
// brick walls with loft windows; every department furnished.
Json officeMeta(int n)
{
    Json depts = Json::object();
    const double w = 18, d = 14;
    for (int k = 0; k < 6; ++k)
        depts[kDepts[k]] = {{"name", "Отдел · " + std::to_string(k)},
                            {"color", k % 2 ? "#9cc5a1" : "#d9a066"},
                            {"zone", {1 + (k % 3) * (w + 1), 1 + (k / 3) * (d + 1), w, d}},
                            {"style", {{"floor", k % 2 ? "carpet_blue" : "walnut"}, {"items", deptItems(k)}}}};
    Json staff = Json::array();
    Json avatars = Json::object();
    for (int i = 0; i < n; ++i) {
        const std::string id = "s" + std::to_string(i);
        Json member = {{"id", id}, {"name", "Сотрудник " + std::to_string(i)}, {"dept", kDepts[i % 6]}};
        // Every third has personal things beside the desk.
        if (i % 3 == 0)
            member["furniture"] = {{"left", i % 2 ? "plant" : "cooler"}, {"right", "lamp"}, {"rug", "stripe"}};
        staff.push_back(member);
        if (i % 5 == 0)
            avatars[id] = {{"ax", 100}, {"ay", 200}, {"ppu", 120}, {"v", 1}};
    }
    const double width = 3 * (w + 1) + 1, depth = 2 * (d + 1) + 1;
    return {{"depts", depts},
            {"staff", staff},
            {"actions", Json::object()},
            {"director", "s0"},
            {"size", {width, depth}},
            {"avatars", avatars},
            {"style",
             {{"floor", "oak"},
              {"outside", "city"},
              {"wall", "whitebrick"},
              {"windows", "loft"},
              {"art", Json::array({"starry", "kiss", "wave"})}}}};
}

// A partner office of n staff in two departments; rich shares its departments (drawn in
// full), else only the record's staff and zones are known (drawn as a plan).
Json partnerRecord(const std::string &id, int n, bool rich, bool floor)
{
    Json depts = Json::array({{{"id", "a"}, {"name", "Цех"}, {"color", "#e0b070"}, {"zone", {1, 1, 18, 14}}},
                              {{"id", "b"}, {"name", "Склад"}, {"color", "#9cc5e1"}, {"zone", {20, 1, 18, 14}}}});
    Json staff = Json::array();
    for (int i = 0; i < n; ++i)
        staff.push_back({{"id", id + std::to_string(i)},
                         {"name", "Сосед " + std::to_string(i)},
                         {"dept", i % 2 ? "b" : "a"},
                         {"status", i % 3 ? "idle" : "working"},
                         {"director", i == 0}});
    Json theirs = {{"t", 1}, {"size", {39, 16}}, {"staff", staff}, {"style", {{"wall", "brick"}}}};
    theirs["depts"] = rich ? depts : Json::array();
    if (!rich)
        for (Json &member : theirs["staff"])
            member["dept"] = "a";
    Json record = {{"id", id}, {"name", "Партнёр " + id}, {"state", "on"}, {"theirs", theirs}};
    if (floor)
        record["layout"] = "floor";
    return record;
}

Json officeState(int n, qint64 nowMs)
{
    Json agents = Json::object();
    for (int i = 0; i < n; ++i) {
        const char *status = i % 10 < 4 ? "working" : i % 10 == 4 ? "needs" : "idle";
        agents["s" + std::to_string(i)] = {{"status", status}, {"activity", "Read notes.md"}};
    }
    Json wa = Json::array();
    for (int v = 0; v < n * 3 / 10; ++v)
        wa.push_back({{"id", "v" + std::to_string(v)},
                      {"ch", "WhatsApp"},
                      {"name", "Клиент " + std::to_string(v)},
                      {"text", "Здравствуйте!"},
                      {"agent", "s" + std::to_string((v * 7) % n)},
                      {"state", "new"},
                      {"at", nowMs - 60000}});
    return {{"runner", "cli"}, {"tasks", Json::array()}, {"agents", agents}, {"wa", {{"visitors", wa}}}};
}

// A store of its own, painted into one frame of 1280 x 800 (at the frame's pixel ratio).
struct SceneRig {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    vek::StoreOffice office{store};
    vek::Cam cam;
    QSizeF size{1280, 800};
    QImage frame{QSize(1280, 800), QImage::Format_ARGB32_Premultiplied};

    void paint(const std::optional<QString> &focus = std::nullopt)
    {
        frame.fill(vek::VekColors::light().bg);
        QPainter canvas(&frame);
        vek::OfficePainter painter(cam, vek::VekColors::light(), focus, office);
        painter.paint(canvas, size);
    }
};

struct Scene : SceneRig {
    int n = 0;

    // extra: the surroundings (0 city, 1 towers, 2 cottages, 3 park) or partners (4 one full
    // and one plan beside us, 5 a floor partner below).
    explicit Scene(const benchmark::State &state, int extra = 0)
    {
        n = int(state.range(0));
        const double ratio = double(state.range(1));
        const bool images = state.range(2) != 0;
        const bool close = state.range(3) != 0;
        Json meta = officeMeta(n);
        const char *const kinds[] = {"city", "towers", "cottages", "park"};
        meta["style"]["outside"] = kinds[extra < 4 ? extra : 0];
        store._applyMeta(meta);
        Json doc = officeState(n, vek::Clock::get()->nowMs());
        if (extra == 4)
            doc["partner"] = {{"list", {partnerRecord("full", 40, true, false), partnerRecord("plan", 40, false, false)}}};
        else if (extra == 5)
            doc["partner"] = {{"list", {partnerRecord("below", 40, true, true)}}};
        store._applyState(doc);
        store.setNight(QStringLiteral("off"));
        loadPictures(images, dir);
        frame = QImage(QSize(int(size.width() * ratio), int(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        const QSizeF house = office.houseSize();
        const vek::Cam::Fit fit = vek::Cam::fit(QRectF(0, 0, house.width(), house.height()), size, QMarginsF(),
                                                cam.yaw, cam.pitch);
        cam.focus = fit.focus;
        cam.zoom = fit.zoom;
        if (close) {
            cam.focus = QPointF(1 + 18 + 1 + 9, 1 + 7); // the second department's centre
            cam.zoom = 34;
        }
    }

    void finish(benchmark::State &state)
    {
        state.counters["per_desk"] =
            benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
};

void warm(benchmark::State &state)
{
    Scene scene(state);
    scene.paint();
    scene.paint();
    for (auto _ : state)
        scene.paint();
    scene.finish(state);
}

void nightWarm(benchmark::State &state)
{
    Scene scene(state);
    scene.store.setNight(QStringLiteral("on"));
    scene.paint();
    scene.paint();
    for (auto _ : state)
        scene.paint();
    scene.finish(state);
}

void zooming(benchmark::State &state)
{
    Scene scene(state);
    const double start = scene.cam.zoom;
    scene.paint();
    scene.paint();
    for (auto _ : state) {
        scene.cam.zoom *= 1.03;
        if (scene.cam.zoom > start * 4)
            scene.cam.zoom = start;
        scene.paint();
    }
    scene.finish(state);
}

void rotating(benchmark::State &state)
{
    Scene scene(state);
    scene.paint();
    scene.paint();
    for (auto _ : state) {
        scene.cam.yaw += 0.01;
        if (scene.cam.yaw > 1.4)
            scene.cam.yaw = 0.2;
        scene.paint();
    }
    scene.finish(state);
}

void cold(benchmark::State &state)
{
    Scene scene(state);
    for (auto _ : state) {
        vek::sceneState().back = vek::BackCache();
        vek::sceneState().still = vek::StillCache();
        scene.paint();
    }
    scene.finish(state);
}

// The background drawn afresh (as when the cached picture is made): ground layer, textured
// floors, patterned walls with their windows and pictures, zones and their names.
// The background picture made afresh from scene's office: the ground layer, and the
// building too when base is set.
void recordBack(benchmark::State &state, Scene &scene, bool base)
{
    for (auto _ : state) {
        QPainter canvas(&scene.frame);
        vek::OfficePainter painter(scene.cam, vek::VekColors::light(), std::nullopt, scene.office);
        painter.c = &canvas;
        scene.cam.viewport = scene.size;
        scene.cam.prep();
        const QSizeF house = scene.office.houseSize();
        const QImage picture = painter._render(scene.size, scene.frame.devicePixelRatio(), [&] {
            painter._outsideBack(house.width(), house.height());
            if (base)
                painter._base(1, house, nullptr, house.width(), house.height());
        });
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void backRecord(benchmark::State &state)
{
    Scene scene(state);
    scene.paint();
    scene.paint();
    recordBack(state, scene, true);
}

// One department of 20 desks all in one status, seen at zoom 40 (level of detail 2):
// status 0 idle, 1 working, 2 queued, 3 needs, 4 error, 5 done, 6 working without activity,
// 7 no staff (the frame without desks). A desk's cost is (frame − frame of 7) / 20; a
// bubble's is (frame of 1 − frame of 6) / 20.
const char *const kStatuses[] = {"idle", "working", "queued", "needs", "error", "done", "working", "idle"};

struct DeskRow : SceneRig {
    explicit DeskRow(int status)
    {
        const int n = status == 7 ? 0 : 20;
        Json staff = Json::array();
        Json agents = Json::object();
        Json tasks = Json::array();
        const qint64 now = vek::Clock::get()->nowMs();
        for (int i = 0; i < n; ++i) {
            const std::string id = "s" + std::to_string(i);
            staff.push_back({{"id", id}, {"name", "Сотрудник " + std::to_string(i)}, {"dept", "dev"}});
            agents[id] = {{"status", kStatuses[status]}, {"activity", status == 6 ? "" : "Пишет текст поста"}};
            tasks.push_back({{"id", "t" + std::to_string(i)}, {"agentId", id}, {"status", "done"},
                             {"outcome", "result"}, {"result", "Готово: НУЖНО ДА: опубликовать пост"},
                             {"createdAt", now - 1000}, {"finishedAt", now - 1000}});
        }
        if (status == 5)
            for (auto &[id, agent] : agents.items())
                agent["status"] = "idle";
        Json meta = {{"depts", {{"dev", {{"name", "Отдел"}, {"color", "#9cc5a1"}, {"zone", {1, 1, 22, 16}}}}}},
                     {"staff", staff},
                     {"actions", Json::object()},
                     {"director", "boss"},
                     {"size", {24, 18}},
                     {"style", {{"floor", "oak"}, {"outside", "none"}}}};
        store._applyMeta(meta);
        store._applyState({{"runner", "cli"}, {"tasks", tasks}, {"agents", agents}});
        store.setNight(QStringLiteral("off"));
        loadPictures(false, dir);
        cam.focus = QPointF(12, 9);
        cam.zoom = 40;
    }
};

void desksWarm(benchmark::State &state)
{
    DeskRow row(int(state.range(0)));
    row.paint();
    row.paint();
    for (auto _ : state)
        row.paint();
}

// Every desk drawn live (the still pictures forgotten each frame); the background stays.
void desksCold(benchmark::State &state)
{
    DeskRow row(int(state.range(0)));
    row.paint();
    row.paint();
    for (auto _ : state) {
        vek::sceneState().still = vek::StillCache();
        row.paint();
    }
}

// One furnished department with six desks; visitors visitors of the first one.
struct GuestRoom : SceneRig {
    GuestRoom(int visitors, bool images)
    {
        Json staff = Json::array();
        for (int i = 0; i < 6; ++i)
            staff.push_back({{"id", "s" + std::to_string(i)}, {"name", "Сотрудник " + std::to_string(i)}, {"dept", "dev"}});
        const Json items = Json::parse(R"([{"k":"sofa","x":3,"z":9.5},{"k":"armchair","x":7,"z":9.5},)"
                                       R"({"k":"sofa_boss","x":18,"z":9.5},{"k":"plant","x":21,"z":1},)"
                                       R"({"k":"bookcase","x":11,"z":0.6},{"k":"rug_round","x":11,"z":8}])");
        Json meta = {{"depts", {{"dev", {{"name", "Отдел"}, {"color", "#9cc5a1"}, {"zone", {1, 1, 22, 11}},
                                         {"style", {{"items", items}}}}}}},
                     {"staff", staff},
                     {"actions", Json::object()},
                     {"director", "boss"},
                     {"size", {24, 13}},
                     {"style", {{"floor", "oak"}, {"outside", "none"}}}};
        const qint64 now = vek::Clock::get()->nowMs();
        Json wa = Json::array();
        for (int v = 0; v < visitors; ++v)
            wa.push_back({{"id", "v" + std::to_string(v)}, {"ch", v % 2 ? "Telegram" : "WhatsApp"},
                          {"name", "Клиент " + std::to_string(v)}, {"agent", "s0"}, {"at", now - 60000 + v}});
        store._applyMeta(meta);
        store._applyState(
            {{"runner", "cli"}, {"tasks", Json::array()}, {"agents", Json::object()}, {"wa", {{"visitors", wa}}}});
        store.setNight(QStringLiteral("off"));
        loadPictures(images, dir);
        cam.focus = QPointF(12, 7);
        cam.zoom = 50;
        cam.viewport = QSizeF(1280, 800);
        cam.prep();
    }

    const vek::Staff &first() const { return office.staff().first(); }
    QPointF seat() const { return office.deskSeats().value(first().id); }
};

void guestsWarm(benchmark::State &state)
{
    GuestRoom room(int(state.range(0)), state.range(1) != 0);
    room.paint();
    room.paint();
    for (auto _ : state)
        room.paint();
}

BENCHMARK(guestsWarm)
    ->ArgNames({"visitors", "images"})
    ->Args({0, 1})
    ->Args({6, 0})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

void guestSpotsCold(benchmark::State &state)
{
    GuestRoom room(6, false);
    for (auto _ : state) {
        const vek::GuestSpots spots = vek::guestSpots(room.office, room.first(), room.seat(), 20, room.cam.sinYaw,
                                                      room.cam.cosYaw);
        benchmark::DoNotOptimize(spots.spots.constData());
    }
}
BENCHMARK(guestSpotsCold)->Unit(benchmark::kMicrosecond);

void guestSpotsCached(benchmark::State &state)
{
    GuestRoom room(6, false);
    QPainter canvas(&room.frame);
    vek::OfficePainter painter(room.cam, vek::VekColors::light(), std::nullopt, room.office);
    painter.c = &canvas;
    for (auto _ : state)
        benchmark::DoNotOptimize(painter._guestSpots(room.first(), room.seat(), 20).get());
}
BENCHMARK(guestSpotsCached)->Unit(benchmark::kMicrosecond);

void petFigure(benchmark::State &state)
{
    vek::Cam cam;
    cam.zoom = 40;
    cam.prep();
    double t = 20;
    for (auto _ : state) {
        const vek::PetFigure figure = vek::petFigure(vek::Cat::at(t), t, false, true, false, cam);
        benchmark::DoNotOptimize(figure.count);
        t += 0.016;
    }
}
BENCHMARK(petFigure)->Unit(benchmark::kMicrosecond);

void fillAlone(benchmark::State &state)
{
    QPolygonF shape;
    if (state.range(0) == 0) {
        shape << QPointF(600.3, 400.6) << QPointF(612.1, 397.2) << QPointF(614.4, 405.9) << QPointF(602.6, 409.3);
    } else {
        // Round ends of 8 steps each around a segment from (600.2, 400.7) to (600.2, 412.7).
        for (const double end : {412.7, 400.7})
            for (int k = 0; k <= 8; ++k) {
                const double t = M_PI * k / 8 + (end < 412 ? M_PI : 0);
                shape << QPointF(600.2 + 1.5 * std::cos(t), end + 1.5 * std::sin(t));
            }
    }
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    frame.fill(vek::VekColors::light().bg);
    QPainter canvas(&frame);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::NoPen);
    // Two colours in turn: the scene changes the fill's colour for nearly every shape.
    const QColor colours[2] = {QColor(60, 200, 180, 120), QColor(200, 120, 40, 160)};
    const bool direct = state.range(1) != 0;
    int turn = 0;
    for (auto _ : state) {
        const QColor &colour = colours[turn ^= 1];
        if (direct) {
            vek::fillPolygon(frame, shape.constData(), int(shape.size()), qPremultiply(colour.rgba()));
        } else {
            canvas.setBrush(colour);
            canvas.drawConvexPolygon(shape);
        }
    }
}
BENCHMARK(fillAlone)
    ->ArgNames({"shape", "way"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void deskCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"status"});
    for (int status = 0; status <= 7; ++status)
        b->Args({status});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(desksWarm)->Apply(deskCases);
BENCHMARK(desksCold)->Apply(deskCases);

void cases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"N", "ratio", "images", "close"});
    for (int n : {10, 40, 120})
        for (int ratio : {1, 2})
            for (int images : {0, 1})
                b->Args({n, ratio, images, 0});
    for (int ratio : {1, 2})
        b->Args({40, ratio, 1, 1});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(warm)->Apply(cases);

void crowdWarm(benchmark::State &state)
{
    Scene scene(state);
    scene.paint();
    scene.paint();
    for (auto _ : state)
        scene.paint();
    state.counters["desks"] = double(scene.store.deskSeats.size());
}

void crowdCold(benchmark::State &state)
{
    Scene scene(state);
    for (auto _ : state) {
        vek::sceneState().back = vek::BackCache();
        vek::sceneState().still = vek::StillCache();
        scene.paint();
    }
    state.counters["desks"] = double(scene.store.deskSeats.size());
}

BENCHMARK(crowdWarm)->ArgNames({"N", "ratio", "images", "close"})->Args({2000, 1, 1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(crowdCold)->ArgNames({"N", "ratio", "images", "close"})->Args({2000, 1, 1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(nightWarm)->Apply(cases);
BENCHMARK(zooming)->Apply(cases);
BENCHMARK(rotating)->Apply(cases);
BENCHMARK(cold)->Apply(cases);
// The surroundings of every kind, and partner offices, on a warm frame.
void outsideWarm(benchmark::State &state)
{
    Scene scene(state, int(state.range(4)));
    scene.paint();
    scene.paint();
    for (auto _ : state)
        scene.paint();
    scene.finish(state);
}

void outsideCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"N", "ratio", "images", "close", "kind"});
    for (int kind : {0, 1, 2, 3})
        for (int n : {40, 120})
            b->Args({n, 1, 1, 0, kind});
    b->Args({40, 1, 1, 0, 4});
    b->Args({40, 1, 1, 0, 5});
    b->Unit(benchmark::kMillisecond);
}

// The ground layer alone re-recorded: the park with its river, the cottage village.
void groundRecord(benchmark::State &state)
{
    Scene scene(state, int(state.range(4)));
    scene.paint();
    recordBack(state, scene, false);
}

BENCHMARK(outsideWarm)->Apply(outsideCases);
BENCHMARK(groundRecord)
    ->ArgNames({"N", "ratio", "images", "close", "kind"})
    ->Args({40, 1, 1, 0, 3})
    ->Args({40, 1, 1, 0, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(backRecord)->ArgNames({"N", "ratio", "images", "close"})->Args({40, 1, 1, 0})->Args({40, 2, 1, 0})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
