#include "vek_office/platform/browser.h"

#include <QDesktopServices>

namespace vek {

namespace {

class DesktopBrowser final : public Browser {
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

Browser *installed = nullptr;

} // namespace

Browser *Browser::get()
{
    static DesktopBrowser desktop;
    return installed ? installed : &desktop;
}

void Browser::install(Browser *browser)
{
    installed = browser;
}

} // namespace vek
