#pragma once

// The counts that the root screen's badges and the menu read of the office.
//
// These are views the store computes on demand (what waits for the owner, how many staff
// are in a status, what waits in the studio). Until the store offers them itself, the
// shell computes them here from the store's fields with the same rules; when it does,
// these become one-line forwards.

#include <QString>

namespace vek {

class VekStore;

// Active (not fired) staff whose agent status is status; staff without a state are idle.
int staffCount(const VekStore &store, const QString &status);
// The inbox badge: what waits for the owner.
int inboxCount(const VekStore &store);
// The studio badge: videos waiting for review plus hook sets waiting for a pick.
int studioCount(const VekStore &store);

} // namespace vek
