#pragma once

// Qt Test's waits with the kit's patience (see patience.h).

#include "patience.h"

#include <QTest>

#include <functional>

namespace vektest {

// Processes events (deferred deletes too) until done() holds; false when patience runs out.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = patienceMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

} // namespace vektest

// Qt's QTRY_* without a time-out give up after 5 s; here they wait as long as every other wait.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, vektest::patienceMs)
#define QTRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, vektest::patienceMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, vektest::patienceMs)
