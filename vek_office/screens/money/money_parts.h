#pragma once

// The small pieces the money screens share: the centred column of a page, headings, the
// row of a figure (label, second line, amount), a card of rows, choice chips and the
// emptying of a rebuilt block. Everything the engine wrote is shown as plain text.

#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_parts.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class AlertDialog;

// Keeps a page's scrolling column at most maxWidth wide, centred.
void capColumn(const PageFrame &frame, int maxWidth = 720);
// Removes and deletes (later) every item of a layout.
void clearLayout(QLayout *layout);

// A section heading.
QLabel *moneyHeading(const QString &text);
// A row: the label in bold, under it an optional second line in muted small text (left
// out when empty), the amount in bold at the right, aligned to the top. The amount's
// colour is ink unless given.
QWidget *moneyRow(const QString &label, const QString &second, const QString &amount,
                  std::function<QColor(const VekColors &)> amountColor = {});
// A card of widgets, one under the other, split by thin lines when divided.
QWidget *moneyCard(const QList<QWidget *> &rows, bool divided = false);
// A choice chip: filled when marked.
QPushButton *moneyChip(const QString &text, bool marked);
// A button filled with the accent at a low opacity ("tonal").
QPushButton *tonalButton(const QString &text);

// A member of a document that is a list, else an empty list.
const Json &listOf(const Json &map, const char *key);
// A member of a document as text, a number written out ("" when missing).
QString textOf(const Json &map, const char *key);

// A labelled text field of a dialog's form, added to its column.
QLineEdit *formField(QVBoxLayout *column, const QString &label, const QString &hint, const QString &text,
                     const char *name);
// A dialog's form after the engine answered: a refusal shows inside the dialog with
// everything typed kept; the document closes the dialog as its result.
void finishForm(AlertDialog &dialog, QPushButton *save, QLabel *error, const CommandResult<Json> &result);

} // namespace vek
