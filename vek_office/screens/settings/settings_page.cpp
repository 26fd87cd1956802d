#include "vek_office/screens/settings/settings_page.h"

#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vek {

SettingsPage::SettingsPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Настройки"), QStringLiteral("Здесь появятся остальные настройки."), true, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SettingsPage"));
    // The usage limits of the Claude account, in a card of their own.
    auto *limits = new QWidget;
    auto *column = new QVBoxLayout(limits);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Лимиты Claude"));
    VekTheme::setTextStyle(title, TextRole::titleSmall);
    column->addWidget(title);
    column->addWidget(new LimitsCard(store));
    body()->addSpacing(12);
    body()->addWidget(new VekCard(limits));
}

} // namespace vek
