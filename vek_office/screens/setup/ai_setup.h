#pragma once

// Getting the office's AI coding tool ready, shared by onboarding and the providers page:
// installing it on this computer (then restarting the engine so it sees the tool), and
// asking the engine to open a provider's login on the office's computer.

#include "vek_office/core/engine/local_office.h"

#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

class VekStore;

// Installs the tool here, restarts our engine and resumes the store. None on success,
// else the text for the owner. step receives progress texts.
QCoro::Task<std::optional<QString>> installClaudeHere(VekStore &store, MacOffice::Step step);

// Asks the office to open a provider's login on its computer (guide "claude-login" or
// "codex-login"). None on success, else the text for the owner.
QCoro::Task<std::optional<QString>> openLoginOnOffice(VekStore &store, QString guide);

} // namespace vek
