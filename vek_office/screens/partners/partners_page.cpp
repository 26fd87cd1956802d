#include "vek_office/screens/partners/partners_page.h"

namespace vek {

PartnersPage::PartnersPage(VekStore &store, std::optional<QString> code, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Партнёры"),
                      code && !code->isEmpty() ? QStringLiteral("Приглашение от офиса с кодом %1").arg(*code)
                                               : QStringLiteral("Здесь появятся офисы-партнёры."),
                      true, parent)
    , m_store(store)
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("PartnersPage"));
}

} // namespace vek
