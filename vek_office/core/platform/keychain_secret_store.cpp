#include "vek_office/core/platform/keychain_secret_store.h"

#include <qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace vek {

namespace {

// Runs a prepared job to its end. The job stays alive for the caller to read, and is
// deleted by the event loop afterwards.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job, QString key)
{
    job->setAutoDelete(false);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    job->deleteLater();
    co_return job->error();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QObject *parent)
    : SecretStore(parent)
    , m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    if (co_await run(job, key) != QKeychain::NoError)
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    co_return co_await run(job, key) == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    const QKeychain::Error error = co_await run(new QKeychain::DeletePasswordJob(m_service), key);
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace vek
