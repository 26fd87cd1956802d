#pragma once

// The store's narrow view of the two disk caches (office documents and picture bytes).
// Reads give none on any failure; writes never fail and are not waited for unless the
// "Now" form is awaited.

#include "vek_office/json_read.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek::caches {

QCoro::Task<std::optional<Json>> readOffice(QString key);
void writeOffice(QString key, Json value);

QCoro::Task<std::optional<QByteArray>> readImage(QString key);
void writeImage(QString key, QByteArray bytes);
QCoro::Task<> writeImageNow(QString key, QByteArray bytes);

} // namespace vek::caches
