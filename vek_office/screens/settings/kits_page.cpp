#include "vek_office/screens/settings/kits_page.h"

namespace vek {

KitsPage::KitsPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Готовые отделы"), QStringLiteral("Здесь появятся готовые отделы."), true, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("KitsPage"));
}

} // namespace vek
