// The furniture catalogue: constant tables and their look-ups, and the scene pictures' files
// and sizes, shared with the tool that paints them. (Loading the pictures lives in
// furniture.cpp.)

#include "vek_office/office/furniture.h"

#include "vek_office/core/base/json_read.h"

#include <algorithm>
#include <cmath>

#include <QImageReader>
#include <QSet>

namespace Furn {

namespace {

FurnItem item(const char *id, const char *label, FurnKind kind, int tier)
{
    FurnItem it;
    it.id = QString::fromUtf8(id);
    it.label = QString::fromUtf8(label);
    it.kind = kind;
    it.tier = tier;
    return it;
}

FurnItem decoration(const char *id, const char *label, int tier, double w, double d, double h, bool personal)
{
    FurnItem it = item(id, label, FurnKind::decor, tier);
    it.width = w;
    it.depth = d;
    it.height = h;
    it.personal = personal;
    return it;
}

} // namespace

QString kindText(FurnKind kind)
{
    switch (kind) {
    case FurnKind::desk: return QStringLiteral("FurnKind.desk");
    case FurnKind::chair: return QStringLiteral("FurnKind.chair");
    case FurnKind::rug: return QStringLiteral("FurnKind.rug");
    case FurnKind::floor: return QStringLiteral("FurnKind.floor");
    case FurnKind::decor: return QStringLiteral("FurnKind.decor");
    }
    return {};
}

std::optional<QString> FurnItem::asset() const
{
    switch (kind) {
    case FurnKind::desk: return QStringLiteral("desk_") + id;
    case FurnKind::chair: return QStringLiteral("chair_") + id;
    case FurnKind::rug: return std::nullopt;
    case FurnKind::floor:
        if (id == QLatin1String("plain"))
            return std::nullopt;
        return QStringLiteral("floor_") + id;
    case FurnKind::decor:
        if (id == QLatin1String("sofa_boss"))
            return QStringLiteral("sofa");
        return id;
    }
    return std::nullopt;
}

const QList<FurnItem> &desks()
{
    static const QList<FurnItem> list = {
        item("basic", "Обычный", FurnKind::desk, 1),
        item("wood", "Дерево", FurnKind::desk, 1),
        item("glass", "Стеклянный", FurnKind::desk, 2),
        item("gamer", "Геймерский", FurnKind::desk, 3),
        item("boss", "Директорский", FurnKind::desk, 3),
    };
    return list;
}

const QList<FurnItem> &chairs()
{
    static const QList<FurnItem> list = {
        item("office", "Офисный стул", FurnKind::chair, 1),
        item("leather", "Кожаное кресло", FurnKind::chair, 2),
        item("gamer", "Геймерское", FurnKind::chair, 3),
    };
    return list;
}

const QList<FurnItem> &rugs()
{
    static const QList<FurnItem> list = {
        item("round", "Круглый ковёр", FurnKind::rug, 1),
        item("stripe", "Полосатый", FurnKind::rug, 1),
        item("shag", "Пушистый", FurnKind::rug, 2),
        item("persian", "Восточный", FurnKind::rug, 3),
        item("boss", "Большой красный", FurnKind::rug, 1),
    };
    return list;
}

const QList<FurnItem> &floors()
{
    static const QList<FurnItem> list = [] {
        const struct {
            const char *id;
            const char *label;
            int tier;
        } rows[] = {
            {"plain", "Однотонный", 1},
            {"planks", "Доски", 1},
            {"carpet", "Ковролин", 1},
            {"parquet", "Паркет ёлочкой", 2},
            {"tiles", "Плитка", 2},
            {"concrete", "Бетон", 2},
            {"marble", "Мрамор", 3},
            {"wood", "Деревянный пол", 1},
            {"laminate", "Ламинат светлый", 1},
            {"honey", "Ламинат медовый", 1},
            {"whitetile", "Белая плитка", 1},
            {"darkwood", "Тёмные доски", 2},
            {"classic", "Паркет классика", 2},
            {"blocks", "Штучный паркет", 2},
            {"diamond", "Плитка ромбом", 2},
            {"checker", "Шахматная плитка", 2},
            {"stone", "Каменная плитка", 3},
            {"mosaic", "Мозаика", 3},
            {"slate", "Сланец", 3},
            {"oak", "Дуб", 1},
            {"whitewood", "Белое дерево", 1},
            {"oak_ash", "Пепельный дуб", 1},
            {"walnut", "Орех", 2},
            {"mahogany", "Красное дерево", 2},
            {"cherry", "Вишня", 2},
            {"herring_light", "Светлая ёлочка", 2},
            {"rustic", "Деревенские доски", 2},
            {"oak_dark", "Тёмный дуб", 3},
            {"wenge", "Венге", 3},
            {"weave", "Паркет плетёнка", 3},
            {"basket", "Паркет корзинка", 3},
            {"carpet_grey", "Ковролин серый", 1},
            {"carpet_beige", "Ковролин бежевый", 1},
            {"carpet_blue", "Ковролин синий", 1},
            {"carpet_red", "Ковролин красный", 1},
            {"carpet_sand", "Ковролин песочный", 1},
            {"carpet_white", "Ковролин белый", 2},
            {"carpet_terra", "Ковролин терракота", 2},
            {"carpet_dots", "Ковролин в точку", 2},
            {"carpet_squares", "Ковролин с узором", 2},
            {"carpet_navy", "Синяя шахматка", 3},
            {"carpet_green", "Зелёная шахматка", 3},
            {"carpet_stripe", "Зелёная полоска", 3},
        };
        QList<FurnItem> out;
        for (const auto &r : rows)
            out.append(item(r.id, r.label, FurnKind::floor, r.tier));
        return out;
    }();
    return list;
}

const QList<FurnItem> &decor()
{
    static const QList<FurnItem> list = {
        decoration("plant", "Растение", 1, 0.5, 0.5, 1.1, true),
        decoration("lamp", "Торшер", 1, 0.5, 0.5, 1.9, true),
        decoration("shelf", "Книжная полка", 1, 1.1, 0.5, 1.7, true),
        decoration("poster", "Постер", 1, 0.9, 0.5, 1.6, true),
        decoration("coffee", "Кофемашина", 1, 1.0, 0.6, 1.4, false),
        decoration("whiteboard", "Доска со стикерами", 1, 1.4, 0.5, 1.7, false),
        decoration("monstera", "Монстера", 2, 0.8, 0.8, 1.5, true),
        decoration("cooler", "Кулер", 2, 0.5, 0.5, 1.3, true),
        decoration("sofa", "Диван", 2, 2.4, 1.0, 1.0, false),
        decoration("armchair", "Кресло для отдыха", 2, 1.0, 1.0, 0.9, false),
        decoration("beanbag", "Кресло-мешок", 2, 0.9, 0.9, 0.7, true),
        decoration("aquarium", "Аквариум", 2, 1.2, 0.7, 1.4, false),
        decoration("fridge", "Холодильник", 2, 0.7, 0.7, 1.4, true),
        decoration("trophy", "Шкаф с кубками", 3, 1.1, 0.5, 1.7, false),
        decoration("arcade", "Игровой автомат", 3, 0.8, 0.8, 1.8, false),
        decoration("jukebox", "Музыкальный автомат", 3, 0.8, 0.6, 1.6, false),
        decoration("vending", "Автомат с едой", 3, 1.0, 0.8, 1.9, false),
        decoration("pingpong", "Теннисный стол", 3, 2.6, 1.5, 0.8, false),
        decoration("sofa_boss", "Кожаный диван", 1, 2.7, 1.0, 1.0, false),
        decoration("bookcase", "Шкаф с книгами", 1, 2.4, 0.5, 2.2, false),
        decoration("reception", "Стойка ресепшена", 1, 3.6, 0.8, 1.2, false),
    };
    return list;
}

const QList<WallStyle> &walls()
{
    static const QList<WallStyle> list = {
        {QStringLiteral("plain"), QStringLiteral("Кремовые"), QStringLiteral("plain"), 0xFFF8F2E8u},
        {QStringLiteral("white"), QStringLiteral("Белые"), QStringLiteral("plain"), 0xFFFFFFFFu},
        {QStringLiteral("brick"), QStringLiteral("Кирпич лофт"), QStringLiteral("brick"), 0xFFB0573Au},
        {QStringLiteral("whitebrick"), QStringLiteral("Белый кирпич"), QStringLiteral("brick"), 0xFFEDE7DEu},
        {QStringLiteral("greybrick"), QStringLiteral("Серый кирпич"), QStringLiteral("brick"), 0xFF8E8A86u},
        {QStringLiteral("concrete"), QStringLiteral("Бетон"), QStringLiteral("concrete"), 0xFFBDB9B2u},
        {QStringLiteral("wood"), QStringLiteral("Деревянные панели"), QStringLiteral("panels"), 0xFFB4875Cu},
        {QStringLiteral("darkwood"), QStringLiteral("Тёмное дерево"), QStringLiteral("panels"), 0xFF6E4A33u},
        {QStringLiteral("stripes"), QStringLiteral("Обои в полоску"), QStringLiteral("stripes"), 0xFFF1E3C8u},
        {QStringLiteral("pink"), QStringLiteral("Розовые обои"), QStringLiteral("stripes"), 0xFFF0CFD3u},
        {QStringLiteral("sage"), QStringLiteral("Шалфей"), QStringLiteral("plain"), 0xFFAFC6A8u},
        {QStringLiteral("sky"), QStringLiteral("Голубые"), QStringLiteral("plain"), 0xFFBFD8ECu},
        {QStringLiteral("terracotta"), QStringLiteral("Терракота"), QStringLiteral("plain"), 0xFFD9906Fu},
        {QStringLiteral("navy"), QStringLiteral("Тёмно-синие"), QStringLiteral("plain"), 0xFF34466Bu},
        {QStringLiteral("graphite"), QStringLiteral("Графит"), QStringLiteral("plain"), 0xFF4A4C52u},
    };
    return list;
}

const QList<ArtEntry> &art()
{
    static const QList<ArtEntry> list = {
        {QStringLiteral("starry"), QStringLiteral("Звёздная ночь")},
        {QStringLiteral("wave"), QStringLiteral("Большая волна")},
        {QStringLiteral("orvena"), QStringLiteral("Портрет дамы в голубом")},
        {QStringLiteral("pearl"), QStringLiteral("Девушка с серёжкой")},
        {QStringLiteral("sunflowers"), QStringLiteral("Подсолнухи")},
        {QStringLiteral("almond"), QStringLiteral("Цветущий миндаль")},
        {QStringLiteral("cafe"), QStringLiteral("Ночная терраса кафе")},
        {QStringLiteral("cypresses"), QStringLiteral("Пшеничное поле")},
        {QStringLiteral("irises"), QStringLiteral("Ирисы")},
        {QStringLiteral("strawhat"), QStringLiteral("Автопортрет в шляпе")},
        {QStringLiteral("kiss"), QStringLiteral("Поцелуй")},
        {QStringLiteral("talmira"), QStringLiteral("Портрет купца с трубкой")},
        {QStringLiteral("lilies"), QStringLiteral("Кувшинки")},
        {QStringLiteral("sunrise"), QStringLiteral("Впечатление. Восход")},
        {QStringLiteral("venus"), QStringLiteral("Рождение Венеры")},
        {QStringLiteral("scream"), QStringLiteral("Крик")},
        {QStringLiteral("wanderer"), QStringLiteral("Странник над туманом")},
        {QStringLiteral("ninthwave"), QStringLiteral("Девятый вал")},
        {QStringLiteral("bears"), QStringLiteral("Утро в сосновом лесу")},
        {QStringLiteral("square"), QStringLiteral("Чёрный квадрат")},
        {QStringLiteral("brunelt"), QStringLiteral("Композиция")},
        {QStringLiteral("sarvine"), QStringLiteral("Остров Гранд-Жатт")},
        {QStringLiteral("sideshow"), QStringLiteral("Цирковой парад")},
        {QStringLiteral("hay"), QStringLiteral("Телега для сена")},
        {QStringLiteral("harvesters"), QStringLiteral("Жатва")},
        {QStringLiteral("pitcher"), QStringLiteral("Женщина с кувшином")},
        {QStringLiteral("cardplayers"), QStringLiteral("Игроки в карты")},
        {QStringLiteral("dancers"), QStringLiteral("Танцовщицы")},
        {QStringLiteral("lion"), QStringLiteral("Трапеза льва")},
        {QStringLiteral("whaleship"), QStringLiteral("Китобои")},
    };
    return list;
}

std::optional<FurnItem> decorItem(const QString &id)
{
    static const QHash<QString, FurnItem> byId = [] {
        QHash<QString, FurnItem> map;
        for (const FurnItem &it : decor())
            map.insert(it.id, it);
        return map;
    }();
    const auto found = byId.constFind(id);
    return found == byId.cend() ? std::nullopt : std::optional<FurnItem>(*found);
}

std::optional<FurnItem> find(const QString &rugId)
{
    for (const FurnItem &it : rugs())
        if (it.id == rugId)
            return it;
    return std::nullopt;
}

const WallStyle &wall(const vek::Json &value)
{
    if (value.is_string()) {
        const QString id = vek::toQString(value.get<std::string>());
        for (const WallStyle &w : walls())
            if (w.id == id)
                return w;
    }
    return walls().first();
}

QSizeF rugSize(const QString &id, bool turned)
{
    if (id == QLatin1String("boss"))
        return {4.6, 4.6};
    return turned ? QSizeF(2.2, 3.0) : QSizeF(3.0, 2.2);
}

double itemNumber(const vek::Json &entry, const char *key)
{
    const vek::Json *v = vek::member(entry, key);
    if (!v || !v->is_number())
        return 1;
    const double d = v->get<double>();
    return std::isfinite(d) ? d : 1;
}

QString floorGroup(const FurnItem &floor)
{
    static const QStringList stone = {
        QStringLiteral("tiles"), QStringLiteral("concrete"), QStringLiteral("marble"),
        QStringLiteral("whitetile"), QStringLiteral("diamond"), QStringLiteral("checker"),
        QStringLiteral("stone"), QStringLiteral("mosaic"), QStringLiteral("slate"),
    };
    if (floor.id.startsWith(QLatin1String("carpet")))
        return QStringLiteral("Ковролин");
    if (stone.contains(floor.id))
        return QStringLiteral("Плитка и камень");
    return QStringLiteral("Дерево");
}

QList<ImageFile> imageFiles()
{
    QList<ImageFile> out;
    QSet<QString> seen;
    QStringList furniture = {QStringLiteral("mug"), QStringLiteral("pens"), QStringLiteral("keyboard")};
    for (const QList<FurnItem> *list : {&desks(), &chairs(), &floors(), &decor()})
        for (const FurnItem &it : *list)
            if (const auto key = it.asset())
                furniture.append(*key);
    for (const QString &key : furniture) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (key.startsWith(QLatin1String("floor_")))
            out.append({key, QStringLiteral("furniture/") + key + QStringLiteral(".jpg"), 512});
        else
            out.append({key, QStringLiteral("furniture/") + key + QStringLiteral(".png"), 384});
    }
    for (const ArtEntry &a : art())
        out.append({QStringLiteral("art_") + a.id, QStringLiteral("art/") + a.id + QStringLiteral(".jpg"), 256});
    QStringList sprites;
    for (int i = 1; i <= 4; ++i)
        sprites.append(QStringLiteral("out_tower%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        sprites.append(QStringLiteral("out_house%1").arg(i));
    sprites << QStringLiteral("out_tree") << QStringLiteral("out_pine") << QStringLiteral("out_birch")
            << QStringLiteral("out_bush") << QStringLiteral("out_rock") << QStringLiteral("out_flowers");
    for (const char *side : {"f", "b"})
        for (int i = 1; i <= 3; ++i)
            sprites.append(QStringLiteral("out_car%1_%2").arg(i).arg(QLatin1String(side)));
    for (int i = 1; i <= 4; ++i)
        sprites.append(QStringLiteral("out_cottage%1").arg(i));
    sprites << QStringLiteral("out_trampoline") << QStringLiteral("out_bbq") << QStringLiteral("out_swing")
            << QStringLiteral("out_topiary") << QStringLiteral("out_oak") << QStringLiteral("out_maple")
            << QStringLiteral("out_willow") << QStringLiteral("out_reeds") << QStringLiteral("out_stones")
            << QStringLiteral("out_lily");
    for (const QString &name : sprites) {
        const bool large = name.startsWith(QLatin1String("out_tower")) || name.startsWith(QLatin1String("out_house"))
                           || name.startsWith(QLatin1String("out_cottage"));
        out.append({name, QStringLiteral("outside/") + name + QStringLiteral(".png"), large ? 512 : 256});
    }
    for (const char *texture : {"out_grass", "out_asphalt", "out_pavers", "out_path", "out_water", "out_meadow",
                                "out_river", "out_bank", "out_lawn"}) {
        const QString name = QLatin1String(texture);
        out.append({name, QStringLiteral("outside/") + name + QStringLiteral(".jpg"), 512});
    }
    for (int i = 0; i < 8; ++i)
        out.append({QStringLiteral("client_c%1").arg(i), QStringLiteral("clients/c%1.png").arg(i), 320});
    return out;
}

QSize fullSizeOf(QSize fileSize, int width)
{
    if (!fileSize.isValid() || fileSize.width() <= 0 || fileSize.height() <= 0 || width <= 0)
        return {};
    return {width, std::max(1, int(std::lround(double(fileSize.height()) * width / fileSize.width())))};
}

QVarLengthArray<QSize, 3> levelSizes(QSize full)
{
    QVarLengthArray<QSize, 3> out;
    for (QSize size = full; out.size() < 3 && size.width() >= 32;) {
        size = QSize(std::max(1, (size.width() + 1) / 2), std::max(1, (size.height() + 1) / 2));
        out.append(size);
    }
    return out;
}

QString levelFile(const QString &file, int width)
{
    const QLatin1String png(".png");
    if (!file.endsWith(png))
        return {};
    return file.chopped(png.size()) + QLatin1Char('@') + QString::number(width) + png;
}

QImage readAt(QImageReader &reader, QSize size)
{
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Furn
