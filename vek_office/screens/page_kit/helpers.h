#pragma once

// Small helpers of the screens' pages, shared by every area:
//   - listOf and textOf: a member of an engine document as a list or as text;
//   - formField: a labelled text field of a dialog's form;
//   - shownText: the text of a caught failure as a page shows it;
//   - openAddress: opens an http(s) address in the system browser.

#include "vek_office/core/base/json_read.h"

#include <QString>

#include <exception>

class QLineEdit;
class QVBoxLayout;

namespace vek {

// A member of a document that is a list, else an empty list.
const Json &listOf(const Json &map, const char *key);
// A member of a document as text, a number written out ("" when missing).
QString textOf(const Json &map, const char *key);

// A labelled text field of a dialog's form, added to its column.
QLineEdit *formField(QVBoxLayout *column, const QString &label, const QString &hint, const QString &text,
                     const char *name);

// The text of a caught failure: the engine's message for an engine refusal, else the
// failure's own text; a failure without a text of its own (a time limit that ran out, a
// lost connection) gives the fixed text of its kind, so a page never shows an empty reason.
QString shownText(const std::exception_ptr &failure);

// Opens an address in the system browser; only http and https addresses are opened.
bool openAddress(const QString &address);

} // namespace vek
