#include "vek_office/widgets/platform/date_picker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcorosignal.h>

namespace vek {

namespace {
DatePicker *installedPicker = nullptr;
} // namespace

DatePicker &DatePicker::get()
{
    static DesktopDatePicker desktop;
    return installedPicker ? *installedPicker : desktop;
}

void DatePicker::install(DatePicker *picker)
{
    installedPicker = picker;
}

QCoro::Task<std::optional<QDate>> DesktopDatePicker::pick(QWidget *parent, QDate first, QDate last, QDate initial)
{
    QPointer<QDialog> dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Дата оплаты"));
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget;
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    dialog->setModal(true);
    dialog->open();
    QDialog *waiting = dialog;
    const int result = co_await qCoro(waiting, &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return calendar->selectedDate();
}

} // namespace vek
