#include "vek_office/gui/platform/desktop_browser.h"

#include <QDesktopServices>

namespace vek {

bool DesktopBrowser::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace vek
