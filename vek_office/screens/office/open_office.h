#pragma once

// The office area's openers for its management pages: other areas open them through
// these, never through the pages' classes.

#include <functional>

class QWidget;

namespace vek {

class VekStore;

// Pushes "Офис и имена".
void openOfficeNames(QWidget *context, VekStore &store);
// Pushes the page that makes a department of one's own; onCreated runs when it closes
// with a new department.
void openCustomDept(QWidget *context, VekStore &store, std::function<void()> onCreated);

} // namespace vek
