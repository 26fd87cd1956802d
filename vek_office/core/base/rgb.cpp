#include "vek_office/core/base/rgb.h"

#include <algorithm>

namespace vek {

Rgb hexRgb(QStringView text)
{
    QString digits = text.toString().remove(QLatin1Char('#'));
    if (digits.size() == 3) {
        QString doubled;
        doubled.reserve(6);
        for (QChar c : digits)
            doubled.append(c).append(c);
        digits = doubled;
    }
    const bool allHex = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
    bool ok = false;
    // A 64-bit parse keeps eight-digit colours (an alpha pair in front) readable.
    const qulonglong value = allHex ? digits.toULongLong(&ok, 16) : 0;
    if (!ok)
        return 0xFF888888u;
    return 0xFF000000u | Rgb(value & 0xFFFFFFu);
}

} // namespace vek
