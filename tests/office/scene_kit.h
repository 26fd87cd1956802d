#pragma once

// A small office for scene tests: everything a frame reads, held in plain fields, with a
// fixed scene time and night. Helpers build departments and staff and paint frames.

#include "recording_device.h"

#include "vek_office/core/store/store.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_office.h"

#include <QImage>

#include <algorithm>
#include <stdexcept>

namespace vektest {

class SceneFake final : public vek::SceneOffice {
public:
    double t = 12.5;
    qint64 ms = 1700000000000;
    bool nightOn = false;
    QSizeF ownSize{41, 29};
    QSizeF house{41, 29};
    QList<vek::Staff> staffList;
    vek::OrderedMap<vek::Dept> deptMap;
    QHash<QString, QPointF> seats;
    QSet<QString> turnedSet;
    QSet<QString> firedSet;
    vek::Json styleMap = vek::Json::object();
    bool art = true;
    bool artModeOn = false;
    QHash<QString, vek::AgentState> agents;
    QList<vek::VekTask> taskList;
    vek::OrderedMap<QString> closed;
    QList<vek::Flight> flightList;
    QList<vek::PartnerOffice> sides;
    std::optional<vek::PartnerOffice> floorOne;
    QString directorId = QStringLiteral("tavo");
    QString directorShown = QStringLiteral("Директор");
    QString shortShown = QStringLiteral("Vek");
    std::optional<QString> arranged;
    std::optional<int> arrangedItem;
    std::optional<int> draggedItem;
    QHash<QString, QImage> icons;
    QHash<QString, vek::Sticker> stickers;
    QHash<QString, QImage> stickerImages;
    QList<vek::Visitor> visitorList;
    bool dog = false;
    double meowAt = -99;
    // A partner's office as its mirror (another fake), the viewed partner floor, and a size
    // read that fails (a drawing that throws).
    const vek::SceneOffice *mirror = nullptr;
    QString mirrorBoss;
    std::optional<vek::PartnerOffice> viewed;
    bool brokenSize = false;

    double now() const override { return t; }
    qint64 nowMs() const override { return ms; }
    bool isNight() const override { return nightOn; }
    QSizeF size() const override
    {
        if (brokenSize)
            throw std::runtime_error("size");
        return ownSize;
    }
    QSizeF houseSize() const override { return house; }
    const QList<vek::Staff> &staff() const override { return staffList; }
    const vek::OrderedMap<vek::Dept> &depts() const override { return deptMap; }
    const QHash<QString, QPointF> &deskSeats() const override { return seats; }
    const QSet<QString> &turned() const override { return turnedSet; }
    const QSet<QString> &fired() const override { return firedSet; }
    QStringList deskIds(const QString &deptId) const override
    {
        QStringList out;
        for (const vek::Staff &s : staffList)
            if (s.dept == deptId && seats.contains(s.id) && !firedSet.contains(s.id))
                out.append(s.id);
        return out;
    }
    double deskHw(const QString &staffId) const override { return staffId == directorId ? 1.6 : 1.25; }
    QList<const vek::Json *> deptItems(const QString &deptId) const override
    {
        QList<const vek::Json *> out;
        const vek::Dept *dept = deptMap.find(deptId);
        const vek::Json *items = dept ? vek::member(dept->style, "items") : nullptr;
        if (items && items->is_array())
            for (const vek::Json &entry : *items)
                if (entry.is_object())
                    out.append(&entry);
        return out;
    }
    QString director() const override { return directorId; }
    QString directorName() const override { return directorShown; }
    QString shortName() const override { return shortShown; }
    const vek::Json &style() const override { return styleMap; }
    bool artStyle() const override { return art; }
    bool artMode() const override { return artModeOn; }
    std::optional<QString> arrangeDept() const override { return arranged; }
    std::optional<int> arrangeItem() const override { return arranged ? arrangedItem : std::nullopt; }
    std::optional<int> dragItem() const override { return draggedItem; }
    const vek::AgentState &agent(const QString &staffId) const override
    {
        const auto found = agents.constFind(staffId);
        return found == agents.cend() ? idleAgent() : *found;
    }
    const QList<vek::VekTask> &tasks() const override { return taskList; }
    const vek::OrderedMap<QString> &closedBubbles() const override { return closed; }
    QImage icon(const QString &name) const override { return icons.value(name); }
    std::optional<vek::Sticker> sticker(const QString &id) const override
    {
        const auto found = stickers.constFind(id);
        return found == stickers.cend() ? std::nullopt : std::optional<vek::Sticker>(*found);
    }
    QImage stickerImage(const QString &id) const override { return stickerImages.value(id); }
    const QList<vek::Flight> &flights() const override { return flightList; }
    QList<vek::Visitor> visitorsOf(const QString &id) const override
    {
        QList<vek::Visitor> out;
        for (const vek::Visitor &v : visitorList)
            if (v.agent == id && !v.gone(ms))
                out.append(v);
        std::stable_sort(out.begin(), out.end(), [](const vek::Visitor &a, const vek::Visitor &b) { return a.at < b.at; });
        return out;
    }
    QList<const vek::PartnerOffice *> sidePartners() const override
    {
        QList<const vek::PartnerOffice *> out;
        for (const vek::PartnerOffice &p : sides)
            out.append(&p);
        return out;
    }
    const vek::PartnerOffice *floorPartner() const override { return floorOne ? &*floorOne : nullptr; }
    const vek::PartnerOffice *viewedPartner() const override { return viewed ? &*viewed : nullptr; }
    const vek::SceneOffice *mirrorOf(const vek::PartnerOffice &) const override { return mirror; }
    QString mirrorDirector() const override { return mirrorBoss; }
    bool petIsDog() const override { return dog; }
    QString petName() const override { return dog ? QStringLiteral("Снежок") : QStringLiteral("Томас"); }
    double lastMeowAt() const override { return meowAt; }

    void addDept(const QString &id, vek::Rgb colour, double x, double z, double w, double d)
    {
        vek::Dept dept;
        dept.id = id;
        dept.name = id;
        dept.color = colour;
        dept.x = x;
        dept.y = z;
        dept.w = w;
        dept.h = d;
        deptMap.insert(id, dept);
    }
    // A staff member of a department, seated at (x, z) unless seat is false.
    void addStaff(const QString &id, const QString &dept, double x, double z, bool seat = true)
    {
        vek::Staff s;
        s.id = id;
        s.name = id;
        s.dept = dept;
        staffList.append(s);
        if (seat)
            seats.insert(id, QPointF(x, z));
    }
    void setStatus(const QString &id, const QString &status, const QString &activity = QString())
    {
        agents[id].status = status;
        agents[id].activity = activity;
    }
};

// The usual little office: two departments, three seated staff.
inline void smallOffice(SceneFake &office)
{
    office.addDept(QStringLiteral("dir"), 0xFFC8B6A6u, 1, 1, 11, 9);
    office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 13, 1, 22, 11);
    office.addStaff(QStringLiteral("tavo"), QStringLiteral("dir"), 5, 5);
    office.addStaff(QStringLiteral("d1"), QStringLiteral("dev"), 17, 5);
    office.addStaff(QStringLiteral("d2"), QStringLiteral("dev"), 23, 5);
}

// A camera fitted to the house of an office for a viewport.
inline vek::Cam fittedCam(const vek::SceneOffice &office, QSizeF viewport)
{
    vek::Cam cam;
    cam.viewport = viewport;
    const QSizeF house = office.houseSize();
    const vek::Cam::Fit fit = vek::Cam::fit(QRectF(0, 0, house.width(), house.height()), viewport, QMarginsF(),
                                            cam.yaw, cam.pitch);
    cam.focus = fit.focus;
    cam.zoom = fit.zoom;
    cam.prep();
    return cam;
}

// One frame into a premultiplied image of that logical size and ratio.
inline QImage paintFrame(const vek::SceneOffice &office, vek::Cam &cam, QSize size, bool dark = false,
                         double ratio = 1, std::optional<QString> focus = std::nullopt,
                         QColor background = Qt::transparent)
{
    QImage image(QSize(int(size.width() * ratio), int(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter canvas(&image);
    vek::OfficePainter painter(cam, vek::VekColors::of(dark), std::move(focus), office);
    painter.paint(canvas, QSizeF(size));
    return image;
}

// Hands add the difference of every channel of every pixel of two images of one size;
// false when their sizes differ.
template <typename Add>
bool eachChannelDiff(const QImage &a, const QImage &b, Add add)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            add(std::abs(qRed(p[col]) - qRed(q[col])));
            add(std::abs(qGreen(p[col]) - qGreen(q[col])));
            add(std::abs(qBlue(p[col]) - qBlue(q[col])));
            add(std::abs(qAlpha(p[col]) - qAlpha(q[col])));
        }
    }
    return true;
}

// The largest difference of any channel between two images of one size.
inline int maxChannelDiff(const QImage &a, const QImage &b)
{
    int worst = 0;
    return eachChannelDiff(a, b, [&worst](int d) { worst = std::max(worst, d); }) ? worst : 256;
}

// The mean difference of all channels between two images of one size.
inline double meanChannelDiff(const QImage &a, const QImage &b)
{
    double sum = 0;
    if (a.isNull() || !eachChannelDiff(a, b, [&sum](int d) { sum += d; }))
        return 256;
    return sum / (4.0 * a.width() * a.height());
}

} // namespace vektest
