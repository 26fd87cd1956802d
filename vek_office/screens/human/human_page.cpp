#include "vek_office/screens/human/human_page.h"

#include "vek_office/core/base/times.h"
#include "vek_office/core/records/video_item.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace vek {

// ---------------------------------------------------------------------------------------
// Small pieces of the page

namespace {

// A choice chip: a pill with a label, filled with the ink colour when selected.
class HumanChip final : public QAbstractButton {
public:
    HumanChip(const QString &label, std::optional<IconData> icon = std::nullopt) : m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(nunito(14, 700));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {14 + (m_icon ? 22 : 0) + metrics.horizontalAdvance(text()) + 14, 36};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(isChecked() ? Qt::NoPen : QPen(c.line, 1.5));
        painter.setBrush(isChecked() ? c.ink : c.surface);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QColor ink = isChecked() ? c.surface : c.ink;
        qreal x = 14;
        if (m_icon) {
            paintIcon(painter, *m_icon, QRectF(x, height() / 2.0 - 8, 16, 16), ink);
            x += 22;
        }
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, width() - x - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    std::optional<IconData> m_icon;
};

QFont labelFont()
{
    return nunito(14, 800);
}

QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

// A value of a delivered file's facts as it came ("1920", "29.97").
QString factText(const Json &facts, const char *key)
{
    const Json *value = member(facts, key);
    return value ? textFormOf(*value) : QString();
}

double factNumber(const Json &facts, const char *key)
{
    const Json *value = member(facts, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// One line of a delivered file: name, size and, when the engine measured it, the picture
// size, frame rate, length and whether it has sound.
QString resultLine(const Json &entry)
{
    const Json *name = member(entry, "name");
    const Json *size = member(entry, "size");
    QString line = (name ? textFormOf(*name) : QString()) + QStringLiteral(" · ") +
                   humanSize(size && size->is_number() ? size->get<qint64>() : 0);
    const Json *facts = member(entry, "facts");
    if (facts && facts->is_object()) {
        line += QStringLiteral(" · ") + factText(*facts, "w") + QStringLiteral("×") + factText(*facts, "h") +
                QStringLiteral(", ") + factText(*facts, "fps") + QStringLiteral(" к/с, ") + humanLen(factNumber(*facts, "sec"));
        const Json *audio = member(*facts, "audio");
        if (!audio || audio->is_null())
            line += QStringLiteral(", без звука");
    }
    return line;
}

} // namespace

class HumanSectionLabel final : public QWidget {
public:
    explicit HumanSectionLabel(const QString &text = QString(), const QString &hint = QString())
        : m_text(textLabel(text, labelFont(), Tone::muted)), m_hint(textLabel(hint, nunito(12.5, 600), Tone::muted))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 0);
        column->setSpacing(1);
        column->addWidget(m_text);
        column->addWidget(m_hint);
        m_hint->setVisible(!hint.isEmpty());
    }
    void set(const QString &text, const QString &hint = QString())
    {
        if (m_text->text() != text)
            m_text->setText(text);
        if (m_hint->text() != hint)
            m_hint->setText(hint);
        m_hint->setVisible(!hint.isEmpty());
    }
    QString text() const { return m_text->text(); }
    QString hint() const { return m_hint->text(); }

private:
    QLabel *m_text;
    QLabel *m_hint;
};

class HumanReadBlock final : public QWidget {
public:
    explicit HumanReadBlock(const QString &label)
        : m_label(new HumanSectionLabel(label)), m_text(textLabel(QString(), nunito(15, 600), Tone::ink, true))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(m_label);
        column->addWidget(m_text);
    }
    void set(const QString &text)
    {
        if (m_text->text() != text)
            m_text->setText(text);
        setVisible(!text.trimmed().isEmpty());
    }

private:
    HumanSectionLabel *m_label;
    QLabel *m_text;
};

class HumanMessageCard final : public QWidget {
public:
    HumanMessageCard(std::function<void(QString)> copy, std::function<void()> folder, std::function<void()> zip,
                QList<QPushButton *> &sending)
        : m_card(new TintCard([](const VekColors &c) { return c.surface2; }, 1.0)),
          m_title(textLabel(QString(), nunito(13, 800), Tone::muted)),
          m_text(textLabel(QString(), nunito(15, 600), Tone::ink, true))
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_card);
        m_card->column()->setSpacing(8);
        m_card->column()->addWidget(m_title);
        m_card->column()->addWidget(m_text);
        auto *row = new WrapRow;
        QPushButton *copyButton = humanButton(QStringLiteral("Скопировать"), icons::copy, ButtonKind::outlined);
        m_folder = humanButton(QStringLiteral("Папка пакета"), icons::parcel, ButtonKind::outlined);
        m_zip = humanButton(QStringLiteral("Одним архивом"), icons::clip, ButtonKind::outlined);
        row->add(copyButton);
        row->add(m_folder);
        row->add(m_zip);
        m_card->column()->addWidget(row);
        sending << m_folder << m_zip;
        QObject::connect(copyButton, &QPushButton::clicked, this, [this, copy] { copy(m_text->text()); });
        QObject::connect(m_folder, &QPushButton::clicked, this, [folder] { folder(); });
        QObject::connect(m_zip, &QPushButton::clicked, this, [zip] { zip(); });
    }
    void set(const QString &title, const QString &message, bool hasFolder)
    {
        if (m_title->text() != title)
            m_title->setText(title);
        if (m_text->text() != message)
            m_text->setText(message);
        m_folder->setVisible(hasFolder);
        m_zip->setVisible(hasFolder);
    }
    QString title() const { return m_title->text(); }

private:
    TintCard *m_card;
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_folder;
    QPushButton *m_zip;
};

namespace {

// One message: a rounded bubble at most 520 wide, the owner's on the right in the ink
// colour, the executor's on the left; the text selectable, the time under it.
class Bubble final : public QWidget {
public:
    Bubble() : m_text(new QLabel), m_time(new QLabel), m_body(new QWidget)
    {
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setFont(nunito(15, 600));
        m_time->setFont(nunito(11.5, 700));
        auto *inner = new QVBoxLayout(m_body);
        inner->setContentsMargins(14, 10, 14, 8);
        inner->setSpacing(3);
        inner->addWidget(m_text);
        inner->addWidget(m_time);
        m_body->setMaximumWidth(520);
        m_body->installEventFilter(this);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        VekTheme::follow(this, [this] { restyle(); });
    }
    void set(const HumanMsg &message)
    {
        const bool mine = message.from == QLatin1String("you");
        const bool first = m_row->count() == 0;
        if (first || mine != m_mine) {
            while (m_row->count() > 0)
                delete m_row->takeAt(0);
            if (mine)
                m_row->addStretch(1);
            m_row->addWidget(m_body, 100);
            if (!mine)
                m_row->addStretch(1);
        }
        m_mine = mine;
        m_kind = message.kind.has_value();
        m_message = message;
        m_text->setText(message.text);
        m_time->setText(clock(message.at));
        restyle();
    }
    bool same(const HumanMsg &m) const
    {
        return m.from == m_message.from && m.text == m_message.text && m.at == m_message.at && m.kind == m_message.kind;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_body && event->type() == QEvent::Paint) {
            const VekColors &c = VekTheme::vek(this);
            QPainter painter(m_body);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(m_body->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QColor fill = c.surface, frame = c.line;
            if (m_mine)
                fill = frame = c.ink;
            else if (m_kind)
                fill = frame = withAlpha(c.status(u"done"), 0.12);
            painter.setPen(QPen(frame, 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 16, 16);
        }
        return false;
    }

private:
    void restyle()
    {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_text, m_mine ? c.surface : c.ink);
        VekTheme::setTextColor(m_time, withAlpha(m_mine ? c.surface : c.muted, 0.7));
        m_body->update();
    }

    QLabel *m_text;
    QLabel *m_time;
    QWidget *m_body;
    QHBoxLayout *m_row;
    bool m_mine = false;
    bool m_kind = false;
    HumanMsg m_message;
};

} // namespace

class HumanChatList final : public QWidget {
public:
    HumanChatList() : m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
    }
    // Brings the bubbles up to the messages: changed ones in place, new ones added at the
    // end, the rest removed.
    void set(const QList<HumanMsg> &messages)
    {
        const qsizetype n = messages.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i < m_bubbles.size()) {
                if (!m_bubbles[i]->same(messages[i]))
                    m_bubbles[i]->set(messages[i]);
                continue;
            }
            auto *bubble = new Bubble;
            bubble->set(messages[i]);
            m_column->addWidget(bubble);
            m_bubbles.append(bubble);
        }
        while (m_bubbles.size() > n) {
            Bubble *gone = m_bubbles.takeLast();
            m_column->removeWidget(gone);
            gone->deleteLater();
        }
    }
    qsizetype count() const { return m_bubbles.size(); }

private:
    QVBoxLayout *m_column;
    QList<Bubble *> m_bubbles;
};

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
    refreshFiles();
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

QCoro::Task<> reworkFlow(QPointer<HumanRequestPage> page, VoiceTextField *note, QString builtFor)
{
    Json body{{"note", toStd(note->text())}};
    co_await page->run(HumanOp::rework, std::move(body));
    if (!page)
        co_return;
    const std::optional<HumanRequest> now = page->r();
    // A return that did not go through keeps the note.
    if (!now || now->status != builtFor)
        note->setText(QString());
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

    m_form = buildForm();
    m_waiting = buildWaiting();
    m_review = buildReview();
    m_closed = buildClosed();
    m_chat = buildChat();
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

namespace {

// The column of one section of the page.
QVBoxLayout *sectionColumn(QWidget *section, int spacing)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

QWidget *HumanRequestPage::buildForm()
{
    auto *form = new QWidget;
    QVBoxLayout *column = sectionColumn(form, 8);
    m_askedLine = textLabel(QString(), nunito(15, 700), Tone::ink);
    column->addWidget(m_askedLine);

    const auto track = [this] { refresh(); };
    column->addWidget(new HumanSectionLabel(QStringLiteral("Название")));
    m_title->setPlaceholderText(QStringLiteral("Коротко, о чём задача"));
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);
    column->addWidget(new HumanSectionLabel(QStringLiteral("Что сделать")));
    column->addWidget(m_what);
    column->addWidget(new HumanSectionLabel(QStringLiteral("Что уже пробовали и где застряли"),
                                       QStringLiteral("Чтобы человек не повторял тот же путь")));
    column->addWidget(m_tried);
    column->addWidget(new HumanSectionLabel(QStringLiteral("Готово, когда"),
                                       QStringLiteral("По этому списку работу проверят при сдаче")));
    column->addWidget(m_doneWhen);
    for (QLineEdit *field : {m_title, m_due, m_price})
        connect(field, &QLineEdit::textChanged, this, track);
    for (VoiceTextField *field : {m_what, m_tried, m_doneWhen})
        field->onChanged = [this](const QString &) { refresh(); };

    column->addWidget(new HumanSectionLabel(QStringLiteral("Кому")));
    m_chips = new WrapRow;
    column->addWidget(m_chips);
    m_noPeople = textLabel(QStringLiteral("В списке пока никого: добавь исполнителя, которому доверяешь."),
                           nunito(14, 600), Tone::muted);
    column->addWidget(m_noPeople);

    auto *terms = new QHBoxLayout;
    terms->setSpacing(12);
    for (const auto &[label, field, hint] :
         {std::tuple{QStringLiteral("Срок"), m_due, QStringLiteral("до 3 декабря")},
          std::tuple{QStringLiteral("Сумма"), m_price, QStringLiteral("15 000 ₸")}}) {
        auto *half = new QVBoxLayout;
        half->setSpacing(6);
        half->addWidget(new HumanSectionLabel(label));
        field->setPlaceholderText(hint);
        half->addWidget(field);
        terms->addLayout(half, 1);
    }
    m_due->setObjectName(QStringLiteral("due"));
    m_price->setObjectName(QStringLiteral("price"));
    column->addLayout(terms);

    column->addWidget(new HumanSectionLabel(QStringLiteral("Файлы в пакет"),
                                       QStringLiteral("Ключи и настройки офиса в пакет не попадают. Чужие лица без "
                                                      "размытия убери сам.")));
    auto *rows = new QWidget;
    m_fileRows = new QVBoxLayout(rows);
    m_fileRows->setContentsMargins(0, 0, 0, 0);
    m_fileRows->setSpacing(6);
    column->addWidget(rows);
    auto *adding = new QHBoxLayout;
    adding->setSpacing(8);
    m_addPath->setObjectName(QStringLiteral("addPath"));
    m_addPath->setPlaceholderText(QStringLiteral("Ещё файл или папка: полный путь"));
    adding->addWidget(m_addPath, 1);
    QPushButton *add = humanButton(QStringLiteral("Добавить"), std::nullopt, ButtonKind::outlined);
    add->setObjectName(QStringLiteral("addFile"));
    adding->addWidget(add);
    m_sending << add;
    column->addLayout(adding);
    connect(m_addPath, &QLineEdit::returnPressed, this, [this] { addFile(); });
    connect(add, &QPushButton::clicked, this, [this] { addFile(); });

    auto *packRow = new QHBoxLayout;
    m_pack = humanButton(QStringLiteral("Собрать пакет"), icons::parcel);
    m_pack->setObjectName(QStringLiteral("pack"));
    m_packRing = new Spinner(28, 3);
    packRow->addWidget(m_pack, 1);
    packRow->addWidget(m_packRing, 0, Qt::AlignCenter);
    column->addLayout(packRow);
    m_sending << m_pack;
    connect(m_pack, &QPushButton::clicked, this, [this] {
        run(HumanOp::pack, Json::object(), std::nullopt, true);
    });

    m_ready = new QWidget;
    auto *ready = new QVBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(8);
    m_formMessage = messageCard();
    ready->addWidget(m_formMessage);
    m_skipped = textLabel(QString(), nunito(13.5, 700), Tone::red);
    ready->addWidget(m_skipped);
    QPushButton *sent = humanButton(QStringLiteral("Я отправил"), icons::check);
    sent->setObjectName(QStringLiteral("sent"));
    ready->addWidget(sent);
    m_sending << sent;
    connect(sent, &QPushButton::clicked, this,
            [this] { run(HumanOp::sent, Json::object(), QStringLiteral("Отмечено: заявка у исполнителя")); });
    column->addWidget(m_ready);

    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    QPushButton *cancel = humanButton(QStringLiteral("Отменить заявку"), std::nullopt, ButtonKind::text);
    cancel->setObjectName(QStringLiteral("formCancel"));
    cancelRow->addWidget(cancel);
    m_sending << cancel;
    connect(cancel, &QPushButton::clicked, this, [this] { confirmCancel(true); });
    column->addLayout(cancelRow);
    return form;
}

QWidget *HumanRequestPage::buildWaiting()
{
    auto *waiting = new QWidget;
    QVBoxLayout *column = sectionColumn(waiting, 10);
    m_statusCard = new TintCard([](const VekColors &c) { return c.status(u"working"); }, 0.10);
    m_statusText = textLabel(QString(), nunito(15, 700));
    m_statusCard->column()->addWidget(m_statusText);
    column->addWidget(m_statusCard);
    m_waitWhat = new HumanReadBlock(QStringLiteral("Что сделать"));
    m_waitFix = new HumanReadBlock(QStringLiteral("Что поправить"));
    column->addWidget(m_waitWhat);
    column->addWidget(m_waitFix);
    m_waitMessage = messageCard();
    column->addWidget(m_waitMessage);
    auto *when = new TintCard([](const VekColors &c) { return c.surface; }, 1.0);
    m_whenTitle = textLabel(QString(), nunito(15, 800));
    m_whenText = textLabel(QString(), nunito(14, 600), Tone::muted);
    m_inboxPath = textLabel(QString(), nunito(12.5, 600), Tone::muted, true);
    m_inboxPath->setObjectName(QStringLiteral("inbox"));
    QPushButton *reveal = humanButton(QStringLiteral("Открыть папку «сдано»"), std::nullopt, ButtonKind::outlined);
    m_sending << reveal;
    connect(reveal, &QPushButton::clicked, this, [this] { run(HumanOp::reveal, Json{{"what", "in"}}); });
    when->column()->addWidget(m_whenTitle);
    when->column()->addWidget(m_whenText);
    when->column()->addWidget(m_inboxPath);
    when->column()->addWidget(reveal, 0, Qt::AlignLeft);
    column->addWidget(when);
    return waiting;
}

QWidget *HumanRequestPage::buildReview()
{
    auto *review = new QWidget;
    QVBoxLayout *column = sectionColumn(review, 10);
    m_askedWhat = new HumanReadBlock(QStringLiteral("Что просили"));
    m_askedDone = new HumanReadBlock(QStringLiteral("Готово, когда"));
    column->addWidget(m_askedWhat);
    column->addWidget(m_askedDone);
    m_deliveredLabel = new HumanSectionLabel(QStringLiteral("Сдано"));
    column->addWidget(m_deliveredLabel);
    m_results = textLabel(QString(), nunito(15, 800), Tone::ink, true);
    m_results->setObjectName(QStringLiteral("results"));
    column->addWidget(m_results);
    m_watch = humanButton(QStringLiteral("Смотреть в кинозале"), icons::play, ButtonKind::outlined);
    connect(m_watch, &QPushButton::clicked, this, [this] {
        const std::optional<HumanRequest> request = r();
        if (!request || !request->video)
            return;
        for (const VideoItem &item : store().videos) {
            if (item.file == *request->video) {
                openVideo(this, store(), item);
                return;
            }
        }
    });
    column->addWidget(m_watch, 0, Qt::AlignLeft);
    m_checkLabel = new HumanSectionLabel(QStringLiteral("Проверка"));
    column->addWidget(m_checkLabel);
    m_checkCard = new TintCard([](const VekColors &c) { return c.status(u"done"); }, 0.10);
    m_check = new Md(QString());
    m_checkCard->column()->addWidget(m_check);
    column->addWidget(m_checkCard);
    m_checking = textLabel(QString(), nunito(14, 600), Tone::muted);
    column->addWidget(m_checking);
    column->addWidget(new HumanSectionLabel(QStringLiteral("Если вернуть: что поправить")));
    column->addWidget(m_reworkNote);
    m_takeNotes = humanButton(QStringLiteral("Взять замечания из проверки"), std::nullopt, ButtonKind::text);
    connect(m_takeNotes, &QPushButton::clicked, this, [this] {
        if (const std::optional<HumanRequest> request = r(); request && request->checkText)
            m_reworkNote->setText(*request->checkText);
    });
    column->addWidget(m_takeNotes, 0, Qt::AlignLeft);
    auto *decide = new QHBoxLayout;
    decide->setSpacing(10);
    QPushButton *accept = humanButton(QStringLiteral("Принять"), icons::check);
    QPushButton *back = humanButton(QStringLiteral("Вернуть"), icons::edit, ButtonKind::outlined);
    accept->setObjectName(QStringLiteral("accept"));
    back->setObjectName(QStringLiteral("rework"));
    decide->addWidget(accept, 1);
    decide->addWidget(back, 1);
    column->addLayout(decide);
    m_sending << accept << back;
    connect(accept, &QPushButton::clicked, this,
            [this] { run(HumanOp::accept, Json::object(), QStringLiteral("Принято. Заявка ждёт оплаты")); });
    connect(back, &QPushButton::clicked, this,
            [this] { reworkFlow(QPointer<HumanRequestPage>(this), m_reworkNote, QStringLiteral("delivered")); });
    m_videoNote = textLabel(QStringLiteral("«Принять» закрывает работу исполнителя. В публикацию ролик уходит из "
                                           "кинозала, как обычно."),
                            nunito(13.5, 600), Tone::muted);
    column->addWidget(m_videoNote);
    return review;
}

QWidget *HumanRequestPage::buildClosed()
{
    auto *closed = new QWidget;
    QVBoxLayout *column = sectionColumn(closed, 10);
    m_payCard = new TintCard([](const VekColors &c) { return c.accent; }, 0.12);
    m_payTitle = new QLabel;
    m_payTitle->setTextFormat(Qt::PlainText);
    m_payTitle->setWordWrap(true);
    m_payTitle->setFont(display(22));
    m_payPerson = textLabel(QString(), nunito(15, 700));
    m_payCard->column()->addWidget(m_payTitle);
    m_payCard->column()->addWidget(m_payPerson);
    m_payCard->column()->addWidget(textLabel(QStringLiteral("Офис сам не платит. Переведи исполнителю и отметь здесь."),
                                             nunito(14, 600), Tone::muted));
    QPushButton *paid = humanButton(QStringLiteral("Оплатил"), icons::check);
    paid->setObjectName(QStringLiteral("paid"));
    m_sending << paid;
    connect(paid, &QPushButton::clicked, this, [this] { confirmPaid(); });
    m_payCard->column()->addWidget(paid);
    column->addWidget(m_payCard);
    m_closedWhat = new HumanReadBlock(QStringLiteral("Что сделать"));
    m_closedDone = new HumanReadBlock(QStringLiteral("Готово, когда"));
    m_closedResult = new HumanReadBlock(QStringLiteral("Сдано"));
    column->addWidget(m_closedWhat);
    column->addWidget(m_closedDone);
    column->addWidget(m_closedResult);
    m_acceptedLine = textLabel(QString(), nunito(14, 700), Tone::muted);
    column->addWidget(m_acceptedLine);
    return closed;
}

QWidget *HumanRequestPage::buildChat()
{
    auto *chat = new QWidget;
    auto *column = new QVBoxLayout(chat);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    m_chatLabel = new HumanSectionLabel;
    column->addWidget(m_chatLabel);
    m_chatEmpty = textLabel(QStringLiteral("Пока пусто."), nunito(14, 600), Tone::muted);
    column->addWidget(m_chatEmpty);
    m_messages = new HumanChatList;
    column->addWidget(m_messages);
    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(m_chatInput, 1);
    auto *sendButton = new QPushButton;
    sendButton->setObjectName(QStringLiteral("send"));
    sendButton->setToolTip(QStringLiteral("Отправить"));
    sendButton->setAccessibleName(QStringLiteral("Отправить"));
    sendButton->setFixedSize(48, 48);
    sendButton->setCursor(Qt::PointingHandCursor);
    sendButton->setIconSize(QSize(20, 20));
    VekTheme::follow(sendButton, [sendButton] {
        const VekColors &c = VekTheme::vek(sendButton);
        QIcon icon(AppIcon::pixmap(icons::arrowUp, 20, c.surface, 2, sendButton->devicePixelRatioF()));
        icon.addPixmap(AppIcon::pixmap(icons::arrowUp, 20, c.muted, 2, sendButton->devicePixelRatioF()), QIcon::Disabled);
        sendButton->setIcon(icon);
    });
    input->addWidget(sendButton, 0, Qt::AlignBottom);
    m_sending << sendButton;
    connect(sendButton, &QPushButton::clicked, this, [this] { send(); });
    column->addLayout(input);
    return chat;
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
        refreshForm(*request);
        break;
    case HumanSection::waiting:
        refreshWaiting(*request);
        break;
    case HumanSection::review:
        refreshReview(*request);
        break;
    case HumanSection::closed:
        refreshClosed(*request);
        break;
    }
    if (talk)
        refreshChat(*request);
    m_shownStatus = request->status;
}

void HumanRequestPage::refreshHead(const HumanRequest &request)
{
    m_pill->setStatus(request.status);
    const bool form = humanEditable(request.status);
    m_head->setFullText(joined({form ? QString() : request.personName, form ? QString() : request.due,
                                form ? QString() : request.price, request.project}));
}

void HumanRequestPage::refreshForm(const HumanRequest &request)
{
    QString asked;
    if (request.asked && request.agentId) {
        if (const Staff *caller = store().staffById(*request.agentId))
            asked = caller->name + QStringLiteral(" не справился и зовёт человека. Проверь задание и выбери, кому отдать.");
    }
    if (m_askedLine->text() != asked)
        m_askedLine->setText(asked);
    m_askedLine->setVisible(!asked.isEmpty());
    refreshPeople();
    refreshFiles();
    const bool packAgain = request.status != QLatin1String("ready") || dirty(request);
    m_pack->setVisible(packAgain && !m_busy);
    m_packRing->setVisible(packAgain && m_busy);
    m_ready->setVisible(!packAgain);
    if (!packAgain) {
        m_formMessage->set(QStringLiteral("Сообщение исполнителю · пакет: ") + QString::number(request.packedFiles.value_or(0)) +
                               QStringLiteral(" файл(ов), ") + humanSize(request.packedSize.value_or(0)),
                           request.message, request.folder.has_value());
        QStringList skipped;
        for (const QString &entry : request.skipped)
            skipped << QStringLiteral("Не вошло: ") + entry;
        const QString text = skipped.join(QLatin1Char('\n'));
        if (m_skipped->text() != text)
            m_skipped->setText(text);
        m_skipped->setVisible(!text.isEmpty());
    }
}

void HumanRequestPage::refreshPeople()
{
    const QList<Person> &people = store().people;
    bool same = m_addPerson && m_chipButtons.size() == people.size();
    for (qsizetype i = 0; same && i < people.size(); ++i)
        same = m_chipButtons[i]->property("personId").toString() == people[i].id && m_chipButtons[i]->text() == people[i].name;
    if (!same) {
        m_chips->clear();
        m_chipButtons.clear();
        for (const Person &person : people) {
            auto *chip = new HumanChip(person.name);
            chip->setProperty("personId", person.id);
            const QString id = person.id;
            connect(chip, &QAbstractButton::clicked, this, [this, id] { choosePerson(id); });
            m_chips->add(chip);
            m_chipButtons.append(chip);
        }
        auto *add = new HumanChip(QStringLiteral("Добавить"), icons::personPlus);
        add->setCheckable(false);
        add->setObjectName(QStringLiteral("addPerson"));
        connect(add, &QAbstractButton::clicked, this, [this] { PeoplePage::edit(this, store()); });
        m_chips->add(add);
        m_addPerson = add;
    }
    for (QAbstractButton *chip : std::as_const(m_chipButtons)) {
        const bool on = chip->property("personId").toString() == m_personId;
        if (chip->isChecked() != on)
            chip->setChecked(on);
    }
    m_noPeople->setVisible(people.isEmpty());
}

void HumanRequestPage::refreshFiles()
{
    QStringList paths;
    for (const HumanFile &file : std::as_const(m_files))
        paths << file.path;
    if (paths != m_rowPaths) {
        while (QLayoutItem *item = m_fileRows->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        m_ticks.clear();
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            const HumanFile &file = m_files[i];
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            auto *tick = new QCheckBox;
            tick->setAccessibleName(file.name);
            line->addWidget(tick, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(textLabel(file.name + (file.dir ? QStringLiteral("/") : QString()), nunito(15, 700)));
            texts->addWidget(textLabel((file.dir ? QStringLiteral("папка") : QStringLiteral("файл")) + QStringLiteral(" · ") +
                                           humanSize(file.size),
                                       nunito(13, 600), Tone::muted));
            line->addLayout(texts, 1);
            m_fileRows->addWidget(row);
            m_ticks.append(tick);
            const QString path = file.path;
            connect(tick, &QCheckBox::toggled, this, [this, path](bool on) {
                for (HumanFile &entry : m_files)
                    if (entry.path == path)
                        entry.on = on;
                if (m_updates > 0)
                    m_tickLog.append({++m_tickSeq, path, on});
                refresh();
            });
        }
        m_rowPaths = paths;
    }
    for (qsizetype i = 0; i < m_ticks.size() && i < m_files.size(); ++i) {
        if (m_ticks[i]->isChecked() != m_files[i].on) {
            const QSignalBlocker quiet(m_ticks[i]);
            m_ticks[i]->setChecked(m_files[i].on);
        }
    }
}

void HumanRequestPage::refreshWaiting(const HumanRequest &request)
{
    const bool done = request.guestDone.has_value();
    m_statusCard->setVisible(request.takenAt.has_value() || done);
    if (done) {
        m_statusCard->setColor([](const VekColors &c) { return c.status(u"needs"); }, 0.10);
        m_statusText->setText(request.personName + QStringLiteral(" говорит, что готово") +
                              (request.guestDone->isEmpty() ? QString() : QStringLiteral(": ") + *request.guestDone) +
                              QStringLiteral(". Положи файл в папку «сдано», и офис отдаст его на проверку."));
    } else if (request.takenAt) {
        m_statusCard->setColor([](const VekColors &c) { return c.status(u"working"); }, 0.10);
        m_statusText->setText(
            withAgo(request.personName + QStringLiteral(" взял задачу в работу"), *request.takenAt, u" ") + QLatin1Char('.'));
    }
    m_waitWhat->set(request.what);
    const bool rework = request.status == QLatin1String("rework");
    m_waitFix->set(rework ? request.reworkNote.value_or(QString()) : QString());
    m_waitMessage->setVisible(!request.message.isEmpty());
    m_waitMessage->set(rework ? QStringLiteral("Сообщение о доработке") : QStringLiteral("Сообщение исполнителю"),
                       request.message, request.folder.has_value());
    m_whenTitle->setText(QStringLiteral("Когда ") + request.personName + QStringLiteral(" пришлёт файл"));
    m_whenText->setText(QStringLiteral("Положи его в папку «сдано» этой заявки на компьютере с офисом. Офис заметит файл сам, отдаст на "
                                       "проверку") +
                        (request.video || !request.project.isEmpty() ? QStringLiteral(", а ролик поставит в кинозал")
                                                                     : QString()) +
                        QLatin1Char('.'));
    m_inboxPath->setText(request.inbox.value_or(QString()));
    m_inboxPath->setVisible(request.inbox.has_value());
}

void HumanRequestPage::refreshReview(const HumanRequest &request)
{
    std::optional<VideoItem> video;
    if (request.video) {
        for (const VideoItem &item : store().videos) {
            if (item.file == *request.video) {
                video = item;
                break;
            }
        }
    }
    const Staff *checker = request.agentId ? store().staffById(*request.agentId) : nullptr;
    m_askedWhat->set(request.what);
    m_askedDone->set(request.doneWhen);
    m_deliveredLabel->set(QStringLiteral("Сдано") +
                          (request.round >= 2 ? QStringLiteral(" · круг ") + QString::number(request.round) : QString()));
    QStringList lines;
    for (const Json &entry : request.result)
        lines << resultLine(entry);
    const QString results = lines.join(QLatin1Char('\n'));
    if (m_results->text() != results)
        m_results->setText(results);
    m_results->setVisible(!results.isEmpty());
    m_watch->setVisible(video.has_value());
    m_videoNote->setVisible(video.has_value());
    const bool checked = request.checkText.has_value();
    m_checkLabel->setVisible(checked);
    m_checkCard->setVisible(checked);
    if (checked) {
        m_checkLabel->set(QStringLiteral("Проверка") + (checker ? QStringLiteral(" · ") + checker->name : QString()));
        const bool ok = request.checkOk.value_or(false);
        m_checkCard->setColor(ok ? TintCard::Pick([](const VekColors &c) { return c.status(u"done"); })
                                 : TintCard::Pick([](const VekColors &c) { return c.status(u"needs"); }),
                              0.10);
        if (m_check->markdown() != *request.checkText)
            m_check->setMarkdown(*request.checkText);
    }
    const QString checking = !checked && checker ? checker->name + QStringLiteral(" проверяет работу по списку «Готово, "
                                                                                  "когда». Решить можно и не дожидаясь.")
                                                 : QString();
    if (m_checking->text() != checking)
        m_checking->setText(checking);
    m_checking->setVisible(!checking.isEmpty());
    m_takeNotes->setVisible(checked && !request.checkOk.value_or(false));
}

void HumanRequestPage::refreshClosed(const HumanRequest &request)
{
    const bool accepted = request.status == QLatin1String("accepted");
    m_payCard->setVisible(accepted);
    if (accepted) {
        m_payTitle->setText(QStringLiteral("К оплате") + (request.price.isEmpty() ? QString() : QStringLiteral(": ") + request.price));
        QString who = request.personName;
        for (const Person &person : store().people) {
            if (person.id == request.personId && !person.contact.isEmpty()) {
                who += QStringLiteral(" · ") + person.contact;
                break;
            }
        }
        m_payPerson->setText(who);
        m_payPerson->setVisible(!who.isEmpty());
    }
    m_closedWhat->set(request.what);
    m_closedDone->set(request.doneWhen);
    QStringList names;
    for (const Json &entry : request.result) {
        const Json *name = member(entry, "name");
        names << (name ? textFormOf(*name) : QString());
    }
    m_closedResult->set(names.join(QLatin1Char('\n')));
    m_acceptedLine->setText(request.round > 0 ? QStringLiteral("Принято с %1-го раза").arg(request.round) : QString());
    m_acceptedLine->setVisible(request.round > 0);
}

void HumanRequestPage::refreshChat(const HumanRequest &request)
{
    const Person *person = nullptr;
    for (const Person &p : store().people) {
        if (p.id == request.personId) {
            person = &p;
            break;
        }
    }
    m_chatLabel->set(QStringLiteral("Переписка с ") + request.personName,
                     person && !person->invited ? QStringLiteral("Исполнитель не приглашён в кабинет и этих сообщений не "
                                                                 "увидит. Ссылка: «Мои люди» → значок ссылки.")
                                                : QString());
    m_chatEmpty->setVisible(request.chat.isEmpty());
    m_messages->set(request.chat);

    // Marks what is on screen as read: one mark per unread count; once the engine has
    // lowered the count to 0, a later unread message is marked again.
    if (request.unread <= 0) {
        m_readMarked = 0;
    } else if (request.unread != m_readMarked) {
        m_readMarked = int(request.unread);
        QPointer<HumanRequestPage> self(this);
        VekStore *storePtr = &store();
        const QString id = m_id;
        QMetaObject::invokeMethod(
            this,
            [storePtr, id] {
                storePtr->humanDo(HumanOp::read, Json{{"id", toStd(id)}});
            },
            Qt::QueuedConnection);
    }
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
    QList<QAbstractButton *> out = m_chipButtons;
    if (m_addPerson)
        out.append(m_addPerson);
    return out;
}

QList<QCheckBox *> HumanRequestPage::fileTicks() const
{
    return m_ticks;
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
