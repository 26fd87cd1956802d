#pragma once

#include "vek_office/core/account/auth_error.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <functional>
#include <optional>

namespace vek {

// The owner's cloud account as the app knows it.
struct AuthUser {
    QString uid;
    QString email;
    QString displayName;
    bool anonymous = false;
    // Provider ids of the account's sign-in methods: "password", "google.com", "apple.com".
    QStringList providers;

    friend bool operator==(const AuthUser &, const AuthUser &) = default;
};

// Announces the signed-in user each time it changes (sign-in, sign-out, a new ID token,
// a profile update). Anonymous users are announced as none.
class AuthChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void userChanged(const std::optional<vek::AuthUser> &user);
};

// Everything the app does with the owner's cloud account, over the sign-in service's REST
// interface. One sign-in state per app; the refresh token and the user are kept in the
// system's secret store so the account survives a restart.
class VekAuth {
public:
    static inline const QString passwordProvider = QStringLiteral("password");
    static inline const QString googleProvider = QStringLiteral("google.com");
    static inline const QString appleProvider = QStringLiteral("apple.com");

    // Starts the service once: true when it is available. Never fails: a service that
    // cannot start writes its debug line and gives false.
    static QCoro::Task<bool> init();
    static bool ready();

    // The signed-in user; none when nobody, an anonymous user, or no service.
    static std::optional<AuthUser> user();
    // Signals user changes; silent until the service started.
    static AuthChanges *changes();

    static QCoro::Task<> signIn(QString email, QString password);
    // Creates an account; a non-empty name becomes its display name.
    static QCoro::Task<> signUp(QString name, QString email, QString password);
    static QCoro::Task<> resetPassword(QString email);
    // False when the owner cancelled Google's sign-in.
    static QCoro::Task<bool> signInWithGoogle();

    // "apple.com", "google.com" or "password" (the first present, in that order), or none.
    static std::optional<QString> provider();
    // "Apple", "Google", "почта и пароль", or empty.
    static QString providerName();

    // Re-authenticates (the password serves e-mail accounts), runs the step set with
    // setBeforeDeletion (the office link removes its record there) and deletes the account.
    // False when the owner cancelled the re-authentication.
    static QCoro::Task<bool> deleteAccount(QString password);
    // What must happen while the account still exists, right before it is deleted. Set once
    // at start-up: OfficeLink::forget, which itself needs a signed-in account.
    static void setBeforeDeletion(std::function<QCoro::Task<>()> step);
    static QCoro::Task<> signOut();

    // An ID token of the current user, anonymous ones included, signing in anonymously
    // when nobody is signed in; none without the service or on failure.
    static QCoro::Task<std::optional<QString>> voiceIdToken();
    // The current user's ID token, refreshed when stale; none without a user or on failure.
    static QCoro::Task<std::optional<QString>> idToken();

    // The Russian text to show for a failure of any kind.
    static QString human(std::exception_ptr failure);
    static QString human(const AuthError &error);

    // Forgets this run's state (not the stored account), as a restart would. For tests.
    static void resetForTests();
};

} // namespace vek
