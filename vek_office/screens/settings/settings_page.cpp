#include "vek_office/screens/settings/settings_page.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/screens/money/money_page.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/money/stats_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/setup/auth_page.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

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

    // Money: the accounts, the payments with the card and its limits, the apps' statistics.
    const auto opens = [this](const QString &text, const char *name, std::function<QWidget *()> page) {
        auto *button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("kind", QStringLiteral("outlined"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, page] {
            if (Navigator *nav = Navigator::of(this))
                nav->push(page());
        });
        body()->addWidget(button);
    };
    body()->addSpacing(12);
    opens(QStringLiteral("Бухгалтерия"), "money", [this] { return new MoneyPage(m_store); });
    opens(QStringLiteral("Оплаты"), "payments", [this] { return new PaymentsPage(m_store); });
    opens(QStringLiteral("Статистика приложений"), "stats", [this] { return new StatsPage(m_store); });

    // The phone: its pairing code.
    auto *phone = new QPushButton(QStringLiteral("Подключить телефон"));
    phone->setObjectName(QStringLiteral("pairPhone"));
    phone->setProperty("kind", QStringLiteral("outlined"));
    phone->setCursor(Qt::PointingHandCursor);
    connect(phone, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->push(new PairQrPage(m_store, false));
    });
    body()->addSpacing(12);
    body()->addWidget(phone);

    // The cloud account, while the sign-in service runs.
    if (VekAuth::ready()) {
        auto *account = new QLabel(QStringLiteral("Аккаунт"));
        VekTheme::setTextStyle(account, TextRole::titleSmall);
        body()->addSpacing(12);
        body()->addWidget(account);
        body()->addWidget(new AccountCard);
    }
}

} // namespace vek
