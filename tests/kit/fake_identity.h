#pragma once

// A small stand-in for the cloud sign-in service, Google's token endpoint and the realtime
// database's office records, on one fake HTTP server. It installs a cloud configuration
// pointing at itself, a memory secret store and a browser that answers Google's consent
// page at once, and forgets the sign-in state on both ends.

#include "fake_http.h"

#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/base/json_read.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/core/platform/secret_store.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace vektest {

class FakeIdentity;

// Follows Google's consent page straight to its redirect, as an owner who picks the
// account at once; or answers with an error, or not at all.
class FakeBrowser final : public vek::Browser {
public:
    enum class Owner { consents, refuses, opensNothing, walksAway };
    bool open(const QUrl &url) override;

    Owner owner = Owner::consents;
    QUrl lastOpened;
};

class FakeIdentity {
public:
    FakeIdentity();
    ~FakeIdentity();

    FakeHttpServer server;
    vek::CloudConfig config;
    vek::MemorySecretStore secrets;
    FakeBrowser browser;

    // Adds an account; answers its uid.
    QString addUser(const QString &email, const QString &password, const QStringList &providers = {"password"});
    // The Google account that consenting in the browser signs in as.
    void setGoogleAccount(const QString &uid);
    // Seconds an ID token lives.
    std::atomic<int> tokenLifetime{3600};
    bool userExists(const QString &uid) const;
    // The last ID token handed out for uid.
    QString lastIdToken(const QString &uid) const;

private:
    struct User {
        QString uid;
        QString email;
        QString password;
        QString displayName;
        QStringList providers;
        bool anonymous = false;
    };
    Reply signUp(const Recorded &r);
    Reply signInWithPassword(const Recorded &r);
    Reply signInWithIdp(const Recorded &r);
    Reply lookup(const Recorded &r);
    Reply update(const Recorded &r);
    Reply remove(const Recorded &r);
    Reply refresh(const Recorded &r);
    Reply googleToken(const Recorded &r);
    Reply session(const User &user); // under the lock
    const User *byToken(const vek::Json &body) const; // under the lock

    mutable std::mutex m_mutex;
    QMap<QString, User> m_users;
    QMap<QString, QString> m_idTokens; // token -> uid
    QMap<QString, QString> m_lastToken; // uid -> token
    QString m_googleUid;
    int m_next = 1;
};

vek::Json jsonOf(const QByteArray &body);
QNetworkAccessManager &browserNetwork();
Reply serviceError(const char *message);

} // namespace vektest
