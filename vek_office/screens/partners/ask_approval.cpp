#include "vek_office/screens/partners/ask_approval.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/partner_texts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

AskApproval::AskApproval(VekStore &store, const PartnerOffice &partnerOffice, const PartnerAsk &partnerAsk,
                         QWidget *parent)
    : RefreshingCard(store, {}, parent), m_partner(partnerOffice), m_ask(partnerAsk),
      m_title(textLabel(QString(), nunito(15.5, 800))), m_text(textLabel(QString(), nunito(14.5, 600))),
      m_route(textLabel(QString(), nunito(13, 600), Tone::muted)),
      m_refuse(cardButton(QStringLiteral("Отказать"), std::nullopt, ButtonKind::outlined)),
      m_allow(cardButton(QStringLiteral("Разрешить"))), m_always(cardButton(QString(), std::nullopt, ButtonKind::text))
{
    setObjectName(QStringLiteral("AskApproval"));
    m_title->setObjectName(QStringLiteral("title"));
    m_route->setObjectName(QStringLiteral("route"));
    m_refuse->setObjectName(QStringLiteral("refuse"));
    m_allow->setObjectName(QStringLiteral("allow"));
    m_always->setObjectName(QStringLiteral("always"));
    column()->setSpacing(8);
    column()->addWidget(m_title);
    column()->addWidget(m_text);
    column()->addWidget(m_route);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_refuse, 1);
    row->addWidget(m_allow, 1);
    column()->addLayout(row);
    column()->addWidget(m_always);
    connect(m_refuse, &QPushButton::clicked, this, [this] { _decide(false); });
    connect(m_allow, &QPushButton::clicked, this, [this] { _decide(true); });
    connect(m_always, &QPushButton::clicked, this, [this] { _always(); });
    connect(&store, &VekStore::changed, this, [this] { refresh(); });
    showAsk();
}

KeyedList::Entry AskApproval::entry(VekStore &store, const PartnerOffice &partnerOffice, const PartnerAsk &partnerAsk)
{
    return {itemKey(QStringLiteral("pa"), partnerAsk.rid),
            [&store, partnerOffice, partnerAsk](QWidget *parent) { return new AskApproval(store, partnerOffice, partnerAsk, parent); },
            [partnerOffice, partnerAsk](QWidget *w) { static_cast<AskApproval *>(w)->set(partnerOffice, partnerAsk); }};
}

void AskApproval::set(const PartnerOffice &partnerOffice, const PartnerAsk &partnerAsk)
{
    m_partner = partnerOffice;
    m_ask = partnerAsk;
    showAsk();
}

void AskApproval::refresh()
{
    showAsk();
}

QString AskApproval::addressee() const
{
    const Staff *staff = store().staffById(m_ask.to);
    return staff ? staff->name : m_ask.to;
}

void AskApproval::showAsk()
{
    const QString name = addressee();
    const QString title = quoted(m_partner.name) +
                          (m_ask.who.isEmpty() ? QString() : QStringLiteral(" (") + m_ask.who + QStringLiteral(")")) +
                          QStringLiteral(" просит: ") + name;
    const QString always = QStringLiteral("Всегда разрешать: ") + name + QStringLiteral(" выполняет всё, что просит ") +
                           quoted(m_partner.name);
    const QString route = QStringLiteral("Пойдёт ") + routeWords(m_partner.route);
    const bool director = m_ask.to == store().director;
    if (title == m_title->text() && m_ask.text == m_text->text() && route == m_route->text() &&
        always == m_alwaysText && director == m_always->isHidden())
        return;
    countRebuild();
    m_title->setText(title);
    m_text->setText(m_ask.text);
    m_text->setVisible(!m_ask.text.isEmpty());
    m_route->setText(route);
    // One line, cut with "…" on a narrow card.
    m_alwaysText = always;
    setElidedText(m_always, always);
    m_always->setVisible(!director);
    setBusy(m_busy);
}

void AskApproval::setBusy(bool busy)
{
    m_busy = busy;
    m_refuse->setEnabled(!busy);
    m_allow->setEnabled(!busy);
    m_always->setEnabled(!busy && store().staffById(m_ask.to) != nullptr);
}

QString AskApproval::titleText() const
{
    return m_title->text();
}

QString AskApproval::bodyText() const
{
    return m_text->text();
}

QString AskApproval::routeText() const
{
    return m_route->text();
}

QCoro::Task<> AskApproval::_decide(bool ok)
{
    QPointer<AskApproval> self(this);
    setBusy(true);
    Json body{{"id", toStd(m_partner.id)}, {"rid", toStd(m_ask.rid)}, {"ok", ok}};
    VekStore &s = store();
    const auto [error, reply] = co_await s.partnerCall(PartnerOp::decide, std::move(body));
    if (!self)
        co_return;
    setBusy(false);
    if (error)
        toast(*error);
}

QCoro::Task<> AskApproval::_always()
{
    QPointer<AskApproval> self(this);
    const QString name = addressee();
    const QString partnerId = m_partner.id;
    const QString partnerName = m_partner.name;
    const QString to = m_ask.to;
    const QString rid = m_ask.rid;
    const QString title = QStringLiteral("Полный доступ к: ") + name + QStringLiteral("?");
    QWidget *text = AlertDialog::paragraphs(
        {QStringLiteral("Партнёр ") + quoted(partnerName) + QStringLiteral(" будет давать задачи сотруднику ") + name +
         QStringLiteral(" напрямую, без твоего «да». Сотрудник работает на твоём компьютере и твоём Claude. Забрать "
                        "доступ можно в любой момент: Партнёры → ") +
         partnerName + QStringLiteral(" → «Мои сотрудники в работе у партнёра».")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Дать доступ"), AlertAction::filled, true}};
    const bool yes = co_await AlertDialog::ask(this, title, text, actions);
    if (!yes || !self)
        co_return;
    setBusy(true);
    VekStore &s = store();
    Json decideBody{{"id", toStd(partnerId)}, {"rid", toStd(rid)}, {"ok", true}};
    const auto [decideError, decided] = co_await s.partnerCall(PartnerOp::decide, std::move(decideBody));
    std::optional<QString> settingsError;
    if (!decideError) {
        // The lent list as the store holds it now (the decision's reply has just refreshed it).
        QStringList lent;
        for (const PartnerOffice &partner : s.partners)
            if (partner.id == partnerId)
                lent = partner.lent;
        lent.removeDuplicates();
        if (!lent.contains(to))
            lent << to;
        Json settingsBody{{"id", toStd(partnerId)}, {"lent", Json::array()}};
        for (const QString &id : std::as_const(lent))
            settingsBody["lent"].push_back(toStd(id));
        const auto [error, saved] = co_await s.partnerCall(PartnerOp::settings, std::move(settingsBody));
        settingsError = error;
    }
    if (self)
        setBusy(false);
    // A successful decision takes the ask off the waiting lists, and this card with it:
    // the outcome is told all the same.
    toast(decideError ? *decideError
                      : settingsError ? *settingsError
                                      : name + QStringLiteral(" теперь выполняет просьбы ") + quoted(partnerName) +
                                            QStringLiteral(" без твоего «да»"));
}

} // namespace vek
