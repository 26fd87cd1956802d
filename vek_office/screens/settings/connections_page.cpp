#include "vek_office/screens/settings/connections_page.h"

namespace vek {

ConnectionsPage::ConnectionsPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Подключения"), QStringLiteral("Здесь появятся подключения и AI-провайдеры."), true, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("ConnectionsPage"));
}

} // namespace vek
