#include "vek_office/screens/partners/partners_page.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/quotes.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/ask_approval.h"
#include "vek_office/screens/partners/partner_office_page.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/screens/partners/partner_texts.h"
#include "vek_office/screens/partners/partners_parts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/platform/share_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toggles.h"
#include "vek_office/widgets/toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vek {

namespace {

// A label that runs an action when pressed.
class TapLabel final : public QLabel {
public:
    TapLabel(const QString &text, std::function<void()> onTap)
        : QLabel(text), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { m_onTap(); }

private:
    std::function<void()> m_onTap;
};

QFont codeFont(qreal size)
{
    QFont font = display(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    return font;
}

QString replyText(const std::optional<Json> &reply, const char *key)
{
    return reply ? textOf(*reply, key) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The page

PartnersPage::PartnersPage(VekStore &store, std::optional<QString> code, QWidget *parent)
    : QWidget(parent), StoreView(store), m_code(std::move(code)),
      m_cloud(textLabel(QStringLiteral("Связь через облако выключена в настройках офиса: партнёрство не заработает."),
                        nunito(14, 700))),
      m_invite(cardButton(QStringLiteral("Пригласить"), icons::personPlus)),
      m_enter(cardButton(QStringLiteral("Ввести код"), icons::link, ButtonKind::outlined)),
      m_waitingHeading(partnerLabel(QStringLiteral("Ждут твоего разрешения"))), m_waiting(new KeyedList(0)),
      m_empty(textLabel(QStringLiteral("Пока никого. Нажми «Пригласить» и отправь ссылку партнёру."), nunito(14, 600),
                        Tone::muted)),
      m_rowsBox(new QVBoxLayout)
{
    setObjectName(QStringLiteral("PartnersPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Партнёры"), {.maxWidth = 720});
    QVBoxLayout *column = frame.column;
    column->setSpacing(10);
    column->addWidget(textLabel(QStringLiteral("Свяжи свой офис с офисом партнёра. Вы видите офисы друг друга, но говорите "
                                               "через ресепшен или директора, и только с разрешения владельца. Своих "
                                               "сотрудников можно отдать партнёру в работу."),
                                nunito(14, 600), Tone::muted));
    m_cloud->setObjectName(QStringLiteral("cloudWarning"));
    VekTheme::follow(m_cloud, [this] { VekTheme::setTextColor(m_cloud, VekTheme::vek(m_cloud).amber); });
    column->addWidget(m_cloud);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_invite->setObjectName(QStringLiteral("invite"));
    m_enter->setObjectName(QStringLiteral("enterCode"));
    buttons->addWidget(m_invite, 1);
    buttons->addWidget(m_enter, 1);
    column->addLayout(buttons);
    connect(m_invite, &QPushButton::clicked, this, [this] { _invite(); });
    connect(m_enter, &QPushButton::clicked, this, [this] { _accept(); });

    column->addWidget(m_waitingHeading);
    column->addWidget(m_waiting);
    column->addWidget(partnerLabel(QStringLiteral("Офисы-партнёры")));
    m_empty->setObjectName(QStringLiteral("empty"));
    column->addWidget(m_empty);
    column->addLayout(m_rowsBox);
    column->addStretch(1);

    followStore(this);
    store.loadPartners();
}

void PartnersPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_code && !m_code->isEmpty())
        QTimer::singleShot(0, this, [this] { _accept(*m_code); });
}

void PartnersPage::refresh()
{
    const VekStore &s = store();
    m_cloud->setVisible(!s.cloud);

    QList<KeyedList::Entry> cards;
    for (const PartnerOffice &partner : s.partners)
        for (const PartnerAsk &ask : partner.waiting())
            cards.append(AskApproval::entry(store(), partner, ask));
    m_waiting->setEntries(cards);
    m_waitingHeading->setVisible(!cards.isEmpty());
    m_waiting->setVisible(!cards.isEmpty());

    QList<RowShown> shown;
    for (const PartnerOffice &partner : s.partners) {
        const bool linked = partner.state == QLatin1String("on");
        shown.append({linked ? partner.name : QStringLiteral("Приглашение отправлено"), partnerSubtitle(partner),
                      !partner.waiting().isEmpty(), linked});
    }
    QString sig;
    for (qsizetype i = 0; i < shown.size(); ++i)
        sig += s.partners.at(i).id + QChar(0x1F) + shown.at(i).title + QChar(0x1F) + shown.at(i).subtitle +
               QString::number(shown.at(i).amber) + QString::number(shown.at(i).linked) + QChar(0x1E);
    m_empty->setVisible(shown.isEmpty());
    if (sig == m_rowsSig)
        return;
    m_rowsSig = sig;
    m_rowsShown = shown;
    clearLayout(m_rowsBox);
    if (shown.isEmpty())
        return;
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString id = s.partners.at(i).id;
        auto *row = new TitledRow(icons::building, shown.at(i).title, QString(), [this, id] { tapPartner(id); });
        row->setObjectName(QStringLiteral("partner-") + id);
        row->setSubtitle(shown.at(i).subtitle, shown.at(i).amber ? Tone::amber : Tone::muted);
        row->setIconTone(shown.at(i).linked ? Tone::ink : Tone::muted);
        rows << row;
    }
    m_rowsBox->addWidget(rowsCard(rows));
}

void PartnersPage::tapPartner(const QString &partnerId)
{
    for (const PartnerOffice &partner : store().partners) {
        if (partner.id != partnerId)
            continue;
        if (partner.state == QLatin1String("on")) {
            if (Navigator *nav = Navigator::of(this))
                nav->push(new PartnerOfficePage(store(), partner.id));
        } else {
            _pending(partner);
        }
        return;
    }
}

bool PartnersPage::cloudWarningShown() const
{
    return !m_cloud->isHidden();
}

bool PartnersPage::emptyShown() const
{
    return !m_empty->isHidden();
}

void PartnersPage::setBusy(bool busy)
{
    m_busy = busy;
    m_invite->setEnabled(!busy);
    m_enter->setEnabled(!busy);
}

QCoro::Task<> PartnersPage::_invite()
{
    QPointer<PartnersPage> self(this);
    setBusy(true);
    Json body{{"layout", "side"}};
    VekStore &s = store();
    const auto [error, reply] = co_await s.partnerCall(PartnerOp::invite, std::move(body));
    if (!self)
        co_return;
    setBusy(false);
    if (error)
        toast(*error);
    else
        _showCode(replyText(reply, "code"), replyText(reply, "link"));
}

BottomSheet *PartnersPage::_showCode(const QString &code, const QString &link)
{
    const QString message = inviteMessage(code, link);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("CodeSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(textLabel(QStringLiteral("Код для партнёра"), nunito(20, 800)));
    column->addWidget(textLabel(QStringLiteral("Отправь другу. Он нажмёт ссылку или введёт код у себя, и офисы "
                                               "объединятся. Код для одного партнёра."),
                                nunito(14, 600), Tone::muted));
    auto *shown = new TapLabel(shownCode(code), [code] {
        QGuiApplication::clipboard()->setText(code);
        toast(QStringLiteral("Код скопирован"));
    });
    shown->setObjectName(QStringLiteral("code"));
    shown->setFont(codeFont(44));
    shown->setAlignment(Qt::AlignCenter);
    shown->setTextFormat(Qt::PlainText);
    column->addWidget(shown);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton *copy = cardButton(QStringLiteral("Скопировать"), icons::link, ButtonKind::outlined);
    QPushButton *send = cardButton(QStringLiteral("Отправить"), icons::arrowUp);
    copy->setObjectName(QStringLiteral("copy"));
    send->setObjectName(QStringLiteral("send"));
    buttons->addWidget(copy, 1);
    buttons->addWidget(send, 1);
    column->addLayout(buttons);
    QPointer<BottomSheet> sheet = BottomSheet::open(this, content);
    connect(copy, &QPushButton::clicked, content, [sheet, message] {
        QGuiApplication::clipboard()->setText(message);
        if (sheet)
            sheet->finish(QVariant());
        toast(QStringLiteral("Приглашение скопировано"));
    });
    connect(send, &QPushButton::clicked, content,
            [content, message, link] { ShareSheet::get().share(content, message, link); });
    return sheet;
}

BottomSheet *PartnersPage::_pending(const PartnerOffice &partner)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("PendingSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QPointer<BottomSheet> sheet = BottomSheet::open(this, content);
    QPointer<PartnersPage> self(this);
    if (partner.link) {
        QPushButton *again = sheetEntry(this, QStringLiteral("Показать код ещё раз"), icons::link);
        again->setObjectName(QStringLiteral("showAgain"));
        column->addWidget(again);
        const QString code = partner.code.value_or(QString());
        const QString link = *partner.link;
        connect(again, &QPushButton::clicked, content, [sheet, self, code, link] {
            if (sheet)
                sheet->finish(QVariant());
            if (self)
                self->_showCode(code, link);
        });
    }
    QPushButton *cancel = sheetEntry(this, QStringLiteral("Отменить приглашение"), icons::close);
    cancel->setObjectName(QStringLiteral("cancelInvite"));
    column->addWidget(cancel);
    const QString id = partner.id;
    connect(cancel, &QPushButton::clicked, content, [sheet, self, id] {
        if (sheet)
            sheet->finish(QVariant());
        if (!self)
            return;
        [](QPointer<PartnersPage> page, QString id) -> QCoro::Task<> {
            Json body{{"id", toStd(id)}};
            VekStore &s = page->store();
            const auto [error, reply] = co_await s.partnerCall(PartnerOp::remove, std::move(body));
            if (page && error)
                toast(*error);
        }(self, id);
    });
    return sheet;
}

QCoro::Task<> PartnersPage::_accept(QString code)
{
    QPointer<PartnersPage> self(this);
    QString text = code;
    if (code.isEmpty()) {
        if (const std::optional<QString> found = clipboardCode(QGuiApplication::clipboard()->text()))
            text = *found;
    }
    const QString title = code.isEmpty() ? QStringLiteral("Ввести код партнёра") : QStringLiteral("Объединить офисы?");
    const std::optional<LayoutAnswer> answer = co_await _askLayout(this, text, title);
    if (!self || !answer)
        co_return;
    const QString link = answer->code.trimmed();
    if (link.isEmpty())
        co_return;
    setBusy(true);
    Json body{{"link", toStd(link)}, {"layout", toStd(answer->layout)}};
    VekStore &s = store();
    const auto [error, reply] = co_await s.partnerCall(PartnerOp::accept, std::move(body));
    if (!self)
        co_return;
    setBusy(false);
    if (error) {
        toast(*error);
        co_return;
    }
    const QString name = replyText(reply, "name");
    toast(QStringLiteral("Готово: ваш офис объединён с офисом ") +
          quoted(name.isEmpty() ? QStringLiteral("партнёра") : name));
}

QCoro::Task<std::optional<LayoutAnswer>> PartnersPage::_askLayout(QWidget *context, QString code, QString title)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("code"));
    field->setPlaceholderText(QStringLiteral("КОД"));
    field->setFont(codeFont(28));
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                               Qt::ImhSensitiveData);
    // Every edit (typing, pasting, undo) goes through the formatter, the caret at the end.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &typed) {
        const QString formatted = codeFormatter(typed);
        if (formatted != typed)
            field->setText(formatted);
        field->setCursorPosition(int(field->text().size()));
    });
    field->setText(code);
    column->addWidget(field);
    column->addWidget(textLabel(QStringLiteral("Как поставить офисы"), nunito(15, 800)));
    auto *pick = new LayoutPick;
    pick->onChanged = [pick](const QString &value) { pick->set(value); };
    column->addWidget(pick);
    QPointer<AlertDialog> dialog = AlertDialog::open(context, title, body,
                                                     {{QStringLiteral("Отмена"), AlertAction::text, false},
                                                      {QStringLiteral("Объединить"), AlertAction::filled, true}});
    if (field->text().isEmpty())
        field->setFocus();
    // What the dialog held when it closed.
    auto answer = std::make_shared<LayoutAnswer>();
    QObject::connect(dialog, &ModalLayer::closed, field, [answer, field, pick] {
        answer->code = field->text();
        answer->layout = pick->value();
    });
    const QVariant yes = co_await dialog->result();
    if (!yes.toBool())
        co_return std::nullopt;
    co_return *answer;
}

void openPartners(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new PartnersPage(store));
}

} // namespace vek
