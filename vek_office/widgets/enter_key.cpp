#include "vek_office/widgets/enter_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace vek {

namespace {

const char *const submitProperty = "vekSubmit";

// The submit button of the nearest form around w that names one and can be pressed now.
QAbstractButton *submitFor(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const QVariant named = w->property(submitProperty);
        if (!named.isValid())
            continue;
        auto *button = qobject_cast<QAbstractButton *>(named.value<QObject *>());
        return button && button->isEnabled() && button->isVisible() ? button : nullptr;
    }
    return nullptr;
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
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->hasFocus())
            return false;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!button->isEnabled())
                return false;
            button->animateClick();
            return true;
        }
        if (auto *field = qobject_cast<QLineEdit *>(w)) {
            QAbstractButton *submit = submitFor(field);
            if (!submit)
                return false;
            submit->click();
            return true;
        }
        return false;
    }
};

} // namespace

void setSubmitButton(QWidget *form, QAbstractButton *button)
{
    form->setProperty(submitProperty, QVariant::fromValue<QObject *>(button));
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
