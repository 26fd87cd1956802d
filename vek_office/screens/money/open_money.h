#pragma once

// The money area's openers: other areas open its pages through them, never through the
// pages' classes.

class QWidget;

namespace vek {

class VekStore;

// Push "Бухгалтерия", the payments page and the apps' statistics.
void openMoney(QWidget *context, VekStore &store);
void openPayments(QWidget *context, VekStore &store);
void openStats(QWidget *context, VekStore &store);

} // namespace vek
