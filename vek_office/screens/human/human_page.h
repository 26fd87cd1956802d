#pragma once

// The page of one request to a human contractor.

#include <QString>

class QWidget;

namespace vek {

class VekStore;

// Pushes the page of the request with this id; returns the page.
QWidget *openHuman(QWidget *context, VekStore &store, const QString &id);

} // namespace vek
