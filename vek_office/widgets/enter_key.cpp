#include "vek_office/widgets/enter_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace vek {

namespace {

const char *const submitProperty = "vekSubmit";
const char *const ownReturnProperty = "vekOwnReturn";

// The form around field that names a submit button: whether one does, and the button.
struct Named {
    bool found = false;
    QAbstractButton *button = nullptr;
};

Named submitFor(const QLineEdit *field)
{
    if (field->property(ownReturnProperty).toBool())
        return {};
    for (const QWidget *w = field; w; w = w->parentWidget()) {
        const QVariant named = w->property(submitProperty);
        if (named.isValid())
            return {true, named.value<QPointer<QAbstractButton>>()};
    }
    return {};
}

class EnterKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
            if (!button->hasFocus() || !button->isEnabled())
                return false;
            button->animateClick();
            return true;
        }
        // A field answers Return sent to it, focused or not, as its returnPressed would.
        if (auto *field = qobject_cast<QLineEdit *>(watched)) {
            const Named submit = submitFor(field);
            if (!submit.found)
                return false;
            // A form that cannot be sent now takes the key and does nothing with it.
            if (submit.button && submit.button->isEnabled() && submit.button->isVisible())
                submit.button->click();
            return true;
        }
        return false;
    }
};

} // namespace

void setSubmitButton(QWidget *form, QAbstractButton *button)
{
    // Held weakly: a button that goes leaves a form that cannot be sent, not a dangling name.
    form->setProperty(submitProperty, QVariant::fromValue(QPointer<QAbstractButton>(button)));
}

void keepReturn(QLineEdit *field)
{
    field->setProperty(ownReturnProperty, true);
}

void installEnterKey()
{
    static QPointer<EnterKey> installed;
    if (installed || !qApp)
        return;
    installed = new EnterKey(qApp);
    qApp->installEventFilter(installed);
}

} // namespace vek
