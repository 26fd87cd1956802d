#include "vek_office/office/scene_office.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"

namespace vek {

namespace {

QImage imageOf(const Picture &picture)
{
    return picture.value<QImage>();
}

const Json &emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

} // namespace

const AgentState &SceneOffice::idleAgent()
{
    static const AgentState idle;
    return idle;
}

StoreOffice::StoreOffice(VekStore &store)
    : m_store(store)
{
}

StoreOffice::~StoreOffice() = default;

double StoreOffice::now() const { return m_store.now(); }
qint64 StoreOffice::nowMs() const { return Clock::get()->nowMs(); }
bool StoreOffice::isNight() const { return m_store.isNight(); }
QSizeF StoreOffice::size() const { return m_store.size; }
QSizeF StoreOffice::houseSize() const { return m_store.houseSize(); }
const QList<Staff> &StoreOffice::staff() const { return m_store.staff; }
const OrderedMap<Dept> &StoreOffice::depts() const { return m_store.depts; }
const QHash<QString, QPointF> &StoreOffice::deskSeats() const { return m_store.deskSeats; }
const QSet<QString> &StoreOffice::turned() const { return m_store.turned; }
const QSet<QString> &StoreOffice::fired() const { return m_store.fired; }
QStringList StoreOffice::deskIds(const QString &deptId) const { return m_store.deskIds(deptId); }
double StoreOffice::deskHw(const QString &staffId) const { return m_store.deskHw(staffId); }
QList<const Json *> StoreOffice::deptItems(const QString &deptId) const { return m_store.deptItems(deptId); }
QString StoreOffice::director() const { return m_store.director; }
QString StoreOffice::directorName() const { return m_store.directorName(); }
QString StoreOffice::shortName() const { return m_store.shortName; }

const Json &StoreOffice::style() const
{
    const std::shared_ptr<const Json> style = m_store.style();
    // The store keeps its style document alive until it is replaced, which never happens
    // during a frame.
    return style && style->is_object() ? *style : emptyObject();
}

bool StoreOffice::artStyle() const { return m_store.artStyle(); }
bool StoreOffice::artMode() const { return m_store.artMode; }
std::optional<QString> StoreOffice::arrangeDept() const { return m_store.arrangeDept; }
std::optional<int> StoreOffice::arrangeItem() const { return m_store.arrangeItem; }
std::optional<int> StoreOffice::dragItem() const { return m_store.dragItem; }

const AgentState &StoreOffice::agent(const QString &staffId) const
{
    const AgentState *state = m_store.agents.find(staffId);
    return state ? *state : idleAgent();
}

const QList<VekTask> &StoreOffice::tasks() const { return m_store.tasks; }
const OrderedMap<QString> &StoreOffice::closedBubbles() const { return m_store.closedBubbles(); }
QImage StoreOffice::icon(const QString &name) const { return imageOf(m_store.icons.value(name)); }

std::optional<Sticker> StoreOffice::sticker(const QString &staffId) const
{
    const Sticker *found = m_store.stickers.find(staffId);
    return found ? std::optional<Sticker>(*found) : std::nullopt;
}

QImage StoreOffice::stickerImage(const QString &staffId) const
{
    return imageOf(m_store.stickerImages.value(staffId));
}

const QList<Flight> &StoreOffice::flights() const { return m_store.flights; }
QList<Visitor> StoreOffice::visitorsOf(const QString &staffId) const { return m_store.visitorsOf(staffId); }
QList<const PartnerOffice *> StoreOffice::sidePartners() const { return m_store.sidePartners(); }
const PartnerOffice *StoreOffice::floorPartner() const { return m_store.floorPartner(); }
const PartnerOffice *StoreOffice::viewedPartner() const { return m_store.viewedPartner(); }

const SceneOffice *StoreOffice::mirrorOf(const PartnerOffice &partner) const
{
    VekStore *mirror = m_store.mirrorOf(partner);
    if (!mirror)
        return nullptr;
    std::shared_ptr<StoreOffice> &view = m_mirrors[mirror];
    if (!view)
        view = std::make_shared<StoreOffice>(*mirror);
    return view.get();
}

QString StoreOffice::mirrorDirector() const { return m_store.mirrorDirector; }
bool StoreOffice::petIsDog() const { return m_store.petIsDog(); }
QString StoreOffice::petName() const { return m_store.petName(); }
double StoreOffice::lastMeowAt() const { return m_store.lastMeowAt; }

} // namespace vek
