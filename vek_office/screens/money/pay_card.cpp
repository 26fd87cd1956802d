#include "vek_office/screens/money/pay_card.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/base/times.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/core/records/money_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/money/money_parts.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QString periodLine(const PayRequest &request)
{
    return request.period == QLatin1String("once") ? QStringLiteral("Разовая покупка")
                                                   : QStringLiteral("Подписка: списывается ") + request.periodText;
}

} // namespace

QString PayCard::approveQuestion(const PayRequest &request)
{
    QString where = request.shop;
    if (!request.host.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + request.host;
    return request.price + QStringLiteral(" за ") + quoted(request.what) +
           (where.isEmpty() ? QString() : QStringLiteral(" в ") + where) + QStringLiteral(". ") + periodLine(request) +
           QStringLiteral(". Сотрудник заплатит сохранённой на сайте картой.");
}

QString PayCard::paidQuestion(const PayRequest &request)
{
    return request.what + QStringLiteral(", ") + request.price +
           QStringLiteral(". Сотрудник продолжит и повторно платить не будет.");
}

QString PayCard::doneText(PayAction action, const PayRequest &request)
{
    switch (action) {
    case PayAction::approve:
        return QStringLiteral("Разрешено: ") + request.price + QStringLiteral(". Сотрудник платит");
    case PayAction::paid:
        return QStringLiteral("Отмечено, сотрудник продолжает");
    case PayAction::decline:
        break;
    }
    return QStringLiteral("Не разрешено");
}

PayCard::PayCard(VekStore &store, const PayRequest &request, QWidget *parent)
    : RefreshingCard(store, {}, parent), m_header(textLabel(QString(), nunito(13.5, 700), Tone::muted)),
      m_price(textLabel(QString(), display(26))), m_what(textLabel(QString(), nunito(15.5, 800))),
      m_shop(textLabel(QString(), nunito(13.5, 600), Tone::muted)), m_period(new QLabel),
      m_why(textLabel(QString(), nunito(14, 600))), m_warn(textLabel(QString(), nunito(14, 800), Tone::red)),
      m_hostWarn(textLabel(QString(), nunito(14, 800), Tone::red)),
      m_approve(cardButton(QStringLiteral("Разрешить"), icons::check)),
      m_pay(cardButton(QStringLiteral("Оплатить самому"), icons::card, ButtonKind::outlined)),
      m_decline(cardButton(QStringLiteral("Отклонить"), std::nullopt, ButtonKind::text)),
      m_already(cardButton(QStringLiteral("Уже оплачено"), std::nullopt, ButtonKind::text)),
      m_paid(tonalButton(QStringLiteral("Я оплатил")))
{
    setObjectName(QStringLiteral("PayCard"));
    // Muted for a one-off, the needs colour for a subscription: set by show() and on theme changes.
    m_period->setFont(nunito(13.5, 800));
    m_period->setWordWrap(true);
    m_period->setTextFormat(Qt::PlainText);
    m_header->setObjectName(QStringLiteral("header"));
    m_approve->setObjectName(QStringLiteral("approve"));
    m_pay->setObjectName(QStringLiteral("payMyself"));
    m_decline->setObjectName(QStringLiteral("decline"));
    m_already->setObjectName(QStringLiteral("already"));
    m_paid->setObjectName(QStringLiteral("iPaid"));

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    const Staff *staff = store.staffById(request.agentId);
    m_avatar = new StaffAvatar(&store.staffDirectory(), staff ? *staff : Staff(), 30);
    head->addWidget(m_avatar, 0, Qt::AlignVCenter);
    head->addWidget(m_header, 1);
    column()->addLayout(head);
    column()->setSpacing(6);
    for (QLabel *label : {m_price, m_what, m_shop, m_period, m_why, m_warn, m_hostWarn})
        column()->addWidget(label);
    column()->addSpacing(4);
    column()->addWidget(m_approve);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_pay, 1);
    row->addWidget(m_decline);
    column()->addLayout(row);
    auto *last = new QHBoxLayout;
    last->addStretch(1);
    last->addWidget(m_already);
    column()->addLayout(last);
    column()->addWidget(m_paid);

    connect(m_approve, &QPushButton::clicked, this, [this] { _approve(); });
    connect(m_decline, &QPushButton::clicked, this, [this] { _go(PayAction::decline); });
    connect(m_pay, &QPushButton::clicked, this, [this] { _open(); });
    connect(m_already, &QPushButton::clicked, this, [this] { _confirmPaid(); });
    connect(m_paid, &QPushButton::clicked, this, [this] { _confirmPaid(); });
    connect(&store, &VekStore::changed, this, [this] { refresh(); });
    VekTheme::follow(m_period, [this] {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_period, m_request.period == QLatin1String("once") ? c.muted : c.amber);
    });
    m_request = request;
    show(request);
}

void PayCard::setRequest(const PayRequest &request)
{
    m_request = request;
    show(request);
}

void PayCard::refresh()
{
    for (const PayRequest &entry : store().pay)
        if (entry.id == m_request.id) {
            m_request = entry;
            break;
        }
    show(m_request);
}

bool PayCard::busy() const
{
    return store().payDeciding.contains(m_request.id);
}

void PayCard::show(const PayRequest &r)
{
    const Staff *staff = store().staffById(r.agentId);
    const QString header = withAgo((staff ? staff->name : QStringLiteral("Сотрудник")) + QStringLiteral(" просит оплату"), r.at);
    const bool waiting = busy();
    const QChar sep(0x1F);
    // Everything the card shows; nothing is touched when it has not changed.
    const QString view = header + sep + (staff ? staff->id : QString()) + sep + r.price + sep + r.what + sep + r.shop +
                         sep + r.host + sep + r.url + sep + r.period + sep + r.periodText + sep + r.why + sep + r.note +
                         sep + r.over + sep + QString::number(r.needsYou) + QString::number(waiting) +
                         QString::number(m_opened);
    if (view == m_view)
        return;
    m_view = view;
    countRebuild();
    m_avatar->setVisible(staff != nullptr);
    if (staff && m_shownAvatar != staff->id) {
        m_avatar->setStaff(*staff);
        m_shownAvatar = staff->id;
    }
    m_header->setText(header);
    m_price->setText(r.price);
    m_what->setText(r.what);
    // The shop and its site; a missing side leaves no separator behind.
    QStringList where;
    for (const QString &part : {r.shop, r.host})
        if (!part.isEmpty())
            where << part;
    m_shop->setText(where.join(QStringLiteral(" · ")));
    m_shop->setVisible(!where.isEmpty());
    m_period->setText(periodLine(r));
    {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_period, r.period == QLatin1String("once") ? c.muted : c.amber);
    }
    m_why->setText(QStringLiteral("Зачем: ") + r.why);
    m_why->setVisible(!r.why.isEmpty());
    const QString warning = warningText();
    m_warn->setText(warning);
    m_warn->setVisible(!warning.isEmpty());
    const QString host = hostWarning();
    m_hostWarn->setText(host);
    m_hostWarn->setVisible(!host.isEmpty());

    m_approve->setVisible(!r.needsYou && r.over.isEmpty());
    m_already->setVisible(!m_opened);
    m_paid->setVisible(m_opened);
    for (QPushButton *button : {m_approve, m_pay, m_decline, m_already, m_paid})
        button->setEnabled(!waiting);
}

QString PayCard::headerText() const
{
    return m_header->text();
}

QString PayCard::shopText() const
{
    return m_shop->text();
}

QString PayCard::periodText() const
{
    return m_period->text();
}

QString PayCard::warningText() const
{
    const PayRequest &r = m_request;
    if (r.needsYou)
        return QStringLiteral("Сам заплатить не смог") + (r.note.isEmpty() ? QString() : QStringLiteral(": ") + r.note) +
               QStringLiteral(". Оплати, пожалуйста, ты.");
    if (!r.over.isEmpty())
        return QStringLiteral("Сумма ") + r.over + QLatin1Char('.');
    return {};
}

QString PayCard::hostWarning() const
{
    const QUrl url(m_request.url);
    if (m_request.url.isEmpty() || !payableUrl(url) || m_request.host.isEmpty())
        return {};
    const QString site = url.host().toLower();
    const QString named = m_request.host.toLower();
    if (site == named || site.endsWith(QLatin1Char('.') + named))
        return {};
    return QStringLiteral("Страница оплаты на другом сайте: ") + url.host();
}

QCoro::Task<> PayCard::_go(PayAction action)
{
    QPointer<PayCard> self(this);
    const PayRequest request = m_request;
    VekStore &s = store();
    const std::optional<QString> failure = co_await s.decidePay(request, action);
    if (!self)
        co_return;
    refresh();
    toast(failure.value_or(doneText(action, request)));
}

QCoro::Task<> PayCard::_approve()
{
    QPointer<PayCard> self(this);
    QWidget *body = AlertDialog::paragraphs({approveQuestion(m_request)});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Разрешить"), AlertAction::filled, true}};
    const QString title = QStringLiteral("Разрешить оплату?");
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (yes && self)
        co_await _go(PayAction::approve);
}

QCoro::Task<> PayCard::_confirmPaid()
{
    QPointer<PayCard> self(this);
    QWidget *body = AlertDialog::paragraphs({paidQuestion(m_request)});
    const QList<AlertAction> actions{{QStringLiteral("Ещё нет"), AlertAction::text, false},
                                     {QStringLiteral("Да, оплачено"), AlertAction::filled, true}};
    const QString title = QStringLiteral("Уже оплачено?");
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (yes && self)
        co_await _go(PayAction::paid);
}

void PayCard::_open()
{
    const QUrl url(m_request.url, QUrl::StrictMode);
    Browser *browser = Browser::get();
    if (!payableUrl(url) || !browser || !browser->open(url)) {
        toast(QStringLiteral("Не получилось открыть страницу оплаты"));
        return;
    }
    m_opened = true;
    show(m_request);
}

} // namespace vek
