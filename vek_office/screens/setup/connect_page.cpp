#include "vek_office/screens/setup/connect_page.h"

namespace vek {

ConnectPage::ConnectPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Подключение"), QStringLiteral("Здесь появится подключение к офису на Маке."), false, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("ConnectPage"));
}

} // namespace vek
