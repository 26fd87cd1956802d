#include "vek_office/screens/setup/local_office_ops.h"

#include <QUrl>

namespace vek {

namespace {
MacOfficeOps *g_installed = nullptr;
} // namespace

QCoro::Task<std::optional<MacOffice::NodeFound>> MacOfficeOps::node()
{
    return MacOffice::node();
}

QCoro::Task<std::optional<QString>> MacOfficeOps::claude()
{
    return MacOffice::claude();
}

QCoro::Task<std::optional<int>> MacOfficeOps::runningPort()
{
    return MacOffice::runningPort();
}

QString MacOfficeOps::localToken(int port)
{
    return MacOffice::localToken(port);
}

bool MacOfficeOps::hasEngine()
{
    return MacOffice::hasEngine();
}

bool MacOfficeOps::canFetchNode()
{
    // The installer fetches its own Node.js only from an https site (or plain http on this
    // computer) and only with a digest for this processor.
    const MacOffice::Setup s = MacOffice::setup();
    const QUrl site(s.nodeSite);
    const bool fetchable = site.isValid() && !site.host().isEmpty()
                           && (site.scheme() == QLatin1String("https")
                               || (site.scheme() == QLatin1String("http") && MacOffice::isHere(s.nodeSite)));
    return fetchable && !s.nodeDigests.value(MacOffice::_cpu()).isEmpty() && !s.home.isEmpty();
}

QString MacOfficeOps::nodeSiteHost()
{
    return QUrl(MacOffice::setup().nodeSite).host();
}

QCoro::Task<Json> MacOfficeOps::install(MacOffice::Step step)
{
    return MacOffice::install(std::move(step));
}

bool MacOfficeOps::canInstallClaude()
{
    return MacOffice::canInstallClaude();
}

QCoro::Task<std::optional<QString>> MacOfficeOps::installClaude()
{
    return MacOffice::installClaude();
}

QCoro::Task<bool> MacOfficeOps::openClaudeLogin()
{
    return MacOffice::openClaudeLogin();
}

QCoro::Task<bool> MacOfficeOps::restartIfOurs(QString url)
{
    return MacOffice::restartIfOurs(std::move(url));
}

MacOfficeOps &MacOfficeOps::get()
{
    static MacOfficeOps here;
    return g_installed ? *g_installed : here;
}

void MacOfficeOps::install(MacOfficeOps *ops)
{
    g_installed = ops;
}

} // namespace vek
