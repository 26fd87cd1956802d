#include "vek_office/screens/human/human_page.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_blocks.h"
#include "vek_office/screens/human/human_chat.h"
#include "vek_office/screens/human/human_closed.h"
#include "vek_office/screens/human/human_files.h"
#include "vek_office/screens/human/human_form.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/human/human_review.h"
#include "vek_office/screens/human/human_waiting.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Opening and leaving

namespace {

// The save of a page that has been closed: sent, not awaited, its outcome left to the store.
QCoro::Task<> saveAfterClose(VekStore &store, Json form)
{
    co_await store.humanDo(HumanOp::update, std::move(form));
}

} // namespace

QWidget *openHuman(QWidget *context, VekStore &store, const QString &id)
{
    Navigator *nav = navigatorFor(context);
    if (!nav)
        return nullptr;
    auto *page = new HumanRequestPage(store, id);
    QPointer<HumanRequestPage> alive(page);
    nav->push(page, [alive] {
        if (alive)
            alive->leaving();
    });
    return page;
}

void replaceWithHuman(QWidget *context, VekStore &store, const QString &id)
{
    if (Navigator *nav = Navigator::of(context))
        nav->replace(new HumanRequestPage(store, id));
}

void HumanRequestPage::leaving()
{
    const std::optional<HumanRequest> request = r();
    if (!request || !humanEditable(request->status) || !dirty(*request))
        return;
    saveAfterClose(store(), form());
}

// ---------------------------------------------------------------------------------------
// The page

HumanRequestPage::HumanRequestPage(VekStore &store, const QString &id, QWidget *parent)
    : QWidget(parent), StoreView(store), m_id(id)
{
    setObjectName(QStringLiteral("HumanRequestPage"));
    build();
    if (const std::optional<HumanRequest> request = r())
        fill(*request);
    followStore(this);
}

HumanRequestPage::~HumanRequestPage() = default;

std::optional<HumanRequest> HumanRequestPage::r() const
{
    return store().humanById(m_id);
}

bool HumanRequestPage::editable() const
{
    const std::optional<HumanRequest> request = r();
    return request && humanEditable(request->status);
}

Json HumanRequestPage::form() const
{
    Json files = Json::array();
    for (const HumanFile &file : m_files)
        files.push_back(file.toJson());
    return Json{{"id", toStd(m_id)},
                {"title", toStd(m_title->text())},
                {"what", toStd(m_what->text())},
                {"tried", toStd(m_tried->text())},
                {"doneWhen", toStd(m_doneWhen->text())},
                {"due", toStd(m_due->text())},
                {"price", toStd(m_price->text())},
                {"personId", toStd(m_personId)},
                {"files", files}};
}

bool HumanRequestPage::dirty(const HumanRequest &request) const
{
    if (m_title->text() != request.title || m_what->text() != request.what || m_tried->text() != request.tried ||
        m_doneWhen->text() != request.doneWhen || m_due->text() != request.due || m_price->text() != request.price)
        return true;
    if (m_personId != request.personId || m_files.size() != request.files.size())
        return true;
    for (qsizetype i = 0; i < m_files.size(); ++i)
        if (m_files[i].on != request.files[i].on)
            return true;
    return false;
}

bool HumanRequestPage::dirty() const
{
    const std::optional<HumanRequest> request = r();
    return request && dirty(*request);
}

void HumanRequestPage::fill(const HumanRequest &request)
{
    m_title->setText(request.title);
    m_what->setText(request.what);
    m_tried->setText(request.tried);
    m_doneWhen->setText(request.doneWhen);
    m_due->setText(request.due);
    m_price->setText(request.price);
    m_personId = request.personId;
    m_files = request.files;
    m_filled = true;
}

void HumanRequestPage::takeFiles(const HumanRequest &request, int since)
{
    m_files = request.files;
    // Ticks the owner changed while the update was on its way win over the reply.
    for (const Tick &tick : std::as_const(m_tickLog)) {
        if (tick.seq <= since)
            continue;
        for (HumanFile &file : m_files)
            if (file.path == tick.path)
                file.on = tick.on;
    }
    if (m_updates == 0)
        m_tickLog.clear();
    m_form->refreshFiles();
    refresh();
}

void HumanRequestPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : std::as_const(m_sending))
        button->setEnabled(!busy);
    refresh();
}

void HumanRequestPage::say(const QString &text)
{
    toast(text);
}

void HumanRequestPage::copyMessage(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    say(QStringLiteral("Сообщение скопировано"));
}

QCoro::Task<bool> HumanRequestPage::save()
{
    const std::optional<HumanRequest> request = r();
    if (!request || !humanEditable(request->status) || !dirty(*request))
        co_return true;
    QPointer<HumanRequestPage> self(this);
    const int since = m_tickSeq;
    ++m_updates;
    Json body = form();
    const CommandResult<HumanRequest> result = co_await store().humanDo(HumanOp::update, std::move(body));
    if (!self)
        co_return result.ok();
    --m_updates;
    if (result.value)
        takeFiles(*result.value, since);
    if (result.error) {
        say(*result.error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> HumanRequestPage::run(HumanOp op, Json body, std::optional<QString> ok, bool saveFirst)
{
    QPointer<HumanRequestPage> self(this);
    setBusy(true);
    if (saveFirst) {
        const bool saved = co_await save();
        if (!self)
            co_return false;
        if (!saved) {
            setBusy(false);
            co_return false;
        }
    }
    Json sent{{"id", toStd(m_id)}};
    for (auto it = body.begin(); it != body.end(); ++it)
        sent[it.key()] = it.value();
    const bool files = op == HumanOp::pack || op == HumanOp::update;
    const int since = m_tickSeq;
    if (files)
        ++m_updates;
    const CommandResult<HumanRequest> result = co_await store().humanDo(op, std::move(sent));
    if (!self)
        co_return result.ok();
    if (files) {
        --m_updates;
        if (result.value)
            takeFiles(*result.value, since);
    }
    setBusy(false);
    if (result.error)
        say(*result.error);
    else if (ok)
        say(*ok);
    co_return result.ok();
}

QCoro::Task<> HumanRequestPage::addFile()
{
    const QString path = m_addPath->text().trimmed();
    if (path.isEmpty())
        co_return;
    QPointer<HumanRequestPage> self(this);
    co_await save();
    if (!self)
        co_return;
    Json body{{"addFile", toStd(path)}};
    co_await run(HumanOp::update, std::move(body));
    if (!self)
        co_return;
    const QString last = path.section(QLatin1Char('/'), -1);
    if (const std::optional<HumanRequest> request = r()) {
        for (const HumanFile &file : request->files) {
            if (file.path.endsWith(last)) {
                m_addPath->clear();
                break;
            }
        }
    }
}

QCoro::Task<> HumanRequestPage::send()
{
    const QString typed = m_chatInput->text();
    const QString text = typed.trimmed();
    if (text.isEmpty())
        co_return;
    QPointer<HumanRequestPage> self(this);
    m_chatInput->setText(QString());
    Json body{{"text", toStd(text)}};
    const bool sent = co_await run(HumanOp::say, std::move(body));
    // A message that did not go comes back into the field, unless the owner typed anew.
    if (self && !sent && m_chatInput->text().isEmpty())
        m_chatInput->setText(typed);
}

void HumanRequestPage::choosePerson(const QString &personId)
{
    m_personId = personId;
    if (m_price->text().trimmed().isEmpty()) {
        for (const Person &person : store().people) {
            if (person.id == personId && !person.rate.isEmpty()) {
                m_price->setText(person.rate);
                break;
            }
        }
    }
    refresh();
}

namespace {

QCoro::Task<bool> askYes(QWidget *context, QString title, QString text, QString yes)
{
    QList<AlertAction> actions;
    actions.append(AlertAction{QStringLiteral("Нет"), AlertAction::text, false});
    actions.append(AlertAction{yes, AlertAction::danger, true});
    QWidget *body = AlertDialog::paragraphs(QStringList{text});
    co_return co_await AlertDialog::ask(context, title, body, actions);
}

QCoro::Task<> cancelFlow(QPointer<HumanRequestPage> page, bool closeAfter)
{
    const bool yes = co_await askYes(page, QStringLiteral("Отменить заявку?"),
                                     QStringLiteral("Заявка закроется, исполнитель её больше не увидит в работе."),
                                     QStringLiteral("Отменить"));
    if (!yes || !page)
        co_return;
    const std::optional<QString> ok =
        closeAfter ? std::nullopt : std::optional<QString>(QStringLiteral("Заявка отменена"));
    co_await page->run(HumanOp::cancel, Json::object(), ok);
    if (!closeAfter || !page)
        co_return;
    if (Navigator *nav = Navigator::of(page); nav && nav->top() == page)
        nav->pop();
}

QCoro::Task<> paidFlow(QPointer<HumanRequestPage> page)
{
    const bool yes = co_await askYes(page, QStringLiteral("Отметить оплату?"),
                                     QStringLiteral("Заявка закроется как оплаченная. Офис сам деньги не переводит."),
                                     QStringLiteral("Оплатил"));
    if (!yes || !page)
        co_return;
    co_await page->run(HumanOp::paid, Json::object(), QStringLiteral("Отмечено: оплачено"));
}

} // namespace

void HumanRequestPage::confirmCancel(bool closeAfter)
{
    cancelFlow(QPointer<HumanRequestPage>(this), closeAfter);
}

void HumanRequestPage::confirmPaid()
{
    paidFlow(QPointer<HumanRequestPage>(this));
}

// ---------------------------------------------------------------------------------------
// Building the page once

void HumanRequestPage::build()
{
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Заявка"));
    m_pageTitle = static_cast<ElidedLabel *>(frame.title);
    m_notFound = new EmptyState(icons::people, QStringLiteral("Заявка не найдена"));
    frame.column->addWidget(m_notFound, 1);

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    m_pill = new HumanPill;
    m_head = new ElidedLabel;
    m_head->setObjectName(QStringLiteral("head"));
    m_head->setFont(nunito(13.5, 700));
    setTone(m_head, Tone::muted);
    head->addWidget(m_pill);
    head->addWidget(m_head, 1);
    column->addLayout(head);

    m_title = new QLineEdit;
    m_what = new VoiceTextField(QStringLiteral("Задача для исполнителя, как сказал бы ему сам"), 3, 8);
    m_tried = new VoiceTextField(QStringLiteral("Что делал сотрудник и что не вышло"), 2, 8);
    m_doneWhen = new VoiceTextField(QStringLiteral("Формат, длительность, что должно быть в кадре"), 2, 6);
    m_due = new QLineEdit;
    m_price = new QLineEdit;
    m_reworkNote = new VoiceTextField(QStringLiteral("Замечания уйдут тому же исполнителю"), 2, 6);
    m_addPath = new QLineEdit;
    m_chatInput = new VoiceTextField(QStringLiteral("Сообщение исполнителю"), 1, 5);
    for (QLineEdit *field : {m_title, m_due, m_price})
        connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    for (VoiceTextField *field : {m_what, m_tried, m_doneWhen})
        field->onChanged = [this](const QString &) { refresh(); };

    m_form = new HumanFormSection(*this);
    m_form->fileList()->onTick = [this](const QString &path, bool on) { tickFile(path, on); };
    m_waiting = new HumanWaitingSection(*this);
    m_review = new HumanReviewSection(*this);
    m_closed = new HumanClosedSection(*this);
    m_chat = new HumanChatSection(*this);
    column->addWidget(m_form);
    column->addWidget(m_waiting);
    column->addWidget(m_review);
    column->addWidget(m_closed);
    column->addWidget(m_chat);
    auto *cancelRow = new QWidget;
    auto *cancelBox = new QHBoxLayout(cancelRow);
    cancelBox->setContentsMargins(0, 0, 0, 0);
    cancelBox->addStretch(1);
    QPushButton *cancel = humanButton(QStringLiteral("Отменить заявку"), std::nullopt, ButtonKind::text);
    cancel->setObjectName(QStringLiteral("waitCancel"));
    cancelBox->addWidget(cancel);
    m_sending << cancel;
    connect(cancel, &QPushButton::clicked, this, [this] { confirmCancel(false); });
    m_waitCancel = cancelRow;
    column->addWidget(m_waitCancel);
    column->addStretch(1);
    frame.column->addWidget(m_content, 1);
}

HumanMessageCard *HumanRequestPage::messageCard()
{
    return new HumanMessageCard([this](const QString &text) { copyMessage(text); },
                                [this] { run(HumanOp::reveal, Json{{"what", "pkg"}}); },
                                [this] {
                                    run(HumanOp::zip, Json::object(),
                                        QStringLiteral("Архив собран, открыл его в файловом менеджере"));
                                },
                                m_sending);
}

void HumanRequestPage::holdWhileBusy(QPushButton *button)
{
    m_sending << button;
}

void HumanRequestPage::tickFile(const QString &path, bool on)
{
    for (HumanFile &entry : m_files)
        if (entry.path == path)
            entry.on = on;
    if (m_updates > 0)
        m_tickLog.append({++m_tickSeq, path, on});
    refresh();
}

// ---------------------------------------------------------------------------------------
// Following the store

void HumanRequestPage::refresh()
{
    const std::optional<HumanRequest> request = r();
    m_notFound->setVisible(!request);
    m_content->setVisible(request.has_value());
    if (!request) {
        m_pageTitle->setFullText(QStringLiteral("Заявка"));
        m_shownStatus.clear();
        return;
    }
    if (!m_filled)
        fill(*request);
    const HumanSection section = humanEditable(request->status) ? HumanSection::form : humanSection(request->status);
    m_pageTitle->setFullText(section == HumanSection::form ? QStringLiteral("Заявка человеку") : request->title);
    refreshHead(*request);
    m_form->setVisible(section == HumanSection::form);
    m_waiting->setVisible(section == HumanSection::waiting);
    m_review->setVisible(section == HumanSection::review);
    m_closed->setVisible(section == HumanSection::closed);
    m_waitCancel->setVisible(section == HumanSection::waiting);
    const bool talk = section != HumanSection::form && request->status != QLatin1String("cancelled");
    m_chat->setVisible(talk);
    switch (section) {
    case HumanSection::form:
        m_form->refresh(*request);
        break;
    case HumanSection::waiting:
        m_waiting->refresh(*request);
        break;
    case HumanSection::review:
        m_review->refresh(*request);
        break;
    case HumanSection::closed:
        m_closed->refresh(*request);
        break;
    }
    if (talk)
        m_chat->refresh(*request);
    m_shownStatus = request->status;
}

void HumanRequestPage::refreshHead(const HumanRequest &request)
{
    m_pill->setStatus(request.status);
    const bool form = humanEditable(request.status);
    m_head->setFullText(joined({form ? QString() : request.personName, form ? QString() : request.due,
                                form ? QString() : request.price, request.project}));
}

// ---------------------------------------------------------------------------------------
// For tests and pictures

bool HumanRequestPage::notFound() const
{
    return !m_notFound->isHidden();
}

std::optional<HumanSection> HumanRequestPage::section() const
{
    if (notFound())
        return std::nullopt;
    if (!m_form->isHidden())
        return HumanSection::form;
    if (!m_waiting->isHidden())
        return HumanSection::waiting;
    if (!m_review->isHidden())
        return HumanSection::review;
    return HumanSection::closed;
}

QString HumanRequestPage::title() const
{
    return m_pageTitle->fullText();
}

QString HumanRequestPage::pillText() const
{
    return m_pill->text();
}

QString HumanRequestPage::headLine() const
{
    return m_head->fullText();
}

QList<QAbstractButton *> HumanRequestPage::personChips() const
{
    return m_form->personChips();
}

QList<QCheckBox *> HumanRequestPage::fileTicks() const
{
    return m_form->fileTicks();
}

int HumanRequestPage::readMarked() const
{
    return m_chat->readMarked();
}

QPushButton *HumanRequestPage::button(const QString &text) const
{
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == text && b->isVisibleTo(this))
            return b;
    return nullptr;
}

QStringList HumanRequestPage::shownTexts() const
{
    QStringList out;
    for (QLabel *label : findChildren<QLabel *>())
        if (label->isVisibleTo(this) && !label->text().isEmpty())
            out << label->text();
    return out;
}

} // namespace vek
