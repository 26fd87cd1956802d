#include "vek_office/screens/setup/onboarding_page.h"

namespace vek {

OnboardingPage::OnboardingPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Новый офис"), QStringLiteral("Здесь появится знакомство с новым офисом."), false, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("OnboardingPage"));
}

} // namespace vek
