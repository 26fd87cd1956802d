#pragma once

// The one error of the sign-in operations, shared by the account code and the Google
// sign-in flow below it.

#include <QByteArray>
#include <QString>

#include <exception>

namespace vek {

// A failed sign-in operation. Service errors carry the sign-in service's code
// ("wrong-password", "email-already-in-use", ...); Google errors carry one of
// "interrupted", "window-not-opened", "configuration", "wrong-account", "cancelled".
class AuthError : public std::exception {
public:
    enum class Kind {
        service, // the sign-in service refused or failed
        google,  // Google's sign-in failed
        network, // no connection or no answer in time
    };
    AuthError(Kind kind, QString code);

    Kind kind() const { return m_kind; }
    QString code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_code;
    QByteArray m_what;
};

} // namespace vek
