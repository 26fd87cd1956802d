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

// The thing drawn at the origin on canvas, by a camera at zoom whose viewport is size.
void drawItem(const Furn::FurnItem &item, QPainter &canvas, double zoom, QSizeF size, const VekColors &colors)
{
    static const EmptyOffice office;
    Cam cam;
    cam.zoom = zoom;
    cam.viewport = size;
    cam.prep();
    OfficePainter painter(cam, colors, std::nullopt, office);
    painter.c = &canvas;
    if (item.kind == Furn::FurnKind::desk || item.kind == Furn::FurnKind::chair)
        painter._seatPart(item.kind == Furn::FurnKind::desk, item.id);
    else
        painter._furn(item, 0, 0, false);
}

// The rectangle of the pixels an image covers.
QRect covered(const QImage &image)
{
    QRect out;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                out |= QRect(x, y, 1, 1);
    }
    return out;
}

} // namespace

QImage furnVectorPicture(const Furn::FurnItem &item, QSizeF size, qreal ratio, const VekColors &colors)
{
    if (item.kind == Furn::FurnKind::rug || item.kind == Furn::FurnKind::floor || size.isEmpty())
        return {};
    // A first drawing at a known zoom shows how much room the thing takes; the second one is
    // scaled to fit with a margin and moved to the middle.
    constexpr double probeZoom = 100;
    const QSizeF probeSize(800, 800);
    QImage probe(probeSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter canvas(&probe);
        drawItem(item, canvas, probeZoom, probeSize, colors);
    }
    const QRect drawn = covered(probe);
    if (drawn.isEmpty())
        return {};
    const double zoom = probeZoom * std::min(size.width() * 0.9 / drawn.width(), size.height() * 0.9 / drawn.height());
    const QPointF fromCentre = (QRectF(drawn).center() - QPointF(probeSize.width() / 2, probeSize.height() / 2)) / probeZoom;

    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(-fromCentre * zoom);
    drawItem(item, canvas, zoom, size, colors);
    canvas.end();
    return image;
}

} // namespace vek
