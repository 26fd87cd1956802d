#pragma once

// The value types that data tables of more than one test file carry, declared once: a unity
// build compiles several test files together.

#include "vek_office/core/base/json_read.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(vek::Json)
Q_DECLARE_METATYPE(QList<vek::Json>)
Q_DECLARE_METATYPE(std::optional<QString>)
