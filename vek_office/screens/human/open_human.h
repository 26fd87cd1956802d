#pragma once

// The human-request area's opener: other areas open a request's page through it, never
// through the page's class.

#include <QString>

class QWidget;

namespace vek {

class VekStore;

// Pushes the page of the request with this id; returns the page. When the page is closed
// it saves what is unsaved (without waiting and without touching the page again).
QWidget *openHuman(QWidget *context, VekStore &store, const QString &id);
// Puts the page of the request with this id in place of the page that holds context.
void replaceWithHuman(QWidget *context, VekStore &store, const QString &id);

} // namespace vek
