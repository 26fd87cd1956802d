#pragma once

// Return and Enter the same way everywhere: a focused button is pressed, and a one-line
// field presses the button its form names as the one that sends it.
//
// The nearest name wins, from the field up through its parents: a form names its send
// button once, and a field that does something of its own (adds a role, adds a file)
// names its own button. While the named button is disabled or hidden, Return in the
// form's fields does nothing at all.

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace vek {

// Names the button that a Return in any one-line field inside form (or in form itself,
// when it is a field) presses.
void setSubmitButton(QWidget *form, QAbstractButton *button);

// Leaves Return in field to the field itself (its returnPressed), whatever its form names:
// for a field whose Return does something no button does.
void keepReturn(QLineEdit *field);

// Listens for Return and Enter in the whole application; once is enough.
void installEnterKey();

} // namespace vek
