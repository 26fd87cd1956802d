#pragma once

// The first-run area's openers: other areas open its pages through them, never through the
// pages' classes.

class QWidget;

namespace vek {

class VekStore;

// Pushes "Подключить телефон" (the pairing code for the phone app).
void openPhonePairing(QWidget *context, VekStore &store);

} // namespace vek
