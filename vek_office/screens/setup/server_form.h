#pragma once

// The manual way to join an office engine: its address, an optional second address for
// use away from home, and its token; "Подключиться" saves them and connects. Whenever the
// store is not online and holds a connection error, the form shows it; an address that is
// no engine's address is refused with its reason in the same place.

#include "vek_office/screens/store_view.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class QAction;
class QLabel;
class QLineEdit;

namespace vek {

class BusyButton;

class ServerForm final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit ServerForm(VekStore &store, QWidget *parent = nullptr);

    QLineEdit *urlField() const { return m_url; }
    QLineEdit *url2Field() const { return m_url2; }
    QLineEdit *tokenField() const { return m_token; }
    QAction *eye() const { return m_eye; }
    BusyButton *saveButton() const { return m_save; }
    // The error box, and its text.
    QWidget *errorBox() const { return m_errorBox; }
    QString errorText() const;
    bool tokenHidden() const { return m_hidden; }
    bool saving() const { return m_saving; }

    // "Подключиться".
    QCoro::Task<> save();

protected:
    void refresh() override;

private:
    void setHidden(bool hidden);

    QLineEdit *m_url;
    QLineEdit *m_url2;
    QLineEdit *m_token;
    QAction *m_eye;
    QWidget *m_errorBox;
    QLabel *m_error;
    BusyButton *m_save;
    bool m_hidden = true;
    bool m_saving = false;
    // Why the typed addresses were refused, until one of them is edited.
    QString m_refused;
};

} // namespace vek
