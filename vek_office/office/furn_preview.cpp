#include "vek_office/office/furn_preview.h"

#include "vek_office/core/store/store.h"
#include "vek_office/office/camera.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_office.h"

#include <QPainter>

#include <algorithm>

namespace vek {

namespace {

// An empty office in the plain style: no staff, no departments, day, no pictures, so
// whatever is drawn in it takes its vector form.
class EmptyOffice final : public SceneOffice {
public:
    double now() const override { return 0; }
    qint64 nowMs() const override { return 0; }
    bool isNight() const override { return false; }
    QSizeF size() const override { return {10, 10}; }
    QSizeF houseSize() const override { return {10, 10}; }
    const QList<Staff> &staff() const override { return m_staff; }
    const OrderedMap<Dept> &depts() const override { return m_depts; }
    const QHash<QString, QPointF> &deskSeats() const override { return m_seats; }
    const QSet<QString> &turned() const override { return m_ids; }
    const QSet<QString> &fired() const override { return m_ids; }
    QStringList deskIds(const QString &) const override { return {}; }
    double deskHw(const QString &) const override { return 1.1; }
    QList<const Json *> deptItems(const QString &) const override { return {}; }
    QString director() const override { return {}; }
    QString directorName() const override { return {}; }
    QString shortName() const override { return {}; }
    const Json &style() const override { return m_style; }
    bool artStyle() const override { return false; }
    bool artMode() const override { return false; }
    std::optional<QString> arrangeDept() const override { return std::nullopt; }
    std::optional<int> arrangeItem() const override { return std::nullopt; }
    std::optional<int> dragItem() const override { return std::nullopt; }
    const AgentState &agent(const QString &) const override { return idleAgent(); }
    const QList<VekTask> &tasks() const override { return m_tasks; }
    const OrderedMap<QString> &closedBubbles() const override { return m_bubbles; }
    QImage icon(const QString &) const override { return {}; }
    std::optional<Sticker> sticker(const QString &) const override { return std::nullopt; }
    QImage stickerImage(const QString &) const override { return {}; }
    const QList<Flight> &flights() const override { return m_flights; }
    QList<Visitor> visitorsOf(const QString &) const override { return {}; }
    QList<const PartnerOffice *> sidePartners() const override { return {}; }
    const PartnerOffice *floorPartner() const override { return nullptr; }
    const PartnerOffice *viewedPartner() const override { return nullptr; }
    const SceneOffice *mirrorOf(const PartnerOffice &) const override { return nullptr; }
    QString mirrorDirector() const override { return {}; }
    bool petIsDog() const override { return false; }
    QString petName() const override { return {}; }
    double lastMeowAt() const override { return 0; }

private:
    QList<Staff> m_staff;
    OrderedMap<Dept> m_depts;
    QHash<QString, QPointF> m_seats;
    QSet<QString> m_ids;
    Json m_style = Json::object();
    QList<VekTask> m_tasks;
    OrderedMap<QString> m_bubbles;
    QList<Flight> m_flights;
};

// The room a thing takes in its own axes: x across, z front to back, y up.
struct Extent {
    double x0, x1, z0, z1, y1;
};

Extent extentOf(const Furn::FurnItem &item)
{
    switch (item.kind) {
    case Furn::FurnKind::desk: {
        const double hw = (item.id == QLatin1String("boss") ? 2.8 : 2.2) / 2;
        return {-hw, hw, 0.25, 1.3, 1.1};
    }
    case Furn::FurnKind::chair:
        return {-0.45, 0.45, -0.5, 0.35, 1.65};
    default:
        return {-item.width / 2, item.width / 2, -item.depth / 2, item.depth / 2, item.height * 1.1};
    }
}

} // namespace

QImage furnVectorPicture(const Furn::FurnItem &item, QSizeF size, qreal ratio, const VekColors &colors)
{
    if (item.kind == Furn::FurnKind::rug || item.kind == Furn::FurnKind::floor || size.isEmpty())
        return {};
    static const EmptyOffice office;

    // The thing's corners at zoom 1 give the zoom that fits it and the shift that centres it.
    Cam cam;
    cam.zoom = 1;
    cam.prep();
    const Extent e = extentOf(item);
    QRectF bounds;
    for (const double x : {e.x0, e.x1})
        for (const double z : {e.z0, e.z1})
            for (const double y : {0.0, e.y1}) {
                const QPointF at = cam.p(x, y, z);
                bounds = bounds.isNull() ? QRectF(at, QSizeF(0.001, 0.001)) : bounds.united(QRectF(at, QSizeF(0.001, 0.001)));
            }
    cam.zoom = std::min(size.width() / bounds.width(), size.height() / bounds.height()) * 0.92;
    cam.viewport = size;
    cam.prep();
    const QPointF centre(size.width() / 2, size.height() / 2);
    const QPointF shift = centre - QPointF(cam.cx + bounds.center().x() * cam.zoom, cam.cy + bounds.center().y() * cam.zoom);

    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(shift);
    OfficePainter painter(cam, colors, std::nullopt, office);
    painter.c = &canvas;
    if (item.kind == Furn::FurnKind::desk || item.kind == Furn::FurnKind::chair)
        painter._seatPart(item.kind == Furn::FurnKind::desk, item.id);
    else
        painter._furn(item, 0, 0, false);
    canvas.end();
    return image;
}

} // namespace vek
