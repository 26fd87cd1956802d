#pragma once

// What the tests of the settings' pages share: a page pushed on a navigator inside the
// office's window (the host of dialogs, sheets and the toast), answering the dialog on top,
// and the texts a widget shows.

#include "setup_kit.h"
#include "waits.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/bottom_sheet.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace setupkit {

struct Pushed {
    vek::Navigator *nav;

    Pushed(Office &o, QWidget *page)
    {
        auto *box = new QVBoxLayout(&o.window);
        box->setContentsMargins(0, 0, 0, 0);
        nav = new vek::Navigator(new QWidget);
        box->addWidget(nav);
        nav->push(page);
        o.window.show();
        QVERIFY(o.settle());
    }
};

// The open dialog on the window, or a failure.
inline vek::AlertDialog *dialogOn(Office &o)
{
    vek::AlertDialog *dialog = nullptr;
    if (!vektest::waitFor([&] { return (dialog = vek::AlertDialog::topmost(&o.window)) != nullptr; }))
        return nullptr;
    return dialog;
}

// Presses the button with that label on the dialog on top and waits for what it set going;
// false when there is no such button or the office does not settle.
inline bool answer(Office &o, const QString &label)
{
    vek::AlertDialog *dialog = dialogOn(o);
    QPushButton *button = dialog ? dialog->button(label) : nullptr;
    if (!button)
        return false;
    button->click();
    return o.settle();
}

// Deletes what was let go with deleteLater (pages rebuild parts of themselves that way).
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts of the labels that show inside widget, in creation order.
inline QStringList shownTexts(const QWidget *widget)
{
    QStringList out;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            out << label->text();
    return out;
}

// The visible button of widget whose label (or text) is text, or nullptr.
inline QPushButton *buttonLabelled(const QWidget *widget, const QString &text)
{
    for (QPushButton *button : widget->findChildren<QPushButton *>())
        if (button->isVisibleTo(widget)) {
            const auto *setup = qobject_cast<vek::BusyButton *>(button);
            if ((setup ? setup->label() : button->text()) == text)
                return button;
        }
    return nullptr;
}

} // namespace setupkit
