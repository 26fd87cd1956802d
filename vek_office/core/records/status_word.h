#pragma once

// The Russian word for an agent or task status: one table for the whole app (the status
// chip, the office scene's labels).

#include <QString>
#include <QStringView>

#include <optional>

namespace vek {

// "свободен", "в очереди", "работает", "ждёт твоего «да»", "ошибка", "готово"; none for a
// status outside the table.
std::optional<QString> statusWord(QStringView status);

} // namespace vek
