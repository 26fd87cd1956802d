// The store's answer to the staff controls: the live office's departments, statuses and
// pictures, read afresh at every call.

#include "vek_office/core/store/staff_directory.h"
#include "vek_office/core/store/store.h"

#include <QPointer>

namespace vek {

namespace {

class StoreDirectory final : public StaffDirectory {
public:
    explicit StoreDirectory(VekStore &store)
        : m_store(&store)
    {
    }

    std::optional<Dept> dept(const QString &id) const override
    {
        if (!m_store)
            return std::nullopt;
        const Dept *found = m_store->depts.find(id);
        return found ? std::optional<Dept>(*found) : std::nullopt;
    }
    QString statusOf(const QString &staffId) const override
    {
        return m_store ? m_store->statusOf(staffId) : QStringLiteral("idle");
    }
    std::optional<QString> faceUrl(const QString &staffId) const override
    {
        return m_store ? m_store->faceUrl(staffId) : std::nullopt;
    }
    QString iconUrl(const QString &icon) const override { return m_store ? m_store->api.iconUrl(icon) : QString(); }
    QCoro::Task<QByteArray> image(const QString &url) override
    {
        if (!m_store)
            co_return QByteArray();
        const VekApi client = m_store->api;
        try {
            co_return co_await client.picture(url);
        } catch (...) {
            co_return QByteArray();
        }
    }

private:
    QPointer<VekStore> m_store;
};

} // namespace

StaffDirectory &VekStore::staffDirectory()
{
    if (!m_directory)
        m_directory = std::make_shared<StoreDirectory>(*this);
    return *m_directory;
}

} // namespace vek
