#include "vek_office/core/platform/browser.h"

namespace vek {

namespace {
Browser *g_installedBrowser = nullptr;
}

Browser *Browser::get()
{
    return g_installedBrowser;
}

void Browser::install(Browser *browser)
{
    g_installedBrowser = browser;
}

} // namespace vek
