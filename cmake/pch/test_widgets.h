// Precompiled for the test suites of the widgets layer: the layer's own header and Qt Test.
#pragma once
#include "widgets.h"
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
