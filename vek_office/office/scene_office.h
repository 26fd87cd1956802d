#pragma once

// SceneOffice: the office as the painted scene reads it.
//
// Painters never touch VekStore: they read this narrow, read-only view of what a frame
// needs. Every member is const and nothing here changes the office: agent() of an unknown
// id gives a default idle state without adding one, pictures come decoded as QImage, and
// the clock is part of the view, so a frame is a function of this object and nothing else.
//
// StoreOffice answers it for a VekStore: the live office and, through the same class, the
// read-only mirror stores of partner offices (mirrorOf). Tests and previews give a small
// implementation of their own with fixed time and night.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/ordered_map.h"
#include "vek_office/core/records/models.h"
#include "vek_office/core/records/partner_models.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vek {

class VekStore;
struct Flight;

class SceneOffice {
public:
    virtual ~SceneOffice() = default;

    // Time and frame
    virtual double now() const = 0;    // scene seconds of the office's stopwatch
    virtual qint64 nowMs() const = 0;  // the device clock, milliseconds since the epoch
    virtual bool isNight() const = 0;

    // Office and layout
    virtual QSizeF size() const = 0;
    virtual QSizeF houseSize() const = 0;
    virtual const QList<Staff> &staff() const = 0;
    virtual const OrderedMap<Dept> &depts() const = 0;
    virtual const QHash<QString, QPointF> &deskSeats() const = 0;
    virtual const QSet<QString> &turned() const = 0;
    virtual const QSet<QString> &fired() const = 0;
    bool isFired(const QString &staffId) const { return fired().contains(staffId); }
    virtual QStringList deskIds(const QString &deptId) const = 0;
    virtual double deskHw(const QString &staffId) const = 0;
    virtual QList<const Json *> deptItems(const QString &deptId) const = 0;
    virtual QString director() const = 0;
    virtual QString directorName() const = 0;
    virtual QString shortName() const = 0;
    // The office style map (an empty object when none).
    virtual const Json &style() const = 0;
    // False when the style's "render" is "blocks".
    virtual bool artStyle() const = 0;

    // Furnishing, as the office view and the furnishing sheet set it
    virtual bool artMode() const = 0;
    virtual std::optional<QString> arrangeDept() const = 0;
    virtual std::optional<int> arrangeItem() const = 0;
    virtual std::optional<int> dragItem() const = 0;

    // Agents, tasks and bubbles
    virtual const AgentState &agent(const QString &staffId) const = 0;
    virtual const QList<VekTask> &tasks() const = 0;
    virtual const OrderedMap<QString> &closedBubbles() const = 0;
    virtual QImage icon(const QString &name) const = 0;
    virtual std::optional<Sticker> sticker(const QString &staffId) const = 0;
    virtual QImage stickerImage(const QString &staffId) const = 0;
    virtual const QList<Flight> &flights() const = 0;

    // Visitors: still there at nowMs(), oldest first.
    virtual QList<Visitor> visitorsOf(const QString &staffId) const = 0;

    // Partners
    virtual QList<const PartnerOffice *> sidePartners() const = 0;
    virtual const PartnerOffice *floorPartner() const = 0;
    virtual const PartnerOffice *viewedPartner() const = 0;
    // The partner's office as a scene reads it, or nullptr when it shares no departments.
    virtual const SceneOffice *mirrorOf(const PartnerOffice &partner) const = 0;
    virtual QString mirrorDirector() const = 0;

    // Pet
    virtual bool petIsDog() const = 0;
    virtual QString petName() const = 0;
    virtual double lastMeowAt() const = 0;

    // The default state of an agent the office has no state for.
    static const AgentState &idleAgent();
};

// The scene's view of a VekStore (the live office or a partner's mirror store).
class StoreOffice final : public SceneOffice {
public:
    explicit StoreOffice(VekStore &store);
    ~StoreOffice() override;

    VekStore &store() const { return m_store; }

    double now() const override;
    qint64 nowMs() const override;
    bool isNight() const override;
    QSizeF size() const override;
    QSizeF houseSize() const override;
    const QList<Staff> &staff() const override;
    const OrderedMap<Dept> &depts() const override;
    const QHash<QString, QPointF> &deskSeats() const override;
    const QSet<QString> &turned() const override;
    const QSet<QString> &fired() const override;
    QStringList deskIds(const QString &deptId) const override;
    double deskHw(const QString &staffId) const override;
    QList<const Json *> deptItems(const QString &deptId) const override;
    QString director() const override;
    QString directorName() const override;
    QString shortName() const override;
    const Json &style() const override;
    bool artStyle() const override;
    bool artMode() const override;
    std::optional<QString> arrangeDept() const override;
    std::optional<int> arrangeItem() const override;
    std::optional<int> dragItem() const override;
    const AgentState &agent(const QString &staffId) const override;
    const QList<VekTask> &tasks() const override;
    const OrderedMap<QString> &closedBubbles() const override;
    QImage icon(const QString &name) const override;
    std::optional<Sticker> sticker(const QString &staffId) const override;
    QImage stickerImage(const QString &staffId) const override;
    const QList<Flight> &flights() const override;
    QList<Visitor> visitorsOf(const QString &staffId) const override;
    QList<const PartnerOffice *> sidePartners() const override;
    const PartnerOffice *floorPartner() const override;
    const PartnerOffice *viewedPartner() const override;
    const SceneOffice *mirrorOf(const PartnerOffice &partner) const override;
    QString mirrorDirector() const override;
    bool petIsDog() const override;
    QString petName() const override;
    double lastMeowAt() const override;

private:
    VekStore &m_store;
    // One view per mirror store; the store keeps the mirrors themselves.
    mutable QHash<const VekStore *, std::shared_ptr<StoreOffice>> m_mirrors;
};

} // namespace vek
