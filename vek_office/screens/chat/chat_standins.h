#pragma once

// The chat's parts that other screens provide: the payment card, the service-setup card
// (compact) and the office's remote browser.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/partner_models.h"

#include <QString>

class QWidget;

namespace vek {

class VekStore;

QWidget *chatPayCard(VekStore &store, const PayRequest &request, QWidget *parent);
QWidget *chatSetupCard(VekStore &store, const Json &request, QWidget *parent);

// The remote view of the office's browser.
void openBrowser(QWidget *context, VekStore &store, const QString &name);

} // namespace vek
