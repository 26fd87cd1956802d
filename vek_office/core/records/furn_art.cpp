#include "vek_office/core/records/furn_art.h"

#include <cmath>

namespace Furn {

QList<ArtPin> artPins(const vek::Json &style)
{
    QList<ArtPin> pins;
    if (!style.is_object())
        return pins;
    const auto art = style.find("art");
    if (art == style.end() || !art->is_array())
        return pins;
    for (const vek::Json &entry : *art) {
        if (entry.is_string()) {
            pins.append(ArtPin{std::nullopt, std::nullopt, vek::textFormOf(entry)});
            continue;
        }
        if (!entry.is_object())
            continue;
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string())
            continue;
        ArtPin pin;
        pin.id = vek::textFormOf(*id);
        if (const auto at = entry.find("at"); at != entry.end() && at->is_number())
            pin.at = at->get<double>();
        if (const auto w = entry.find("w"); w != entry.end() && !w->is_null())
            pin.back = !(w->is_string() && *w == "l");
        pins.append(pin);
    }
    return pins;
}

vek::Json artJson(const ArtPin &pin)
{
    if (!pin.at || !pin.back)
        return vek::toStd(pin.id);
    vek::Json j = vek::Json::object();
    j["id"] = vek::toStd(pin.id);
    j["w"] = *pin.back ? "b" : "l";
    // std::round rounds halves away from zero.
    j["at"] = std::round(*pin.at * 100.0) / 100.0;
    return j;
}

} // namespace Furn
