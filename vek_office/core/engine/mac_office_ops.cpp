#include "vek_office/core/engine/mac_office_ops.h"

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
    return MacOffice::canFetchNode();
}

QString MacOfficeOps::nodeSiteHost()
{
    return MacOffice::nodeSiteHost();
}

QCoro::Task<Json> MacOfficeOps::install(MacOffice::Step step)
{
    return MacOffice::install(std::move(step));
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
