#pragma once

// What the staff controls (avatar, product tile) need of the live office: a department,
// a staff member's status, picture addresses and picture bytes. The store answers it
// (VekStore::staffDirectory); tests and previews give a small one of their own.

#include "vek_office/core/records/models.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

class StaffDirectory {
public:
    virtual ~StaffDirectory() = default;

    // The department with that id, or none when the office has no such department.
    virtual std::optional<Dept> dept(const QString &id) const = 0;
    // An agent's status text ("idle", "working", "needs", "queued", "error").
    virtual QString statusOf(const QString &staffId) const = 0;
    // The address of the staff member's face picture, or none.
    virtual std::optional<QString> faceUrl(const QString &staffId) const = 0;
    // The address of a product picture by icon name.
    virtual QString iconUrl(const QString &icon) const = 0;
    // Picture bytes; empty on any failure (missing, refused, unreachable).
    virtual QCoro::Task<QByteArray> image(const QString &url) = 0;
};

} // namespace vek
