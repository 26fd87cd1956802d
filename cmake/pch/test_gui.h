// Precompiled for the test suites of the gui layer: the layer's own header and Qt Test.
#pragma once
#include "gui.h"
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
