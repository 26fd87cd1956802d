#pragma once

// The cloud account: AuthPage signs the owner in (Google, or e-mail and password, with
// sign-up and password reset), and AccountCard shows who is signed in with sign-out and
// account deletion. Every failure is shown in the words VekAuth::human gives it; the page
// never logs an address or a password.

#include "vek_office/core/account/auth.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class BusyButton;

class AuthPage final : public QWidget {
    Q_OBJECT
public:
    // onDone, when given, adds a close cross that calls it; it is also called after every
    // successful sign-in or sign-up.
    explicit AuthPage(std::function<void()> onDone = {}, QWidget *parent = nullptr);

    bool signUpMode() const { return m_signUp; }
    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> info() const { return m_info; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    // The validation message under each field ("" none).
    QString nameProblem() const;
    QString emailProblem() const;
    QString passwordProblem() const;

    // The buttons' actions.
    QCoro::Task<> submit();
    QCoro::Task<> google();
    QCoro::Task<> reset();
    void switchMode();
    void togglePassword();

    // The field checks, run only on submit.
    static QString checkName(const QString &name);
    static QString checkEmail(const QString &email);
    static QString checkPassword(const QString &password);

private:
    QCoro::Task<> run(std::function<QCoro::Task<bool>()> operation, bool logFailure = false);
    void render();

    std::function<void()> m_onDone;
    bool m_signUp = true;
    bool m_busy = false;
    bool m_showPassword = false;
    bool m_checked = false; // the fields were validated once
    std::optional<QString> m_error;
    std::optional<QString> m_info;

    QLabel *m_title;
    QLabel *m_text;
    BusyButton *m_google;
    QWidget *m_nameRow;
    QLineEdit *m_name;
    QLabel *m_nameProblem;
    QLineEdit *m_email;
    QLabel *m_emailProblem;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QAction *m_eye;
    QLabel *m_passwordProblem;
    QLabel *m_errorLine;
    QLabel *m_infoLine;
    BusyButton *m_primary;
    BusyButton *m_mode;
    BusyButton *m_reset;
};

class AccountCard final : public QWidget {
    Q_OBJECT
public:
    explicit AccountCard(QWidget *parent = nullptr);

    // The rows as shown: signed out, or the signed-in user's title and subtitle.
    bool signedIn() const { return m_user.has_value(); }
    QString title() const;
    QString subtitle() const;

    // The rows' actions.
    void signIn();
    QCoro::Task<> signOut();
    QCoro::Task<> deleteAccount();

    // The deletion dialog's paragraphs for a sign-in method.
    static QStringList deletionText(const std::optional<QString> &provider);

private:
    void show(const std::optional<AuthUser> &user);

    std::optional<AuthUser> m_user;
    QWidget *m_out;
    QWidget *m_in;
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace vek
