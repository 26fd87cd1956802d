#pragma once

#include "vek_office/core/platform/browser.h"

namespace vek {

// The desktop's default browser, through the platform's URL handler.
class DesktopBrowser final : public Browser {
public:
    bool open(const QUrl &url) override;
};

} // namespace vek
