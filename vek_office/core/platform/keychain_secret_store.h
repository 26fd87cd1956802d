#pragma once

#include "vek_office/core/platform/secret_store.h"

namespace vek {

// Secrets in the system's secret service (the desktop keyring) under one service name.
// Nothing falls back to a plain file: when the keyring cannot be reached, reads give
// none and writes report false.
class KeychainSecretStore final : public SecretStore {
    Q_OBJECT
public:
    explicit KeychainSecretStore(QString service, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
};

} // namespace vek
