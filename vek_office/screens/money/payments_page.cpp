#include "vek_office/screens/money/payments_page.h"

#include "vek_office/core/records/money_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/money/ledger.h"
#include "vek_office/screens/money/money_parts.h"
#include "vek_office/screens/money/open_money.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

quint64 rowRebuilds = 0;

const Json &settingsOf(const Json &document)
{
    static const Json none = Json::object();
    const Json *settings = member(document, "settings");
    return settings && settings->is_object() ? *settings : none;
}

QString stringOf(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_string() ? toQString(value->get<std::string>()) : QString();
}

StaffNameOf namesOf(const VekStore &store)
{
    return [&store](const QString &id) -> std::optional<QString> {
        const Staff *staff = store.staffById(id);
        return staff ? std::optional(staff->name) : std::nullopt;
    };
}

bool sameShown(const PayRequest &a, const PayRequest &b)
{
    return a.id == b.id && a.status == b.status && a.agentId == b.agentId && a.what == b.what && a.shop == b.shop &&
           a.price == b.price && a.period == b.period && a.periodText == b.periodText && a.note == b.note &&
           a.paidBy == b.paidBy && a.manual == b.manual && a.mismatch == b.mismatch && a.at == b.at;
}

} // namespace

// ---------------------------------------------------------------------------------------
// A journal row

JournalRow::JournalRow(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_title(textLabel(QString(), nunito(15, 800))),
      m_line(textLabel(QString(), nunito(13, 600), Tone::muted)),
      m_revoke(cardButton(QStringLiteral("Отозвать"), std::nullopt, ButtonKind::text)),
      m_remove(new IconButton(icons::close, QStringLiteral("Убрать запись"), [](const VekColors &c) { return c.muted; }))
{
    setObjectName(QStringLiteral("JournalRow"));
    m_revoke->setObjectName(QStringLiteral("revoke"));
    m_remove->setObjectName(QStringLiteral("remove"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    row->addWidget(m_revoke, 0, Qt::AlignTop);
    row->addWidget(m_remove, 0, Qt::AlignTop);
    connect(m_revoke, &QPushButton::clicked, this, [this] { _revoke(); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { _removeManual(); });
}

quint64 JournalRow::rebuilds()
{
    return rowRebuilds;
}

QAbstractButton *JournalRow::removeButton() const
{
    return m_remove;
}

void JournalRow::set(const PayRequest &request, bool first)
{
    m_request = request;
    const QString payer = payerText(request, namesOf(m_store));
    const QString title = request.price + QStringLiteral(" · ") + request.what;
    const QString line = journalLine(request, payer, shortDay(request.at));
    const bool warning = request.mismatch || request.status == QLatin1String("failed");
    const bool approved = request.status == QLatin1String("approved");
    const QString shown = title + QChar(0x1F) + line + QChar(0x1F) + QString::number(warning) + QString::number(approved) +
                          QString::number(request.manual) + QString::number(first);
    if (shown == m_shown)
        return;
    ++rowRebuilds;
    m_shown = shown;
    m_first = first;
    m_warning = warning;
    m_title->setText(title);
    m_line->setText(line);
    setTone(m_line, warning ? Tone::red : Tone::muted);
    m_revoke->setVisible(approved);
    m_remove->setVisible(!approved && request.manual);
    update();
}

QString JournalRow::title() const
{
    return m_title->text();
}

QString JournalRow::line() const
{
    return m_line->text();
}

void JournalRow::paintEvent(QPaintEvent *)
{
    if (!m_first)
        QPainter(this).fillRect(QRect(0, 0, width(), 1), VekTheme::vek(this).line);
}

QCoro::Task<> JournalRow::_revoke()
{
    QPointer<JournalRow> self(this);
    const PayRequest request = m_request;
    VekStore &store = m_store;
    m_revoke->setEnabled(false);
    const std::optional<QString> failure = co_await store.decidePay(request, PayAction::decline);
    if (!self)
        co_return;
    m_revoke->setEnabled(true);
    toast(failure.value_or(QStringLiteral("Разрешение отозвано")));
}

QCoro::Task<> JournalRow::_removeManual()
{
    QPointer<JournalRow> self(this);
    const QString title = QStringLiteral("Убрать запись?");
    QWidget *body = AlertDialog::paragraphs({m_request.price + QStringLiteral(" · ") + m_request.what +
                                             QStringLiteral(": запись пропадёт из журнала и учёта.")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Убрать"), AlertAction::danger, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self)
        co_return;
    Json payload{{"id", toStd(m_request.id)}};
    VekStore &store = m_store;
    m_remove->setEnabled(false);
    const CommandResult<Json> result = co_await store.payAct(PayOp::remove, std::move(payload));
    if (!self)
        co_return;
    m_remove->setEnabled(true);
    if (result.value)
        Q_EMIT document(*result.value);
    else
        toast(result.error.value_or(QString()));
}

// ---------------------------------------------------------------------------------------
// The page

QString PaymentsPage::tileTitle(const Json &settings)
{
    QStringList parts;
    const QString card = stringOf(settings, "card");
    const QString last4 = stringOf(settings, "last4");
    if (!card.isEmpty())
        parts << card;
    if (!last4.isEmpty())
        parts << QStringLiteral("•••• ") + last4;
    return parts.isEmpty() ? QStringLiteral("Карта не названа") : parts.join(QLatin1Char(' '));
}

QString PaymentsPage::tileSubtitle(const Json &settings)
{
    const Json *limits = member(settings, "limits");
    return limits && limits->is_object() && !limits->empty() ? QStringLiteral("Лимиты заданы")
                                                               : QStringLiteral("Лимиты не заданы");
}

PaymentsPage::PaymentsPage(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store), m_stack(new QStackedWidget), m_cards(new KeyedList(10)),
      m_tileTitle(textLabel(QString(), nunito(15, 800))), m_tileSubtitle(textLabel(QString(), nunito(13, 600), Tone::muted)),
      m_ledger(new LedgerSection(store)), m_journal(new KeyedList(0)),
      m_journalEmpty(textLabel(QStringLiteral("Пока ничего не покупали."), nunito(14, 600), Tone::muted))
{
    setObjectName(QStringLiteral("PaymentsPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Оплаты"), {.maxWidth = 720});

    auto *progress = new QWidget;
    auto *progressBox = new QVBoxLayout(progress);
    progressBox->addStretch(1);
    progressBox->addWidget(new Spinner(28, 3), 0, Qt::AlignHCenter);
    progressBox->addStretch(1);
    auto *error = new QWidget;
    m_errorBox = new QVBoxLayout(error);
    m_errorBox->setContentsMargins(0, 40, 0, 0);

    auto *doc = new QWidget;
    auto *column = new QVBoxLayout(doc);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(QStringLiteral("Номер карты и коды сюда не вводи. Карту один раз сохраняешь на самом "
                                               "сайте, где покупаешь."),
                                nunito(13.5, 600), Tone::muted));
    column->addWidget(m_cards);

    auto *tile = new QWidget;
    auto *tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(12);
    tileRow->addWidget(new AppIcon(icons::card, 24));
    auto *tileTexts = new QVBoxLayout;
    tileTexts->setSpacing(2);
    m_tileTitle->setObjectName(QStringLiteral("tileTitle"));
    m_tileSubtitle->setObjectName(QStringLiteral("tileSubtitle"));
    tileTexts->addWidget(m_tileTitle);
    tileTexts->addWidget(m_tileSubtitle);
    tileRow->addLayout(tileTexts, 1);
    tileRow->addWidget(new AppIcon(icons::edit, 20));
    auto *tileCard = new VekCard(tile, QMargins(14, 14, 14, 14), [this] { _edit(); });
    tileCard->setObjectName(QStringLiteral("cardTile"));
    column->addWidget(tileCard);

    column->addWidget(m_ledger);
    connect(m_ledger, &LedgerSection::document, this, [this](const Json &d) { showDocument(d); });

    column->addWidget(moneyHeading(QStringLiteral("Журнал")));
    auto *journal = new QWidget;
    auto *journalBox = new QVBoxLayout(journal);
    journalBox->setContentsMargins(0, 0, 0, 0);
    journalBox->setSpacing(0);
    journalBox->addWidget(m_journal);
    journalBox->addWidget(m_journalEmpty);
    m_journalCard = new VekCard(journal, QMargins(14, 4, 14, 4));
    // Long lists make the cards and rows of their first screens, the rest as the owner scrolls.
    m_cards->followScroller(frame.scroll);
    m_journal->followScroller(frame.scroll);
    column->addWidget(m_journalCard);
    column->addStretch(1);

    m_stack->addWidget(progress);
    m_stack->addWidget(error);
    m_stack->addWidget(doc);
    frame.column->addWidget(m_stack, 1);
    rebuild();
    m_sig = _sig();
    followStore(this);
    _load();
}

QString PaymentsPage::_sig() const
{
    return paySignature(store().pay);
}

PaymentsPage::State PaymentsPage::state() const
{
    return State(m_stack->currentIndex());
}

QCoro::Task<> PaymentsPage::_load()
{
    QPointer<PaymentsPage> self(this);
    ++m_loads;
    const quint64 turn = ++m_turn;
    m_sig = _sig();
    VekStore &s = store();
    const CommandResult<Json> result = co_await s.payData();
    if (!self)
        co_return;
    ++m_loadsBack;
    // A later load, or an action's answer, brought a newer document meanwhile.
    if (turn != m_turn)
        co_return;
    m_sig = _sig();
    if (result.value)
        m_document = result.value;
    m_error = result.error;
    rebuild();
}

void PaymentsPage::refresh()
{
    if (_sig() != m_sig)
        _load();
    if (m_document)
        rebuild();
}

void PaymentsPage::showDocument(const Json &document)
{
    ++m_turn;
    m_document = document;
    rebuild();
}

QCoro::Task<> PaymentsPage::_edit()
{
    if (!m_document)
        co_return;
    QPointer<PaymentsPage> self(this);
    VekStore &s = store();
    const Json document = *m_document;
    const std::optional<Json> saved = co_await editCardSettings(this, s, document);
    if (self && saved)
        showDocument(*saved);
}

void PaymentsPage::rebuild()
{
    if (!m_document) {
        if (!m_error) {
            m_stack->setCurrentIndex(int(State::progress));
            return;
        }
        clearLayout(m_errorBox);
        QPushButton *again = cardButton(QStringLiteral("Ещё раз"));
        again->setObjectName(QStringLiteral("again"));
        connect(again, &QPushButton::clicked, this, [this] { _load(); });
        m_errorBox->addWidget(new EmptyState(icons::netLost, QStringLiteral("Не получилось спросить офис"), *m_error, again));
        m_errorBox->addStretch(1);
        m_stack->setCurrentIndex(int(State::error));
        return;
    }
    const Json &settings = settingsOf(*m_document);
    m_tileTitle->setText(tileTitle(settings));
    m_tileSubtitle->setText(tileSubtitle(settings));
    const Json *ledger = member(*m_document, "ledger");
    m_ledger->setLedger(ledger && ledger->is_object() ? *ledger : Json::object());

    QList<KeyedList::Entry> cards;
    for (const PayRequest &request : store().payPending())
        cards.append({itemKey(QStringLiteral("pay"), request.id), [this, request](QWidget *parent) { return new PayCard(store(), request, parent); },
                      [request](QWidget *w) { static_cast<PayCard *>(w)->setRequest(request); }});
    m_cards->setEntries(cards);
    m_cards->setVisible(!cards.isEmpty());
    fillJournal();
    m_stack->setCurrentIndex(int(State::document));
}

void PaymentsPage::fillJournal()
{
    const QList<PayRequest> &pay = store().pay;
    QString staff;
    for (const Staff &member : store().staff)
        staff += member.id + QChar(0x1F) + member.name + QChar(0x1E);
    // Nothing the rows show has changed: leave them as they are.
    if (staff == m_staffShown && pay.size() == m_journalShown.size() &&
        std::equal(pay.begin(), pay.end(), m_journalShown.begin(), sameShown))
        return;
    m_staffShown = staff;
    m_journalShown = pay;
    QList<KeyedList::Entry> rows;
    for (const PayRequest &request : pay) {
        if (request.status == QLatin1String("pending"))
            continue;
        const bool first = rows.isEmpty();
        rows.append({itemKey(QStringLiteral("row"), request.id),
                     [this, request, first](QWidget *parent) {
                         auto *row = new JournalRow(store(), parent);
                         row->set(request, first);
                         connect(row, &JournalRow::document, this, [this](const Json &d) { showDocument(d); });
                         return row;
                     },
                     [request, first](QWidget *w) { static_cast<JournalRow *>(w)->set(request, first); }});
    }
    m_journal->setEntries(rows);
    m_journal->setVisible(!rows.isEmpty());
    m_journalEmpty->setVisible(rows.isEmpty());
}

bool PaymentsPage::journalEmpty() const
{
    return !m_journalEmpty->isHidden();
}

QString PaymentsPage::tileTitleShown() const
{
    return m_tileTitle->text();
}

QString PaymentsPage::tileSubtitleShown() const
{
    return m_tileSubtitle->text();
}

// ---------------------------------------------------------------------------------------
// The card settings

namespace {

class SettingsForm final : public QWidget {
public:
    explicit SettingsForm(const Json &settings)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        card = formField(column, QStringLiteral("Название карты"), QStringLiteral("для покупок"), stringOf(settings, "card"), "card");
        last4 = formField(column, QStringLiteral("Только последние 4 цифры"), QString(), stringOf(settings, "last4"), "last4");
        last4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), last4));
        last4->setMaxLength(4);
        last4->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addSpacing(8);
        column->addWidget(textLabel(QStringLiteral("Лимиты для «Разрешить». Пусто — без лимита. Жёсткий лимит поставь ещё "
                                                   "и в банке."),
                                    nunito(13, 600), Tone::muted));
        const Json *limits = member(settings, "limits");
        for (const Currency &c : currencies()) {
            const Json *currency = limits ? member(*limits, c.key) : nullptr;
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            for (const char *kind : {"buy", "month"}) {
                auto *box = new QVBoxLayout;
                box->setSpacing(2);
                const QString label = (QLatin1String(kind) == QLatin1String("buy") ? QStringLiteral("Покупка, ")
                                                                                    : QStringLiteral("Месяц, ")) + c.symbol;
                const QString key = QString::fromLatin1(c.key) + QLatin1Char('.') + QLatin1String(kind);
                auto *edit = new QLineEdit(limitText(currency ? member(*currency, kind) : nullptr));
                edit->setObjectName(key);
                edit->setAccessibleName(label);
                edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                QLabel *problem = textLabel(QStringLiteral("Только число, например 12000 или 12,5"), nunito(12, 700),
                                            Tone::red);
                problem->setObjectName(key + QStringLiteral(".error"));
                problem->hide();
                box->addWidget(textLabel(label, nunito(13, 700), Tone::muted));
                box->addWidget(edit);
                box->addWidget(problem);
                row->addLayout(box, 1);
                limitFields.append({key, edit, problem});
            }
            column->addLayout(row);
        }
        error = textLabel(QString(), nunito(13.5, 700), Tone::red);
        error->setObjectName(QStringLiteral("error"));
        error->hide();
        column->addWidget(error);
    }

    // The body to save, or none when a limit cannot be read (its error shows).
    std::optional<Json> body()
    {
        Json limits = Json::object();
        bool ok = true;
        for (const Limit &limit : limitFields) {
            const std::optional<QString> parsed = limitParsed(limit.edit->text());
            limit.problem->setVisible(!parsed);
            ok = ok && parsed.has_value();
            const QString currency = limit.key.section(QLatin1Char('.'), 0, 0);
            const QString kind = limit.key.section(QLatin1Char('.'), 1, 1);
            limits[toStd(currency)][toStd(kind)] = toStd(parsed.value_or(QString()));
        }
        if (!ok)
            return std::nullopt;
        return Json{{"card", toStd(card->text().trimmed())}, {"last4", toStd(last4->text().trimmed())}, {"limits", limits}};
    }

    struct Limit {
        QString key;
        QLineEdit *edit;
        QLabel *problem;
    };
    QLineEdit *card;
    QLineEdit *last4;
    QList<Limit> limitFields;
    QLabel *error;

};

QCoro::Task<> saveSettings(QPointer<AlertDialog> dialog, SettingsForm *form, QPushButton *save, VekStore &store)
{
    std::optional<Json> body = form->body();
    if (!body)
        co_return;
    save->setEnabled(false);
    form->error->hide();
    const CommandResult<Json> result = co_await store.payData(std::move(body));
    if (!dialog || !dialog->isOpen())
        co_return;
    finishForm(*dialog, save, form->error, result);
}

} // namespace

QCoro::Task<std::optional<Json>> editCardSettings(QWidget *context, VekStore &store, Json document)
{
    auto *form = new SettingsForm(settingsOf(document));
    QPointer<AlertDialog> dialog = AlertDialog::open(context, QStringLiteral("Карта и лимиты"), form,
                                                     {{QStringLiteral("Отмена"), AlertAction::text, false},
                                                      {QStringLiteral("Сохранить"), AlertAction::filled, true}});
    QPushButton *save = dialog->button(QStringLiteral("Сохранить"));
    QObject::disconnect(save, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, form, save, &store] { saveSettings(dialog, form, save, store); });
    const QVariant saved = co_await dialog->result();
    if (saved.typeId() != QMetaType::QString)
        co_return std::nullopt;
    const QByteArray text = saved.toString().toUtf8();
    co_return Json::parse(text.cbegin(), text.cend(), nullptr, false);
}

void openPayments(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new PaymentsPage(store));
}

} // namespace vek
