#include "vek_office/screens/office/furnish_screen.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/media/crop_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/furnish_card.h"
#include "vek_office/screens/office/furnish_maps.h"
#include "vek_office/widgets/platform/pickers.h"
#include "vek_office/widgets/theme.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <exception>

namespace vek {

namespace furnish {

namespace {

constexpr int artSide = 64;
constexpr qreal artBorder = 3;
constexpr qreal artCorner = 10;
const QColor artFrame = QColor::fromRgba(0xFF232323u);
const QColor kavoGround = QColor::fromRgba(0xFF1D1B18u);
const QColor letterGround = QColor::fromRgba(0xFF55606Eu);
const QString kavo = QStringLiteral("kavo");

QPixmap paintArt(const QImage &picture, const QString &letter, const QColor &ground)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    QPixmap out(QSize(artSide, artSide) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, artSide, artSide), artCorner, artCorner);
    p.fillPath(frame, artFrame);
    const QRectF inner(artBorder, artBorder, artSide - 2 * artBorder, artSide - 2 * artBorder);
    QPainterPath face;
    face.addRoundedRect(inner, artCorner - artBorder, artCorner - artBorder);
    p.setClipPath(face);
    if (!picture.isNull()) {
        // Covering the tile: the shorter side fills it, the rest is cut.
        const QSizeF size = picture.size().scaled(inner.size().toSize(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
        return out;
    }
    p.fillRect(inner, ground);
    p.setPen(Qt::white);
    p.setFont(nunito(28, 800));
    p.drawText(inner, Qt::AlignCenter, letter);
    return out;
}

} // namespace

std::optional<QString> letterOf(const Staff &member)
{
    if (member.badge && !member.badge->isEmpty())
        return *member.badge;
    if (!member.name.isEmpty())
        return member.name.left(member.name.at(0).isHighSurrogate() ? 2 : 1);
    return std::nullopt;
}

QStringList screenChoices(const VekStore &store, const Staff *member)
{
    QStringList out;
    for (const QString &name : store.iconFiles)
        if (!member || !member->icon || name != *member->icon)
            out.append(name);
    return out;
}

QPixmap screenArt(const VekStore &store, const std::optional<QString> &icon, const std::optional<QString> &letter)
{
    const QImage picture = icon ? store.icons.value(*icon).value<QImage>() : QImage();
    const bool isKavo = icon == kavo;
    const QString shown = isKavo ? kavo.left(1).toUpper() : letter.value_or(QStringLiteral("?"));
    // One preview per picture (by its cache key) or letter tile.
    const QString key = picture.isNull() ? QStringLiteral("%1|%2").arg(int(isKavo)).arg(shown)
                                         : QStringLiteral("img|%1").arg(picture.cacheKey());
    static QHash<QString, QPixmap> made;
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    const QPixmap art = paintArt(picture, shown, isKavo ? kavoGround : letterGround);
    made.insert(key, art);
    return art;
}

} // namespace furnish

FurnishScreenTab::FurnishScreenTab(FurnishSheet &sheet)
    : FurnishTab(sheet)
    , m_row(new FurnishRow(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_row);
}

void FurnishScreenTab::refresh()
{
    FurnishSheet &host = sheet();
    VekStore &store = host.store();
    const Staff *person = host.person();
    const std::optional<QString> letter = person ? furnish::letterOf(*person) : std::nullopt;
    const std::optional<QString> ownIcon = person ? person->icon : std::nullopt;
    const std::optional<QString> screen = furnish::textOf(host.seatFurniture(), "screen");
    const bool pending = host.pending("screen");
    QPointer<FurnishScreenTab> self(this);
    // Each icon is asked for once while the sheet is open: one that does not load keeps its
    // letter tile instead of being fetched again on every notification.
    const auto load = [&](const std::optional<QString> &name) {
        if (name && !m_asked.contains(*name)) {
            m_asked.insert(*name);
            store.loadIcon(*name);
        }
        return name;
    };

    QList<FurnishCardSpec> cards;
    cards.append(host.card(furnish::uploadCardId, host.uploading() ? furnish::uploadingLabel : QStringLiteral("Загрузить"),
                           iconPicture(icons::plus, VekTheme::vek(this).accent), false, 1, [self] {
                               if (self)
                                   self->uploadScreen();
                           }));
    const auto choice = [&](const QString &id, const QString &label, const QPixmap &picture,
                            std::optional<QString> value) {
        const bool selected = screen == value;
        FurnishCardSpec card = host.card(id, label, picture, selected, 1, [self, value] {
            if (self)
                self->sheet().setStaff(QStringLiteral("screen"), value ? std::optional<Json>(toStd(*value)) : std::nullopt);
        });
        card.pending = selected && pending;
        cards.append(card);
    };
    choice(QString(), QStringLiteral("Своя"), furnish::screenArt(store, load(ownIcon), letter), std::nullopt);
    choice(furnish::letterScreen, QStringLiteral("Буква"), furnish::screenArt(store, std::nullopt, letter),
           furnish::letterScreen);
    for (const QString &name : furnish::screenChoices(store, person))
        choice(name, name, furnish::screenArt(store, load(name), std::nullopt), name);
    m_row->setCards(cards);
}

QCoro::Task<> FurnishScreenTab::uploadScreen()
{
    if (sheet().uploading())
        co_return;
    QPointer<FurnishScreenTab> self(this);
    const auto shown = [&] { return self && sheet().isOpen(); };
    const QList<QByteArray> picked =
        co_await Pickers::get().pictures(this, 1, furnish::screenPictureWidth, furnish::screenPictureQuality);
    if (picked.isEmpty() || !shown())
        co_return;
    const QByteArray bytes = picked.first();
    if (QImage::fromData(bytes).isNull()) {
        sheet().err(furnish::uploadErrorPrefix + QStringLiteral("Картинка не открылась"));
        co_return;
    }
    Navigator *nav = navigatorFor(this);
    if (!nav)
        co_return;
    const std::optional<QByteArray> png = co_await pushForResult(*nav, new CropPage(bytes, furnish::screenIconSize));
    if (!png || !shown())
        co_return;

    // From here on the upload runs to its end even when the sheet goes: the store's side
    // of it still happens, only nothing is shown.
    sheet().setUploading(true);
    QPointer<VekStore> store(&sheet().store());
    const VekApi client = store->api;
    const QString staffId = sheet().scope().id;
    std::optional<QString> failure;
    QString name;
    try {
        QByteArray square = *png;
        name = co_await client.uploadIcon(std::move(square));
        if (!store)
            co_return;
        // Listed once, and told: the new card shows without waiting for the next meta.
        if (!store->iconFiles.contains(name)) {
            store->iconFiles = QStringList(store->iconFiles) << name;
            store->notify();
        }
        co_await store->loadIcon(name);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure && store) {
        const Staff *person = store->staffById(staffId);
        Json furniture = furnish::withKey(person ? person->furniture : Json::object(), "screen", Json(toStd(name)));
        const std::optional<QString> error = co_await store->furnishStaff(staffId, std::move(furniture));
        if (error && shown())
            sheet().err(*error);
    }
    if (failure && shown())
        sheet().err(furnish::uploadErrorPrefix + *failure);
    if (self)
        sheet().setUploading(false);
}

} // namespace vek
