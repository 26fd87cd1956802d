#pragma once

#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <optional>

namespace vek {

// What Sign in with Apple hands back for one request.
struct AppleCredential {
    QString identityToken;
    QString authorizationCode;
};

// Sign in with Apple. Only the Mac has the service; elsewhere every request reads as
// cancelled by the owner, so accounts made with Apple cannot be deleted from here.
class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    // Asks the owner for an Apple ID credential with the scopes, bound to hashedNonce.
    // None when the owner cancelled; other failures throw.
    virtual QCoro::Task<std::optional<AppleCredential>> credential(QStringList scopes, QString hashedNonce) = 0;

    // The installed implementation, else one without the service.
    static AppleSignIn *get();
    static void install(AppleSignIn *apple);
};

} // namespace vek
