#pragma once

// What the office view and the office tab around it both speak of: the tab's view mode and
// one button of the ring menu.

#include "vek_office/gui/icons.h"

#include <QString>

#include <functional>

namespace vek {

// The office tab's view: the painted scene at an angle, from above, or the staff list.
// The view draws iso and top.
enum class OfficeMode { iso, top, list };

// One ring-menu button, made by the office tab; the office view lays it out and runs its
// action.
struct PieItem {
    IconData icon;
    QString label;
    std::function<void()> action;
    bool primary = false;
    bool danger = false;
};

} // namespace vek
