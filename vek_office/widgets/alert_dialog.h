#pragma once

// A small modal question in the middle of the window: a title, a body and a row of
// buttons, over a dimmed window. A press outside or Esc dismisses it; Return in a field
// of its body presses its filled (or danger) button.
//
//     const bool yes = co_await AlertDialog::ask(this, title, AlertDialog::paragraphs({...}),
//                                                {{"Отмена", AlertAction::text, false},
//                                                 {"Убрать", AlertAction::danger, true}});

#include "vek_office/widgets/modal_layer.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace vek {

struct AlertAction {
    enum Kind { text, filled, danger };
    QString label;
    Kind kind = text;
    bool value = false; // what the dialog gives when this button closes it
};

class AlertDialog final : public ModalLayer {
    Q_OBJECT
public:
    static constexpr int maxWidth = 460;

    // Opens the dialog over context's window; it takes body (may be nullptr).
    static AlertDialog *open(QWidget *context, const QString &title, QWidget *body, const QList<AlertAction> &actions);
    // Opens it and completes with the value of the button that closed it; false when it
    // was dismissed.
    static QCoro::Task<bool> ask(QWidget *context, QString title, QWidget *body, QList<AlertAction> actions);

    // A body of plain-text paragraphs in the body text style.
    static QWidget *paragraphs(const QStringList &texts);

    QString title() const;
    QWidget *body() const { return m_body; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    // The button with that label, or nullptr.
    QPushButton *button(const QString &label) const;
    QWidget *panel() const override { return m_card; }

    // The open dialog on top of context's window, or nullptr.
    static AlertDialog *topmost(const QWidget *context);

protected:
    void placePanel() override;

private:
    AlertDialog(QWidget *context, const QString &title, QWidget *body, const QList<AlertAction> &actions);

    QWidget *m_card;
    QLabel *m_title;
    QWidget *m_body;
    QList<QPushButton *> m_buttons;
};

} // namespace vek
