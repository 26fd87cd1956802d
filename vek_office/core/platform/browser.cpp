#include "vek_office/core/platform/browser.h"

namespace vek {

namespace {
Browser *g_installed = nullptr;
}

Browser *Browser::get()
{
    return g_installed;
}

void Browser::install(Browser *browser)
{
    g_installed = browser;
}

} // namespace vek
