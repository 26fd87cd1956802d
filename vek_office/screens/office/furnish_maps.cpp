#include "vek_office/screens/office/furnish_maps.h"

#include "vek_office/core/records/furn_art.h"
#include "vek_office/screens/page_kit/helpers.h"

namespace vek::furnish {

Json withKey(const Json &map, const char *key, const std::optional<Json> &value)
{
    Json out = map.is_object() ? map : Json::object();
    if (value)
        out[key] = *value;
    else
        out.erase(key);
    return out;
}

std::optional<QString> textOf(const Json &map, const char *key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get<std::string>());
}

QString textOr(const Json &map, const char *key, const QString &fallback)
{
    return textOf(map, key).value_or(fallback);
}

QString wallOf(const Json &style)
{
    return textOr(style, "wall", QStringLiteral("plain"));
}

QString windowsOf(const Json &style)
{
    return textOr(style, "windows", QStringLiteral("classic"));
}

QString outsideOf(const Json &style)
{
    return textOr(style, "outside", QStringLiteral("city"));
}

QString floorOf(const Json &style)
{
    return textOr(style, "floor", QStringLiteral("plain"));
}

QString deskOf(const Json &deptStyle)
{
    return textOr(deptStyle, "desk", QStringLiteral("basic"));
}

QString chairOf(const Json &deptStyle)
{
    return textOr(deptStyle, "chair", QStringLiteral("office"));
}

QStringList hungArt(const Json &style)
{
    QStringList ids;
    if (!style.is_object())
        return ids;
    for (const Furn::ArtPin &pin : Furn::artPins(style))
        if (!ids.contains(pin.id))
            ids.append(pin.id);
    return ids;
}

Json toggledArt(const Json &style, const QString &artId)
{
    Json art = Json::array();
    bool hung = false;
    if (style.is_object())
        for (const Furn::ArtPin &pin : Furn::artPins(style)) {
            if (pin.id == artId)
                hung = true;
            else
                art.push_back(Furn::artJson(pin));
        }
    if (!hung)
        art.push_back(toStd(artId));
    return art;
}

} // namespace vek::furnish
