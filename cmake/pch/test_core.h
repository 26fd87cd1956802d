// Precompiled for the test suites of the core layer: the layer's own header and Qt Test.
#pragma once
#include "core.h"
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
