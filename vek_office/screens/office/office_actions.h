#pragma once

// What a tap in the office means: the ring menu's items around a picked staff member, the
// floor tiles' and partner offices' routes, and the furnishing sheet's openers.

#include "vek_office/screens/office/office_kinds.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vek {

class VekStore;
struct Visitor;

// The ring around a staff member: close closes the ring (and drops the pick); alive says
// whether the tab is still shown when a quick task's answer comes back.
QList<PieItem> ringItemsFor(QWidget *context, VekStore &store, const QString &staffId, std::function<void()> close);

// A floor tile ("money", "stats", "videos", "hooks", "trends") or a partner path
// ("partner:<office>", "pstaff:<office>:<staff>"): opens its page or the studio section.
void routeHotspot(QWidget *context, VekStore &store, const QString &id, const std::function<void(int)> &openStudio);
void _partnerTap(QWidget *context, VekStore &store, const QString &path);

// The furnishing sheet: the office's style (or a department's, with the focus callback),
// one department, one seat.
void showStyleSheet(QWidget *context, VekStore &store, std::optional<QString> deptId,
                    std::function<void(std::optional<QString>)> onFocus);
void showFurnishDept(QWidget *context, VekStore &store, const QString &deptId);
void showFurnishStaff(QWidget *context, VekStore &store, const QString &staffId);

} // namespace vek
