#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

// Where secrets live: the office token, the sign-in refresh token. Never the preferences
// file. The app uses the system's secret service; tests use MemorySecretStore.
class SecretStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The secret under key, or none when there is none or the store cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when the secret could not be kept.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // The process-wide store (the system's unless a test installed another).
    static SecretStore *get();
    static void install(SecretStore *store);
};

// Keeps secrets in memory only: for tests, and where no secret service exists.
class MemorySecretStore final : public SecretStore {
    Q_OBJECT
public:
    using SecretStore::SecretStore;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    const QHash<QString, QString> &all() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

} // namespace vek
