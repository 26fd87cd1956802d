#pragma once

// The preferences file's text, written the way QSettings writes its INI files (its
// IniFormat, which is also its native format on Linux), so that QSettings reads every
// value back as it was: keys without a group under [General], one section per first
// group, QSettings' escapes and its "@" forms for byte arrays and other types. Keys come
// in their map's order.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace vek {

QByteArray iniText(const QMap<QString, QVariant> &values);

} // namespace vek
