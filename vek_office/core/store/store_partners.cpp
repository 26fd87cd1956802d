// VekStore: partner offices. The scene asks every frame which partners stand beside the
// office or above it and draws a partner that shares its departments from a read-only
// mirror store, built from the partner's shared block and rebuilt only when its "t" moves;
// its statuses and stickers follow the partner records when they change.

#include "vek_office/core/account/img_cache.h"
#include "vek_office/core/records/director_guard.h"
#include "vek_office/core/store/partner_mirror.h"
#include "vek_office/core/store/store.h"
#include "vek_office/core/base/log.h"

#include <QPointer>

namespace vek {

namespace {

constexpr qint64 kPartnerCallTimeoutMs = 30'000;

const Json &sharedAvatars(const PartnerOffice &partner)
{
    static const Json none = Json::object();
    if (!partner.theirs || !partner.theirs->is_object())
        return none;
    const auto avatars = partner.theirs->find("avatars");
    return avatars != partner.theirs->end() && avatars->is_object() ? *avatars : none;
}

} // namespace

QList<const PartnerOffice *> VekStore::sidePartners() const
{
    return vek::sidePartners(partners);
}

const PartnerOffice *VekStore::floorPartner() const
{
    return vek::floorPartner(partners);
}

const PartnerOffice *VekStore::viewedPartner() const
{
    return vek::viewedPartner(partners, floorView);
}

QSizeF VekStore::houseSize() const
{
    return vek::houseSize(size, floorPartner());
}

VekStore *VekStore::mirrorOf(const PartnerOffice &partner)
{
    if (!partner.rich())
        return nullptr;
    const qint64 t = mirrorStamp(partner);
    auto cached = mirrors.constFind(partner.id);
    if (cached == mirrors.cend() || cached->first != t) {
        // A partner whose shared data cannot be read is remembered as such (no mirror)
        // until its "t" moves, instead of being built again on every frame.
        std::shared_ptr<VekStore> mirror = std::make_shared<VekStore>(prefs);
        {
            // Building a mirror applies a partner's meta, which sets the director id.
            const DirectorGuard guard;
            try {
                const Json meta = mirrorMeta(partner);
                mirror->_applyMeta(meta);
                mirror->mirrorDirector = toQString(meta["director"].get<std::string>());
            } catch (...) {
                mirror.reset();
            }
        }
        if (mirror) {
            _mirrorStickers(*mirror, sharedAvatars(partner));
            _mirrorStatus(*mirror, partner);
        }
        cached = mirrors.insert(partner.id, {t, std::move(mirror)});
    }
    return cached->second.get();
}

void VekStore::_syncMirrors()
{
    for (const PartnerOffice &partner : std::as_const(partners)) {
        const auto cached = mirrors.constFind(partner.id);
        if (!partner.rich() || cached == mirrors.cend() || !cached->second || cached->first != mirrorStamp(partner))
            continue; // no mirror yet, or one that the next mirrorOf builds again
        _mirrorStickers(*cached->second, sharedAvatars(partner));
        _mirrorStatus(*cached->second, partner);
    }
}

void VekStore::_mirrorStatus(VekStore &mirror, const PartnerOffice &partner)
{
    for (const PartnerStaff &member : partner.staff)
        mirror.agent(member.id).status = member.status;
}

void VekStore::_mirrorStickers(VekStore &mirror, const Json &avatars)
{
    for (auto it = avatars.begin(); it != avatars.end(); ++it) {
        const Json &value = it.value();
        if (!value.is_object())
            continue;
        const auto src = value.find("src");
        if (src == value.end() || !src->is_string())
            continue;
        const QString source = toQString(src->get<std::string>());
        // The name goes into an engine URL and a cache key: plain names only.
        if (!avatarSourceOk(source))
            continue;
        if (const auto picture = mirrorImages.constFind(source); picture != mirrorImages.cend()) {
            mirror.stickerImages.insert(toQString(it.key()), *picture);
        } else if (!mirrorLoading.contains(source)) {
            mirrorLoading.insert(source);
            const auto v = value.find("v");
            fetchMirrorAvatar(source, v == value.end() ? QString() : textFormOf(*v));
        }
    }
}

QCoro::Task<> VekStore::fetchMirrorAvatar(QString source, QString version)
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    const bool sample = client.isDemo();
    const QString key = QStringLiteral("avatar-lib:%1:%2").arg(source, version);
    std::optional<QByteArray> bytes;
    if (!sample)
        bytes = ImgCache::read(key);
    if (!bytes) {
        const QString url = client.uri(QStringLiteral("/avatars/") + source + QStringLiteral(".png"),
                                       {{QStringLiteral("v"), version}})
                                .toString();
        bytes = co_await client.bytes(url);
        // Nothing came: the source stays marked as loading and is not asked for again.
        if (!bytes || !self)
            co_return;
        if (!sample)
            ImgCache::write(key, *bytes);
    }
    if (!self)
        co_return;
    const Picture picture = co_await decodePictureOffThread(*bytes, kStickerSide);
    if (!self)
        co_return;
    if (picture.isNull()) {
        // Asked for on every frame, a picture that never decodes would be fetched again and
        // again: it stays marked as loading for this run, and its cached copy goes so that
        // the next run fetches it afresh.
        if (!sample)
            ImgCache::remove(key);
        co_return;
    }
    mirrorImages.insert(source, picture);
    mirrorLoading.remove(source);
    _syncMirrors();
    notify();
}

QCoro::Task<> VekStore::loadPartners()
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    try {
        const Json reply = co_await client.get(QStringLiteral("/api/partner"));
        if (!self)
            co_return;
        _putPartners(reply);
        notify();
    } catch (...) {
        // The partner list stays as it was.
        logPassedOver(lcStore(), "partner list load failed", std::current_exception());
    }
}

QCoro::Task<std::pair<std::optional<QString>, std::optional<Json>>> VekStore::partnerCall(PartnerOp operation, Json body)
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    Json reply;
    try {
        reply = co_await client.post(QStringLiteral("/api/partner/") + QLatin1String(wireName(operation)), std::move(body), kPartnerCallTimeoutMs);
    } catch (...) {
        co_return std::pair{std::optional<QString>(failureText(std::current_exception())), std::optional<Json>()};
    }
    if (!reply.is_object())
        co_return std::pair{std::optional<QString>(QString::fromUtf8(kNoLinkText)), std::optional<Json>()};
    if (self) {
        if (const auto block = reply.find("partner"); block != reply.end()) {
            _putPartners(*block);
            notify();
        }
    }
    co_return std::pair{std::optional<QString>(), std::optional<Json>(std::move(reply))};
}

} // namespace vek
