#include "vek_office/screens/office/furnish_catalogue.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/floor_plan_page.h"
#include "vek_office/screens/office/furnish_maps.h"
#include "vek_office/screens/office/style_swatch.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// A catalogue tab: one row of cards made from the sheet's state. A lazy tab shows its
// cards first and fills their pictures in right after.
class CatalogueTab final : public FurnishTab {
public:
    using Build = std::function<QList<FurnishCardSpec>(FurnishSheet &sheet, bool pictures)>;

    CatalogueTab(FurnishSheet &sheet, Build build, bool lazy, QWidget *header = nullptr)
        : FurnishTab(sheet)
        , m_build(std::move(build))
        , m_row(new FurnishRow(this))
        , m_pictures(!lazy)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        if (header)
            column->addWidget(header);
        column->addWidget(m_row);
    }

    void refresh() override
    {
        m_row->setCards(m_build(sheet(), m_pictures));
        if (m_pictures || m_filling)
            return;
        m_filling = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pictures = true;
                refresh();
            },
            Qt::QueuedConnection);
    }
    FurnishRow *row() const { return m_row; }
    bool picturesShown() const { return m_pictures; }

private:
    Build m_build;
    FurnishRow *m_row;
    bool m_pictures;
    bool m_filling = false;
};

// Cards of a list of catalogue entries, selected when their id is current.
QList<FurnishCardSpec> catalogueCards(FurnishSheet &sheet, const QList<Furn::FurnItem> &items, const QString &current,
                                      const char *key, bool floorForm, std::function<void(QString)> choose)
{
    QList<FurnishCardSpec> cards;
    const VekColors &colors = VekTheme::vek(&sheet);
    for (const Furn::FurnItem &item : items) {
        const bool selected = item.id == current;
        FurnishCardSpec card = sheet.card(item.id, item.label, catalogueItemPicture(item, floorForm, colors), selected,
                                          item.tier, [choose, id = item.id] { choose(id); });
        card.pending = selected && sheet.pending(key);
        cards.append(card);
    }
    return cards;
}

// The floors of the sheet's chosen group, the plain floor first.
QList<Furn::FurnItem> floorsShown(const FurnishSheet &sheet)
{
    QList<Furn::FurnItem> out;
    for (const Furn::FurnItem &floor : Furn::floors())
        if (floor.id == u"plain" || Furn::floorGroup(floor) == sheet.floorGroup())
            out.append(floor);
    return out;
}

// Swatch cards of the office's own lists (walls, windows, surroundings).
QList<FurnishCardSpec> swatchCards(FurnishSheet &sheet, const QString &kind,
                                   const QList<std::pair<QString, QString>> &choices, const QString &current,
                                   const char *key)
{
    QList<FurnishCardSpec> cards;
    const qreal ratio = qApp->devicePixelRatio();
    static QHash<QString, QPixmap> swatches;
    for (const auto &choice : choices) {
        const QString id = choice.first;
        const QString &label = choice.second;
        const QString cacheKey = kind + u':' + id + u'@' + QString::number(ratio);
        QPixmap &picture = swatches[cacheKey];
        if (picture.isNull()) {
            picture = QPixmap(QSize(StyleSwatch::swatchWidth, StyleSwatch::swatchHeight) * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            paintSwatch(p, kind, id, QSizeF(StyleSwatch::swatchWidth, StyleSwatch::swatchHeight));
        }
        const bool selected = id == current;
        FurnishCardSpec card = sheet.card(id, label, picture, selected, 1, [&sheet, key, id] {
            sheet.setOffice(QString::fromLatin1(key), Json(toStd(id)));
        });
        card.pending = selected && sheet.pending(key);
        cards.append(card);
    }
    return cards;
}

// The seat's cards of one key: the "nothing" choice first, then the entries.
QList<FurnishCardSpec> seatCards(FurnishSheet &sheet, const char *key, const QString &noneLabel,
                                 const QPixmap &nonePicture, const QList<Furn::FurnItem> &items,
                                 const std::function<QPixmap(const Furn::FurnItem &)> &picture)
{
    const std::optional<QString> current = furnish::textOf(sheet.seatFurniture(), key);
    const QString name = QString::fromLatin1(key);
    QList<FurnishCardSpec> cards;
    FurnishCardSpec none = sheet.card({}, noneLabel, nonePicture, !current, 1,
                                      [&sheet, name] { sheet.setStaff(name, std::nullopt); });
    none.pending = !current && sheet.pending(key);
    cards.append(none);
    for (const Furn::FurnItem &item : items) {
        const bool selected = current == item.id;
        FurnishCardSpec card = sheet.card(item.id, item.label, picture(item), selected, item.tier,
                                          [&sheet, name, id = item.id] { sheet.setStaff(name, Json(toStd(id))); });
        card.pending = selected && sheet.pending(key);
        cards.append(card);
    }
    return cards;
}

QList<Furn::FurnItem> besideDesk()
{
    QList<Furn::FurnItem> out;
    for (const Furn::FurnItem &item : Furn::decor())
        if (item.personal)
            out.append(item);
    return out;
}

} // namespace

FurnishTab *makeCatalogueTab(FurnishSheet &sheet, const QString &name)
{
    using Kind = FurnishScope::Kind;
    const Kind kind = sheet.scope().kind;
    FurnishSheet *host = &sheet;
    const auto picture = [host](const Furn::FurnItem &item) {
        return catalogueItemPicture(item, false, VekTheme::vek(host));
    };
    CatalogueTab::Build build;
    bool lazy = false;
    QWidget *header = nullptr;
    if (kind == Kind::office) {
        if (name == u"Стены") {
            build = [](FurnishSheet &s, bool) {
                QList<std::pair<QString, QString>> walls;
                for (const Furn::WallStyle &wall : Furn::walls())
                    walls.append({wall.id, wall.label});
                return swatchCards(s, QStringLiteral("wall"), walls, furnish::wallOf(*s.store().style()), "wall");
            };
        } else if (name == u"Окна") {
            build = [](FurnishSheet &s, bool) {
                static const QList<std::pair<QString, QString>> windows = {
                    {"classic", "Обычные"}, {"panorama", "Витражи в пол"}, {"loft", "Лофт в клетку"},
                    {"arch", "Арочные"},    {"round", "Круглые"},          {"none", "Без окон"}};
                return swatchCards(s, QStringLiteral("window"), windows, furnish::windowsOf(*s.store().style()), "windows");
            };
        } else if (name == u"Вокруг офиса") {
            build = [](FurnishSheet &s, bool) {
                static const QList<std::pair<QString, QString>> outside = {{"city", "Город"},
                                                                           {"park", "Природа"},
                                                                           {"towers", "Небоскрёбы"},
                                                                           {"cottages", "Частный сектор"},
                                                                           {"none", "Пусто"}};
                return swatchCards(s, QStringLiteral("outside"), outside, furnish::outsideOf(*s.store().style()), "outside");
            };
        } else if (name == kOfficeArt) {
            lazy = true;
            header = FurnishSheet::section(QStringLiteral("Тяни по стене"), QStringLiteral("окно под картиной уберётся"));
            build = [](FurnishSheet &s, bool pictures) {
                const Json &style = *s.store().style();
                const QStringList hung = furnish::hungArt(style);
                QList<FurnishCardSpec> cards;
                FurnishCardSpec none = s.card({}, QStringLiteral("Без картин"), s.iconPicture(icons::close), hung.isEmpty(),
                                              1, [&s] { s.setOffice(QStringLiteral("art"), Json::array()); });
                none.pending = hung.isEmpty() && s.pending("art");
                cards.append(none);
                for (const Furn::ArtEntry &art : Furn::art()) {
                    const bool selected = hung.contains(art.id);
                    FurnishCardSpec card = s.card(art.id, art.title, pictures ? artPicture(art.id) : QPixmap(), selected,
                                                  1, [&s, id = art.id] {
                                                      s.setOffice(QStringLiteral("art"),
                                                                  furnish::toggledArt(*s.store().style(), id));
                                                  });
                    // On its way when the engine's confirmed list says otherwise.
                    const FurnishSave *save = s.store().furnishSaving().find(FurnishMap::office());
                    const Json confirmed = save && save->confirmed ? *save->confirmed : Json::object();
                    card.pending = save && furnish::hungArt(confirmed).contains(art.id) != selected;
                    cards.append(card);
                }
                return cards;
            };
        } else if (name == u"Пол офиса") {
            build = [](FurnishSheet &s, bool) {
                return catalogueCards(s, floorsShown(s), furnish::floorOf(*s.store().style()), "floor", true,
                                      [&s](const QString &id) { s.setOffice(QStringLiteral("floor"), Json(toStd(id))); });
            };
        } else if (name == u"Вид графики") {
            build = [](FurnishSheet &s, bool) {
                const bool art = s.store().artStyle();
                QList<FurnishCardSpec> cards;
                const std::pair<QString, QString> kinds[] = {{"art", "Рисованный"}, {"blocks", "Как раньше"}};
                for (const auto &kindChoice : kinds) {
                    const QString id = kindChoice.first;
                    const QString &label = kindChoice.second;
                    const bool selected = (id == u"art") == art;
                    const QPixmap picture = id == u"art" ? catalogueItemPicture(*Furn::decorItem(QStringLiteral("sofa")), false, VekTheme::vek(&s))
                                                         : s.iconPicture(icons::cube);
                    FurnishCardSpec card = s.card(id, label, picture, selected, 1, [&s, id] {
                        s.setOffice(QStringLiteral("render"), Json(toStd(id)));
                    });
                    card.pending = selected && s.pending("render");
                    cards.append(card);
                }
                return cards;
            };
        }
    } else if (kind == Kind::dept) {
        const auto dept = [](FurnishSheet &s, const char *key, const QList<Furn::FurnItem> &items, const QString &current,
                             bool floorForm) {
            return catalogueCards(s, items, current, key, floorForm, [&s, key](const QString &id) {
                s.setDept(QString::fromLatin1(key), Json(toStd(id)));
            });
        };
        if (name == u"Пол")
            build = [dept](FurnishSheet &s, bool) {
                return dept(s, "floor", floorsShown(s), furnish::floorOf(s.deptStyle()), true);
            };
        else if (name == u"Столы")
            build = [dept](FurnishSheet &s, bool) {
                return dept(s, "desk", Furn::desks(), furnish::deskOf(s.deptStyle()), false);
            };
        else if (name == u"Стулья")
            build = [dept](FurnishSheet &s, bool) {
                return dept(s, "chair", Furn::chairs(), furnish::chairOf(s.deptStyle()), false);
            };
    } else {
        if (name == u"Стол")
            build = [picture](FurnishSheet &s, bool) {
                return seatCards(s, "desk", QStringLiteral("Как в отделе"), s.iconPicture(icons::people), Furn::desks(),
                                 picture);
            };
        else if (name == u"Стул")
            build = [picture](FurnishSheet &s, bool) {
                return seatCards(s, "chair", QStringLiteral("Как в отделе"), s.iconPicture(icons::people),
                                 Furn::chairs(), picture);
            };
        else if (name == u"Ковёр")
            build = [](FurnishSheet &s, bool) {
                return seatCards(s, "rug", QStringLiteral("Без ковра"), s.iconPicture(icons::close), Furn::rugs(),
                                 [](const Furn::FurnItem &rug) { return rugPicture(rug.id); });
            };
        else if (name == u"Слева" || name == u"Справа")
            build = [picture, left = name == u"Слева"](FurnishSheet &s, bool) {
                return seatCards(s, left ? "left" : "right", QStringLiteral("Пусто"), s.iconPicture(icons::close),
                                 besideDesk(), picture);
            };
    }
    if (!build)
        return nullptr;
    return new CatalogueTab(sheet, std::move(build), lazy, header);
}

} // namespace vek
