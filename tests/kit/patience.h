#pragma once

// How long a test waits for what it expects. A wait ends as soon as its condition holds, so
// a long ceiling costs nothing while things work, and a machine busy with other builds and
// tests still gets there. Checks that something does NOT happen keep their own short waits.

namespace vektest {

inline constexpr int patienceMs = 30'000;

} // namespace vektest
