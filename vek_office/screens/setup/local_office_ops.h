#pragma once

// The engine-setup operations as the screens call them. The first-run screens (connect
// start, onboarding) never call MacOffice directly: they ask MacOfficeOps::get(), which is
// this computer's MacOffice unless a test installed a scripted stand-in (steps, a Node.js
// failure, a raised error, a long wait).

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/engine/local_office.h"

#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

class MacOfficeOps {
public:
    virtual ~MacOfficeOps() = default;

    virtual QCoro::Task<std::optional<MacOffice::NodeFound>> node();
    virtual QCoro::Task<std::optional<QString>> claude();
    virtual QCoro::Task<std::optional<int>> runningPort();
    virtual QString localToken(int port);
    // Whether this build carries the engine archive.
    virtual bool hasEngine();
    // Whether this build can fetch its own checked Node.js here.
    virtual bool canFetchNode();
    // The Node.js download site's host, for the texts.
    virtual QString nodeSiteHost();
    // Installs and starts the engine; see MacOffice::install (it may raise).
    virtual QCoro::Task<Json> install(MacOffice::Step step);
    // Whether this build can install the coding tool itself.
    virtual bool canInstallClaude();
    virtual QCoro::Task<std::optional<QString>> installClaude();
    virtual QCoro::Task<bool> openClaudeLogin();
    virtual QCoro::Task<bool> restartIfOurs(QString url);

    // The installed operations, else this computer's.
    static MacOfficeOps &get();
    // Installs ops for the rest of the run (tests); nullptr returns to this computer's.
    static void install(MacOfficeOps *ops);
};

} // namespace vek
