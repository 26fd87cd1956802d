#pragma once

#include <QObject>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

// Google sign-in on the desktop: the OAuth authorization-code flow with PKCE in the system
// browser, redirected back to a one-off listener on the loopback address. The client and
// the endpoints are cloud settings.
class GoogleSignIn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The ID token of the account the owner chose, or none when the owner refused or
    // left the browser unanswered. Other failures throw AuthError (kind google or network).
    QCoro::Task<std::optional<QString>> signIn();
    // Google's tokens are not kept past a sign-in, so there is nothing to drop.
    void signOut() {}

    // How long the owner has to answer in the browser.
    static constexpr qint64 ownerLimitMs = 10 * 60 * 1000;
};

// A text of length characters drawn by the system's secure generator from alphabet.
QString secureRandomText(int length, QStringView alphabet);

} // namespace vek
