#pragma once

// The chat's parts that other screens provide: the payment card, the service-setup card
// (compact), and a titled stand-in for the office's remote browser, which is not in the app
// yet: it says what it stands for and does the least that keeps the chat usable.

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
