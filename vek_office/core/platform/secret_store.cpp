#include "vek_office/core/platform/secret_store.h"

#include "vek_office/core/platform/keychain_secret_store.h"

namespace vek {

namespace {
SecretStore *g_installedSecrets = nullptr;
}

SecretStore *SecretStore::get()
{
    if (g_installedSecrets)
        return g_installedSecrets;
    static KeychainSecretStore system(QStringLiteral("Vekmora"));
    return &system;
}

void SecretStore::install(SecretStore *store)
{
    g_installedSecrets = store;
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    m_values.remove(key);
    co_return true;
}

} // namespace vek
