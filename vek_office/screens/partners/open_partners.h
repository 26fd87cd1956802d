#pragma once

// The partners area's openers: other areas open the partners' pages and sheets through
// them, never through the pages' classes.

#include <QString>

class QWidget;

namespace vek {

class BottomSheet;
class VekStore;
struct Visitor;

// Pushes "Партнёры".
void openPartners(QWidget *context, VekStore &store);
// Pushes a partner's office page.
void openPartnerOffice(QWidget *context, VekStore &store, const QString &officeId);
// The ask dialog to one of a partner office's staff (nothing for an unknown one).
void askPartner(QWidget *context, VekStore &store, const QString &officeId, const QString &staffId);
// Opens the guest sheet of a visitor over context's window and returns at once.
BottomSheet *showGuestSheet(QWidget *context, VekStore &store, const Visitor &visitor);

} // namespace vek
