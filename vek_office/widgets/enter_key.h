#pragma once

// Return and Enter the same way everywhere: a focused button is pressed, and a one-line
// field presses the button its form names as the one that sends it.

class QAbstractButton;
class QWidget;

namespace vek {

// Names the button that a Return in any one-line field inside form presses.
void setSubmitButton(QWidget *form, QAbstractButton *button);

// Listens for Return and Enter in the whole application; once is enough.
void installEnterKey();

} // namespace vek
