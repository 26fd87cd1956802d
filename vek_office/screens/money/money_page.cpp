#include "vek_office/screens/money/money_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/records/money_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/money/money_parts.h"
#include "vek_office/screens/money/open_money.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

const Json emptyList = Json::array();

// The list at key, or an empty one when it is missing or no list.
const Json &listAt(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_array() ? *value : emptyList;
}

QString textAt(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value ? textFormOf(*value) : QString();
}

std::optional<double> figureAt(const Json &map, const char *key)
{
    return figureOf(member(map, key));
}

bool flagAt(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_boolean() && value->get<bool>();
}

const Json &mapAt(const Json &map, const char *key)
{
    static const Json none = Json::object();
    const Json *value = member(map, key);
    return value && value->is_object() ? *value : none;
}

// A count as text: a whole number, 0 when missing.
QString countAt(const Json &map, const char *key)
{
    return QString::number(qint64(figureAt(map, key).value_or(0)));
}

} // namespace

MoneyPage::Shown MoneyPage::shownPeriod(const Json &reply, const std::optional<QString> &selected)
{
    const Json *all = member(reply, "all");
    if (selected && *selected == QLatin1String("all") && all && all->is_object())
        return {*all, true};
    const Json &months = listAt(reply, "months");
    for (const Json &month : months)
        if (month.is_object() && selected && textAt(month, "month") == *selected)
            return {month, false};
    for (const Json &month : months)
        if (month.is_object())
            return {month, false};
    return {};
}

QString MoneyPage::footnote(const Json &reply)
{
    QStringList sentences;
    if (flagAt(reply, "connected")) {
        const qint64 updated = qint64(figureAt(reply, "updated").value_or(0));
        sentences << (updated > 0 ? QStringLiteral("Доход — после комиссии магазинов, по их отчётам; в тенге по курсу на ") +
                                        shortWhen(updated) + QLatin1Char('.')
                                  : QStringLiteral("Доход — после комиссии магазинов, по их отчётам; в тенге."))
                  << QStringLiteral("Это не выписка из банка: деньги приходят на счёт позже.");
    } else {
        sentences << QStringLiteral("Доходы с магазинов ещё не собраны.");
    }
    const QString through = textAt(reply, "through");
    if (!through.isEmpty())
        sentences << QStringLiteral("App Store за этот месяц отдал дни по ") + throughDay(through) + QLatin1Char('.');
    if (!listAt(reply, "errors").empty())
        sentences << QStringLiteral("Часть цифр при последнем сборе не обновилась.");
    const Json &unknown = listAt(reply, "unknown");
    if (!unknown.empty()) {
        QStringList names;
        for (const Json &entry : unknown)
            names << textFormOf(entry);
        sentences << QStringLiteral("Без курса, не посчитано: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

MoneyPage::MoneyPage(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("MoneyPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Бухгалтерия"), {.maxWidth = 720});

    m_progress = new QWidget;
    auto *progress = new QVBoxLayout(m_progress);
    progress->addStretch(1);
    progress->addWidget(new Spinner(28, 3), 0, Qt::AlignHCenter);
    progress->addStretch(1);
    auto *empty = new QWidget;
    m_emptyBox = new QVBoxLayout(empty);
    m_emptyBox->setContentsMargins(0, 40, 0, 0);
    auto *figures = new QWidget;
    m_figures = new QVBoxLayout(figures);
    m_figures->setContentsMargins(0, 0, 0, 0);
    m_figures->setSpacing(10);
    m_stack->addWidget(m_progress);
    m_stack->addWidget(empty);
    m_stack->addWidget(figures);
    frame.column->addWidget(m_stack, 1);
    _load();
}

MoneyPage::State MoneyPage::state() const
{
    return State(m_stack->currentIndex());
}

void MoneyPage::select(const QString &period)
{
    m_selected = period;
    rebuild();
}

QCoro::Task<> MoneyPage::_load(bool refresh)
{
    delete m_rerun;
    QPointer<MoneyPage> self(this);
    VekStore &store = m_store;
    const CommandResult<Json> result = co_await store.moneyData(refresh);
    if (!self)
        co_return;
    if (result.value)
        m_reply = result.value;
    m_error = result.error;
    rebuild();
    if (result.value && flagAt(*result.value, "refreshing")) {
        delete m_rerun;
        m_rerun = Clock::get()->alarm(rerunMs, this);
        connect(m_rerun, &Alarm::rang, this, [this] {
            m_rerun->deleteLater();
            m_rerun = nullptr;
            _load();
        });
    }
}

void MoneyPage::rebuild()
{
    if (!m_reply && !m_error) {
        m_stack->setCurrentIndex(int(State::progress));
        return;
    }
    if (!m_reply || listAt(*m_reply, "months").empty()) {
        clearLayout(m_emptyBox);
        QPushButton *again = cardButton(QStringLiteral("Ещё раз"));
        again->setObjectName(QStringLiteral("again"));
        connect(again, &QPushButton::clicked, this, [this] { _load(); });
        auto *state = m_error ? new EmptyState(icons::netLost, QStringLiteral("Не получилось спросить офис"), *m_error, again)
                              : new EmptyState(icons::coins, QStringLiteral("Пока нет цифр"), std::nullopt, again);
        m_emptyBox->addWidget(state);
        m_emptyBox->addStretch(1);
        m_stack->setCurrentIndex(int(State::empty));
        return;
    }
    fillFigures(*m_reply);
    m_stack->setCurrentIndex(int(State::figures));
}

void MoneyPage::fillFigures(const Json &reply)
{
    clearLayout(m_figures);
    const Shown shown = shownPeriod(reply, m_selected);
    const Json &period = shown.period;
    m_figures->addWidget(periodChips(reply, shown.all, textAt(period, "month")));
    const QString since = textAt(period, "since");
    if (shown.all && !since.isEmpty())
        m_figures->addWidget(textLabel(QStringLiteral("С ") + since + QStringLiteral(" года по сегодня"), nunito(14, 700),
                                       Tone::muted));

    addSummary(period, figureAt(reply, "usd").value_or(0));
    addPeriodLists(period, shown.all);
    addYear(reply);

    QLabel *note = textLabel(footnote(reply), nunito(12.5, 600), Tone::muted);
    note->setObjectName(QStringLiteral("footnote"));
    m_figures->addWidget(note);

    if (flagAt(reply, "canRefresh")) {
        const bool busy = flagAt(reply, "refreshing");
        QPushButton *fresh = cardButton(busy ? QStringLiteral("Собираю свежие цифры…") : QStringLiteral("Обновить цифры"),
                                        icons::refresh, ButtonKind::text);
        fresh->setObjectName(QStringLiteral("refresh"));
        fresh->setEnabled(!busy);
        connect(fresh, &QPushButton::clicked, this, [this] { _load(true); });
        m_figures->addWidget(fresh, 0, Qt::AlignHCenter);
    }
    m_figures->addStretch(1);
}

// The period chips: the whole period (when the reply has it), then the months.
QWidget *MoneyPage::periodChips(const Json &reply, bool allShown, const QString &shownMonth)
{
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    if (const Json *all = member(reply, "all"); all && all->is_object()) {
        QPushButton *chip = moneyChip(QStringLiteral("За весь период"), allShown);
        chip->setObjectName(QStringLiteral("chip-all"));
        connect(chip, &QPushButton::clicked, this, [this] { select(QStringLiteral("all")); });
        chipRow->addWidget(chip);
    }
    for (const Json &month : listAt(reply, "months")) {
        if (!month.is_object())
            continue;
        const QString key = textAt(month, "month");
        QPushButton *chip = moneyChip(monthLabel(key), !allShown && key == shownMonth);
        chip->setObjectName(QStringLiteral("chip-") + key);
        connect(chip, &QPushButton::clicked, this, [this, key] { select(key); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setFixedHeight(chips->sizeHint().height() + 12);
    chipScroll->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    return chipScroll;

}

// The summary: three totals with their dollar lines, and what Google Play still owes.
void MoneyPage::addSummary(const Json &period, double usd)
{
    const auto total = [usd](const QString &label, std::optional<double> value,
                             std::function<QColor(const VekColors &)> color) {
        std::optional<QString> second = dollars(value, usd);
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(textLabel(label, nunito(15, 700), Tone::muted), 1, Qt::AlignTop);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        QLabel *sum = textLabel(tenge(value), display(22));
        sum->setWordWrap(false);
        sum->setAlignment(Qt::AlignRight);
        VekTheme::follow(sum, [sum, color] { VekTheme::setTextColor(sum, color(VekTheme::vek(sum))); });
        right->addWidget(sum);
        if (second) {
            QLabel *usdLine = textLabel(*second, nunito(12.5, 600), Tone::muted);
            usdLine->setAlignment(Qt::AlignRight);
            right->addWidget(usdLine);
        }
        line->addLayout(right);
        return box;
    };
    const auto ink = [](const VekColors &c) { return c.ink; };
    const std::optional<double> profit = figureAt(period, "profit");
    const bool loss = profit.value_or(0) < 0;
    m_figures->addWidget(rowsCard({total(QStringLiteral("Пришло с приложений"), figureAt(period, "income"), ink),
                                   total(QStringLiteral("Потрачено"), figureAt(period, "expense"), ink),
                                   total(loss ? QStringLiteral("Убыток") : QStringLiteral("Прибыль"), profit,
                                         [loss](const VekColors &c) { return loss ? c.red : c.green; })},
                                  RowGap::spaceAndLines));

    if (const Json *pending = member(period, "pending"); pending && pending->is_object())
        m_figures->addWidget(textLabel(QStringLiteral("Google Play: покупатели ещё заплатили ") +
                                           tenge(figureAt(*pending, "sum")) + QStringLiteral(" (покупок: ") +
                                           countAt(*pending, "buys") +
                                           QStringLiteral("). Это до комиссии, в доход добавится, когда Google пришлёт "
                                                          "начисления."),
                                       nunito(13.5, 600), Tone::muted));
}

// The apps and the expenses of the period.
void MoneyPage::addPeriodLists(const Json &period, bool allShown)
{
    m_figures->addWidget(moneyHeading(QStringLiteral("Приложения · покупок: ") + countAt(period, "buys")));
    QList<QWidget *> apps;
    for (const Json &app : listAt(period, "apps")) {
        if (!app.is_object())
            continue;
        QString second = QStringLiteral("покупок: ") + countAt(app, "buys");
        if (figureAt(app, "refunds").value_or(0) > 0)
            second += QStringLiteral(", возвратов: ") + countAt(app, "refunds");
        const QString detail = textAt(app, "detail");
        if (!detail.isEmpty())
            second += QLatin1Char('\n') + detail;
        apps << moneyRow(textAt(app, "name"), second, tenge(figureAt(app, "income")));
    }
    if (apps.isEmpty())
        apps << textLabel(allShown ? QStringLiteral("Оплат пока не было.") : QStringLiteral("За этот месяц оплат нет."),
                          nunito(14, 600), Tone::muted);
    m_figures->addWidget(rowsCard(apps, RowGap::spaceAndLines));

    m_figures->addWidget(moneyHeading(QStringLiteral("Расходы")));
    QList<QWidget *> spends;
    for (const Json &spend : listAt(period, "spends"))
        if (spend.is_object())
            spends << moneyRow(textAt(spend, "shop"), textAt(spend, "detail"), tenge(figureAt(spend, "sum")));
    if (spends.isEmpty())
        spends << textLabel(allShown ? QStringLiteral("Расходы не записаны. Пока они пустые, прибыль равна доходу.")
                                      : QStringLiteral("За этот месяц расходы не записаны. Пока они пустые, прибыль равна "
                                                       "доходу."),
                            nunito(14, 600), Tone::muted);
    m_figures->addWidget(rowsCard(spends, RowGap::spaceAndLines));

    QPushButton *payments = tonalButton(QStringLiteral("Расходы и подписки"));
    payments->setObjectName(QStringLiteral("payments"));
    connect(payments, &QPushButton::clicked, this, [this] { openPayments(); });
    m_figures->addWidget(payments);
}

// The year and the months.
void MoneyPage::addYear(const Json &reply)
{
    const Json &year = mapAt(reply, "year");
    m_figures->addWidget(moneyHeading(QStringLiteral("С начала ") + textAt(year, "year") + QStringLiteral(" года")));
    m_figures->addWidget(rowsCard(
        {moneyRow(QStringLiteral("Пришло с приложений"), QStringLiteral("покупок: ") + countAt(year, "buys"),
                  tenge(figureAt(year, "income"))),
         moneyRow(QStringLiteral("Потрачено (записанное)"), QString(), tenge(figureAt(year, "expense"))),
         moneyRow(QStringLiteral("Прибыль"), QString(), tenge(figureAt(year, "profit")))},
        RowGap::spaceAndLines));
    m_figures->addWidget(moneyHeading(QStringLiteral("По месяцам")));
    QList<QWidget *> months;
    for (const Json &month : listAt(reply, "months"))
        if (month.is_object())
            months << moneyRow(monthLabel(textAt(month, "month")),
                               QStringLiteral("доход ") + tenge(figureAt(month, "income")) + QStringLiteral(" · расход ") +
                                   tenge(figureAt(month, "expense")),
                               tenge(figureAt(month, "profit")));
    m_figures->addWidget(rowsCard(months, RowGap::spaceAndLines));
}

void MoneyPage::openPayments()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    QPointer<MoneyPage> self(this);
    nav->push(new PaymentsPage(m_store), [self] {
        if (self)
            self->_load();
    });
}

QStringList MoneyPage::texts() const
{
    QStringList out;
    for (const QLabel *label : m_stack->currentWidget()->findChildren<QLabel *>())
        if (label->isVisibleTo(m_stack->currentWidget()) && !label->text().isEmpty())
            out << label->text();
    for (const QPushButton *button : m_stack->currentWidget()->findChildren<QPushButton *>())
        if (button->isVisibleTo(m_stack->currentWidget()))
            out << button->text();
    return out;
}

void openMoney(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new MoneyPage(store));
}

} // namespace vek
