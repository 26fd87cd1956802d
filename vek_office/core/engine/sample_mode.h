#pragma once

#include "vek_office/core/engine/api.h"

#include <QString>

namespace vek {

// A sample-mode engine client around a fresh sample office (the coffee shop «Зерно»). It
// keeps the saved address and token so that leaving the sample returns to them; without
// an address it uses the engine's usual local one. Nothing is sent anywhere.
VekApi makeSampleApi(const QString &savedBase, const QString &savedToken);

} // namespace vek
