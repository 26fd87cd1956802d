#pragma once

// The settings area's openers: other areas open its pages through them, never through the
// pages' classes.

class QWidget;

namespace vek {

class VekStore;

// Push the settings page and "Подключения" (the AI providers).
void openSettings(QWidget *context, VekStore &store);
void openConnections(QWidget *context, VekStore &store);

} // namespace vek
