#include "vek_office/screens/settings/settings_page.h"

namespace vek {

SettingsPage::SettingsPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Настройки"), QStringLiteral("Здесь появятся настройки."), true, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SettingsPage"));
}

} // namespace vek
