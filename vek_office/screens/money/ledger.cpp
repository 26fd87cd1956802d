#include "vek_office/screens/money/ledger.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/records/money_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/money/money_parts.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/platform/date_picker.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {


bool overdue(const Json &sub)
{
    const Json *value = member(sub, "overdue");
    return value && value->is_boolean() && value->get<bool>();
}

// The identity of a subscription for its busy mark.
QString subKey(const Json &sub)
{
    const Json *key = member(sub, "key");
    return key ? QString::fromStdString(key->dump()) : QString();
}

struct Choice {
    const char *key;
    QString label;
};

QList<Choice> periods()
{
    return {{"once", QStringLiteral("Разово")}, {"month", QStringLiteral("Каждый месяц")}, {"year", QStringLiteral("Каждый год")}};
}

} // namespace

Json addBody(const QString &what, const QString &shop, const QString &amount, const QString &currency,
             const QString &period, const QDateTime &paidAt)
{
    return Json{{"what", toStd(what.trimmed())}, {"shop", toStd(shop.trimmed())},   {"amount", toStd(amount)},
                {"currency", toStd(currency)},   {"period", toStd(period)},         {"paidAt", paidAt.toMSecsSinceEpoch()}};
}

std::pair<QString, QString> LedgerSection::confirmTexts(const Json &sub, const QString &action)
{
    if (action == QLatin1String("paid"))
        return {QStringLiteral("Записать платёж?"), textOf(sub, "what") + QStringLiteral(", ") + textOf(sub, "price") +
                                                       QStringLiteral(": оплачено сегодня. Это только запись, деньги не "
                                                                      "списываются.")};
    return {QStringLiteral("Подписка отменена?"),
            textOf(sub, "what") + QStringLiteral(": офис перестанет напоминать. Саму подписку отмени на сайте сервиса.")};
}

QString LedgerSection::subLine(const Json &sub)
{
    return textOf(sub, "shop") + QStringLiteral(" · ") + textOf(sub, "periodText") + QStringLiteral(" · ") +
           (overdue(sub) ? QStringLiteral("срок прошёл") : QStringLiteral("следующий")) + QLatin1Char(' ') +
           textOf(sub, "nextText");
}

LedgerSection::LedgerSection(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("LedgerSection"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    setLedger(Json::object());
}

void LedgerSection::setLedger(const Json &ledger)
{
    const Json map = ledger.is_object() ? ledger : Json::object();
    if (map == m_ledger)
        return;
    m_ledger = map;
    rebuild();
}

void LedgerSection::rebuild()
{
    clearLayout(m_column);
    const Json &ledger = m_ledger;
    m_column->addWidget(moneyHeading(QStringLiteral("Учёт")));
    const auto orZero = [&](const char *key) {
        const QString text = textOf(ledger, key);
        return text.isEmpty() ? QStringLiteral("0") : text;
    };
    QLabel *month = textLabel(orZero("thisMonth"), display(26));
    month->setObjectName(QStringLiteral("thisMonth"));
    QLabel *perMonth = textLabel(QStringLiteral("Подписки в среднем за месяц: ") + orZero("perMonth"), nunito(13.5, 600),
                                 Tone::muted);
    perMonth->setObjectName(QStringLiteral("perMonth"));
    m_column->addWidget(rowsCard({textLabel(QStringLiteral("Потрачено за этот месяц"), nunito(14, 700), Tone::muted),
                                  month, perMonth},
                                 RowGap::space));

    m_column->addWidget(moneyHeading(QStringLiteral("Ежемесячные и годовые платежи")));
    const Json &subs = listOf(ledger, "subs");
    bool anySub = false;
    for (const Json &sub : subs) {
        if (!sub.is_object())
            continue;
        anySub = true;
        const QString key = subKey(sub);
        QLabel *line = textLabel(subLine(sub), nunito(13.5, 600), overdue(sub) ? Tone::red : Tone::muted);
        line->setObjectName(QStringLiteral("subLine"));
        QPushButton *paid = cardButton(QStringLiteral("Оплачено"), std::nullopt, ButtonKind::text);
        QPushButton *stop = cardButton(QStringLiteral("Отменена"), std::nullopt, ButtonKind::text);
        paid->setObjectName(QStringLiteral("subPaid"));
        stop->setObjectName(QStringLiteral("subStop"));
        paid->setEnabled(!m_busy.contains(key));
        stop->setEnabled(!m_busy.contains(key));
        connect(paid, &QPushButton::clicked, this, [this, sub] { _confirm(sub, QStringLiteral("paid")); });
        connect(stop, &QPushButton::clicked, this, [this, sub] { _confirm(sub, QStringLiteral("stop")); });
        auto *buttons = new QWidget;
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(paid);
        row->addWidget(stop);
        row->addStretch(1);
        m_column->addWidget(rowsCard(
            {textLabel(textOf(sub, "price") + QStringLiteral(" · ") + textOf(sub, "what"), nunito(15, 800)), line, buttons},
            RowGap::space));
    }
    if (!anySub)
        m_column->addWidget(textLabel(QStringLiteral("Пока нет. Добавь свои подписки кнопкой «Добавить расход»."),
                                      nunito(14, 600), Tone::muted));

    const auto table = [this](const QString &heading, const QList<std::pair<QString, QString>> &rows) {
        if (rows.isEmpty())
            return;
        m_column->addWidget(moneyHeading(heading));
        QList<QWidget *> widgets;
        for (const auto &[label, value] : rows)
            widgets << moneyRow(label, QString(), value);
        m_column->addWidget(rowsCard(widgets, RowGap::spaceAndLines));
    };
    QList<std::pair<QString, QString>> shops;
    for (const Json &shop : listOf(ledger, "shops"))
        if (shop.is_object())
            shops.append({textOf(shop, "shop") + QStringLiteral(" (") + textOf(shop, "count") + QLatin1Char(')'),
                          textOf(shop, "text")});
    table(QStringLiteral("Куда ушло в этом году"), shops);
    QList<std::pair<QString, QString>> months;
    for (const Json &month : listOf(ledger, "months"))
        if (month.is_object())
            months.append({monthShort(textOf(month, "month")), textOf(month, "text")});
    table(QStringLiteral("По месяцам"), months);

    QPushButton *add = tonalButton(QStringLiteral("Добавить расход"));
    add->setObjectName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { _add(); });
    m_column->addWidget(add);
    QPushButton *copy = cardButton(QStringLiteral("Скопировать таблицу"), icons::copy, ButtonKind::text);
    copy->setObjectName(QStringLiteral("copy"));
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(textOf(m_ledger, "csv"));
        toast(QStringLiteral("Таблица скопирована: вставь в Excel или отправь бухгалтеру"));
    });
    m_column->addWidget(copy, 0, Qt::AlignLeft);
}

QCoro::Task<> LedgerSection::_confirm(Json sub, QString action)
{
    QPointer<LedgerSection> self(this);
    const auto [title, text] = confirmTexts(sub, action);
    QWidget *body = AlertDialog::paragraphs({text});
    const QList<AlertAction> actions{{QStringLiteral("Назад"), AlertAction::text, false},
                                     {QStringLiteral("Да"), AlertAction::filled, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self)
        co_return;
    const QString key = subKey(sub);
    if (m_busy.contains(key))
        co_return;
    // The subscription's buttons stay off until the call returns, so it is not recorded twice.
    m_busy.insert(key);
    rebuild();
    Json payload{{"key", sub.contains("key") ? sub["key"] : Json()}, {"action", toStd(action)}};
    VekStore &store = m_store;
    const CommandResult<Json> result = co_await store.payAct(PayOp::sub, std::move(payload));
    if (!self)
        co_return;
    m_busy.remove(key);
    rebuild();
    if (result.value)
        Q_EMIT document(*result.value);
    else
        toast(result.error.value_or(QString()));
}

QCoro::Task<> LedgerSection::_add()
{
    QPointer<LedgerSection> self(this);
    VekStore &store = m_store;
    const std::optional<Json> saved = co_await addExpense(this, store);
    if (self && saved)
        Q_EMIT document(*saved);
}

QStringList LedgerSection::texts() const
{
    QStringList out;
    for (const QLabel *label : findChildren<QLabel *>())
        if (label->isVisibleTo(this) && !label->text().isEmpty())
            out << label->text();
    return out;
}

QPushButton *LedgerSection::button(const QString &name) const
{
    for (QPushButton *b : findChildren<QPushButton *>(name))
        if (b->isVisibleTo(this))
            return b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The add dialog

namespace {

class AddForm final : public QWidget {
public:
    AddForm()
        : paidAt(QDateTime::fromMSecsSinceEpoch(Clock::get()->nowMs()))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        what = formField(column, QStringLiteral("Что"), QStringLiteral("Подписка на сервис"), QString(), "what");
        shop = formField(column, QStringLiteral("Где"), QString(), QString(), "shop");
        amount = formField(column, QStringLiteral("Сумма"), QString(), QString(), "amount");
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        amountError = textLabel(QString(), nunito(12.5, 700), Tone::red);
        amountError->setObjectName(QStringLiteral("amountError"));
        amountError->hide();
        column->addWidget(amountError);
        connect(amount, &QLineEdit::textEdited, amountError, &QWidget::hide);
        column->addSpacing(8);
        currencyRow = new QHBoxLayout;
        periodRow = new QHBoxLayout;
        column->addLayout(currencyRow);
        column->addSpacing(4);
        column->addLayout(periodRow);
        column->addSpacing(8);
        date = cardButton(QString(), std::nullopt, ButtonKind::text);
        date->setObjectName(QStringLiteral("date"));
        column->addWidget(date, 0, Qt::AlignLeft);
        error = textLabel(QString(), nunito(13.5, 700), Tone::red);
        error->setObjectName(QStringLiteral("error"));
        error->hide();
        column->addWidget(error);
        chips();
        showDate();
    }

    void chips()
    {
        clearLayout(currencyRow);
        clearLayout(periodRow);
        for (const Currency &c : currencies()) {
            const QString key = QString::fromLatin1(c.key);
            QPushButton *chip = moneyChip(c.symbol, currency == key);
            chip->setObjectName(QStringLiteral("currency-") + key);
            connect(chip, &QPushButton::clicked, this, [this, key] { currency = key; chips(); });
            currencyRow->addWidget(chip);
        }
        currencyRow->addStretch(1);
        for (const Choice &p : periods()) {
            const QString key = QString::fromLatin1(p.key);
            QPushButton *chip = moneyChip(p.label, period == key);
            chip->setObjectName(QStringLiteral("period-") + key);
            connect(chip, &QPushButton::clicked, this, [this, key] { period = key; chips(); });
            periodRow->addWidget(chip);
        }
        periodRow->addStretch(1);
    }

    void showDate() { date->setText(QStringLiteral("Оплачено ") + paidAt.date().toString(QStringLiteral("dd.MM.yyyy"))); }

    QLineEdit *what;
    QLineEdit *shop;
    QLineEdit *amount;
    QLabel *amountError;
    QHBoxLayout *currencyRow;
    QHBoxLayout *periodRow;
    QPushButton *date;
    QLabel *error;
    QString currency = QStringLiteral("KZT");
    QString period = QStringLiteral("month");
    QDateTime paidAt;

};

QCoro::Task<> pickDate(QPointer<AddForm> form)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::get()->nowMs()).date();
    const QDate first(2020, 1, 1);
    const QDate initial = form->paidAt.date();
    QWidget *parent = form;
    const std::optional<QDate> day = co_await DatePicker::get().pick(parent, first, today, initial);
    if (!form || !day)
        co_return;
    form->paidAt = QDateTime(*day, QTime(12, 0));
    form->showDate();
}

QCoro::Task<> saveExpense(QPointer<AlertDialog> dialog, AddForm *form, QPushButton *save, VekStore &store)
{
    // Only a positive amount goes to the engine; the reason for any other stays under the field.
    const TypedAmount amount = amountParsed(form->amount->text());
    form->amountError->setText(amount.error);
    form->amountError->setVisible(!amount.error.isEmpty());
    if (!amount.error.isEmpty())
        co_return;
    Json body = addBody(form->what->text(), form->shop->text(), amount.amount, form->currency, form->period,
                        form->paidAt);
    save->setEnabled(false);
    form->error->hide();
    const CommandResult<Json> result = co_await store.payAct(PayOp::add, std::move(body));
    if (!dialog || !dialog->isOpen())
        co_return;
    finishForm(*dialog, save, form->error, result);
}

} // namespace

QCoro::Task<std::optional<Json>> addExpense(QWidget *context, VekStore &store)
{
    auto *form = new AddForm;
    QPointer<AlertDialog> dialog = AlertDialog::open(context, QStringLiteral("Добавить расход"), form,
                                                     {{QStringLiteral("Отмена"), AlertAction::text, false},
                                                      {QStringLiteral("Записать"), AlertAction::filled, true}});
    QPushButton *save = dialog->button(QStringLiteral("Записать"));
    QObject::disconnect(save, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, form, save, &store] { saveExpense(dialog, form, save, store); });
    QObject::connect(form->date, &QPushButton::clicked, form, [form] { pickDate(QPointer<AddForm>(form)); });
    form->what->setFocus();
    const QVariant saved = co_await dialog->result();
    if (saved.typeId() != QMetaType::QString)
        co_return std::nullopt;
    const QByteArray text = saved.toString().toUtf8();
    co_return Json::parse(text.cbegin(), text.cend(), nullptr, false);
}

} // namespace vek
