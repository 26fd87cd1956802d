#include "vek_office/core/store/partner_mirror.h"

#include <algorithm>

namespace vek {

namespace {

// The value at key of a map, or nullptr when absent or null.
const Json *entry(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

void copyKey(Json &to, const Json &from, const char *key)
{
    if (const Json *v = entry(from, key))
        to[key] = *v;
}

Json valueOr(const Json &from, const char *key, Json missing)
{
    const Json *v = entry(from, key);
    return v ? *v : std::move(missing);
}

} // namespace

QList<const PartnerOffice *> sidePartners(const QList<PartnerOffice> &partners)
{
    QList<const PartnerOffice *> out;
    for (const PartnerOffice &p : partners)
        if (p.state == QLatin1String("on") && p.size && p.layout != QLatin1String("floor"))
            out.append(&p);
    return out;
}

const PartnerOffice *floorPartner(const QList<PartnerOffice> &partners)
{
    for (const PartnerOffice &p : partners)
        if (p.drawable() && p.layout == QLatin1String("floor"))
            return &p;
    return nullptr;
}

const PartnerOffice *viewedPartner(const QList<PartnerOffice> &partners, const std::optional<QString> &id)
{
    if (!id)
        return nullptr;
    for (const PartnerOffice &p : partners)
        if (p.id == *id && p.drawable())
            return &p;
    return nullptr;
}

QSizeF houseSize(QSizeF own, const PartnerOffice *floor)
{
    if (!floor || !floor->size)
        return own;
    return QSizeF(std::max(own.width(), floor->size->width()), std::max(own.height(), floor->size->height()));
}

qint64 mirrorStamp(const PartnerOffice &partner)
{
    if (!partner.theirs)
        return 0;
    const Json *t = entry(*partner.theirs, "t");
    return t ? wholeOf(*t).value_or(0) : 0;
}

Json mirrorMeta(const PartnerOffice &partner)
{
    const Json shared = partner.theirs.value_or(Json::object());

    Json depts = Json::object();
    if (const Json *list = entry(shared, "depts"); list && list->is_array()) {
        for (const Json &d : *list) {
            const Json *zone = entry(d, "zone");
            if (!zone || !zone->is_array())
                continue;
            Json dept = Json::object();
            copyKey(dept, d, "name");
            dept["zone"] = *zone;
            copyKey(dept, d, "color");
            dept["stage"] = valueOr(d, "stage", 0);
            dept["style"] = valueOr(d, "style", Json::object());
            const Json *id = entry(d, "id");
            depts[toStd(id ? textFormOf(*id) : QStringLiteral("null"))] = std::move(dept);
        }
    }

    Json staff = Json::array();
    if (const Json *list = entry(shared, "staff"); list && list->is_array()) {
        for (const Json &s : *list) {
            if (!s.is_object())
                continue;
            Json member = Json::object();
            copyKey(member, s, "id");
            copyKey(member, s, "name");
            member["role"] = valueOr(s, "role", "");
            copyKey(member, s, "dept");
            member["cwd"] = ".";
            copyKey(member, s, "icon");
            copyKey(member, s, "look");
            member["furniture"] = valueOr(s, "furniture", Json::object());
            staff.push_back(std::move(member));
        }
    }

    QString director;
    for (const PartnerStaff &s : partner.staff) {
        if (s.director) {
            director = s.id;
            break;
        }
    }
    const Json *avatars = entry(shared, "avatars");

    Json meta = Json::object();
    meta["depts"] = std::move(depts);
    meta["staff"] = std::move(staff);
    meta["actions"] = Json::object();
    meta["defaultActions"] = Json::array();
    copyKey(meta, shared, "size");
    meta["style"] = valueOr(shared, "style", Json::object());
    meta["levels"] = valueOr(shared, "levels", Json::object());
    meta["name"] = toStd(partner.name);
    meta["short"] = toStd(partner.name);
    meta["director"] = toStd(director);
    meta["features"] = Json::array();
    meta["avatars"] = avatars && avatars->is_object() ? *avatars : Json::object();
    return meta;
}

bool avatarSourceOk(const QString &source)
{
    if (source.isEmpty())
        return false;
    return std::all_of(source.begin(), source.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    });
}

} // namespace vek
