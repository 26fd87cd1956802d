#pragma once

// The owner's date picker. The ledger's add dialog asks for the day an expense was paid;
// the desktop form is a small calendar dialog, tests install a fake.

#include <QDate>
#include <qcorotask.h>

#include <optional>

class QWidget;

namespace vek {

class DatePicker {
public:
    virtual ~DatePicker() = default;

    // A day from first to last, starting at initial; none when the owner cancelled.
    virtual QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate first, QDate last, QDate initial) = 0;

    // The process-wide picker: the desktop's unless a test installed another.
    static DatePicker &get();
    // Installs a picker (nullptr returns to the desktop's). The caller keeps ownership.
    static void install(DatePicker *picker);
};

// A calendar in a modal dialog with "Отмена" and "Выбрать".
class DesktopDatePicker final : public DatePicker {
public:
    QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate first, QDate last, QDate initial) override;
};

} // namespace vek
