#pragma once

// The small pieces the money screens share: headings, the row of a figure (label, second
// line, amount), choice chips and the end of a dialog's form. The page
// frame, cards and layout helpers are the page kit's. Everything the engine wrote is
// shown as plain text.

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vek {

class AlertDialog;

// A section heading.
QLabel *moneyHeading(const QString &text);
// A row: the label in bold, under it an optional second line in muted small text (left
// out when empty), the amount in bold at the right, aligned to the top. The amount's
// colour is ink unless given.
QWidget *moneyRow(const QString &label, const QString &second, const QString &amount,
                  std::function<QColor(const VekColors &)> amountColor = {});
// A choice chip: filled when marked.
QPushButton *moneyChip(const QString &text, bool marked);

// A dialog's form after the engine answered: a refusal shows inside the dialog with
// everything typed kept; the document closes the dialog as its result.
void finishForm(AlertDialog &dialog, QPushButton *save, QLabel *error, const CommandResult<Json> &result);

} // namespace vek
