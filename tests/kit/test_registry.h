#pragma once

// Each tst_<case>.cpp of a suite ends with VEK_TEST(ClassName). The suite's one executable
// runs every registered class, or only <case> when given as its first argument, which is
// how ctest runs each file as a test of its own.

#include "waits.h"

#include <QObject>

#include <functional>

namespace vektest {

void registerTest(const char *sourceFile, std::function<QObject *()> make);

} // namespace vektest

#define VEK_TEST(Class)                                                                                      \
    namespace {                                                                                              \
    const bool vekRegistered##Class = (vektest::registerTest(__FILE__, [] { return new Class; }), true);    \
    }
