#include "vek_office/screens/partners/partner_office_page.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/ask_approval.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/screens/partners/partner_texts.h"
#include "vek_office/screens/partners/partners_parts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/toggles.h"
#include "vek_office/widgets/vek_card.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QColor statusColor(const VekColors &c, const QString &status)
{
    if (status == QLatin1String("done"))
        return c.blue;
    if (status == QLatin1String("no") || status == QLatin1String("error"))
        return c.red;
    return c.muted;
}

// One of the partner's staff: the name, the second line, a chat icon; a tap asks them.
class StaffRow final : public QWidget {
public:
    StaffRow(const QString &name, const QString &subtitle, bool lentToMe, std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(name, nunito(15, 800)));
        if (!subtitle.isEmpty()) {
            QLabel *second = textLabel(subtitle, nunito(13, 600), lentToMe ? Tone::ink : Tone::muted);
            if (lentToMe)
                VekTheme::follow(second, [second] { VekTheme::setTextColor(second, VekTheme::vek(second).blue); });
            texts->addWidget(second);
        }
        row->addLayout(texts, 1);
        row->addWidget(new AppIcon(icons::chatDots, 20));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QString ownName(const VekStore &store, const QString &id)
{
    const Staff *staff = store.staffById(id);
    return staff ? staff->name : id;
}

QWidget *paragraph(const QString &text)
{
    return textLabel(text, nunito(14, 600), Tone::muted);
}

} // namespace

// ---------------------------------------------------------------------------------------
// An ask with its messages

AskThread::AskThread(const PartnerAsk &ask, const QString &heading, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AskThread"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    QLabel *title = textLabel(heading, nunito(15, 800));
    title->setObjectName(QStringLiteral("heading"));
    QLabel *status = textLabel(askStatusText(ask.status), nunito(12, 800));
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(false);
    const QString word = ask.status;
    VekTheme::follow(status, [status, word] { VekTheme::setTextColor(status, statusColor(VekTheme::vek(status), word)); });
    top->addWidget(title, 1);
    top->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(textLabel(ask.text, nunito(14, 600), Tone::muted));
    for (const PartnerMsg &msg : ask.msgs) {
        QLabel *line = textLabel(msg.who.isEmpty() ? msg.text : msg.who + QStringLiteral(": ") + msg.text, nunito(14, 600));
        line->setObjectName(QStringLiteral("message"));
        column->addWidget(line);
    }
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new VekCard(inner));
}

QString AskThread::heading() const
{
    return findChild<QLabel *>(QStringLiteral("heading"))->text();
}

QString AskThread::status() const
{
    return findChild<QLabel *>(QStringLiteral("status"))->text();
}

QStringList AskThread::messages() const
{
    QStringList out;
    for (const QLabel *line : findChildren<QLabel *>(QStringLiteral("message")))
        out << line->text();
    return out;
}

// ---------------------------------------------------------------------------------------
// The page

PartnerOfficePage::PartnerOfficePage(VekStore &store, QString partnerId, QWidget *parent)
    : QWidget(parent), StoreView(store), m_id(std::move(partnerId)), m_body(new QWidget),
      m_closed(textLabel(QStringLiteral("Партнёрство закрыто"), nunito(16, 700), Tone::muted)),
      m_waitingHeading(partnerLabel(QStringLiteral("Ждут твоего разрешения"))), m_waiting(new KeyedList(10)),
      m_staffBox(new QVBoxLayout), m_threadsBox(new QVBoxLayout), m_layout(new LayoutPick),
      m_route(new SegmentedControl({{QStringLiteral("Ресепшен"), QStringLiteral("reception")},
                                    {QStringLiteral("Директор"), QStringLiteral("director")},
                                    {QStringLiteral("Напрямую"), QStringLiteral("direct")}})),
      m_approve(new VekSwitch(true))
{
    setObjectName(QStringLiteral("PartnerOfficePage"));
    const PageFrame frame = buildPageFrame(this, QString(), {.maxWidth = 720});
    m_title = frame.title;
    m_closed->setObjectName(QStringLiteral("closed"));
    m_closed->setAlignment(Qt::AlignCenter);
    m_closed->setContentsMargins(0, 80, 0, 0);
    frame.column->addWidget(m_closed);
    frame.column->addWidget(m_body);
    frame.column->addStretch(1);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_waitingHeading);
    column->addWidget(m_waiting);
    column->addWidget(partnerLabel(QStringLiteral("Их офис — нажми на сотрудника, чтобы попросить")));
    column->addLayout(m_staffBox);
    m_threadsBox->setSpacing(10);
    column->addLayout(m_threadsBox);
    column->addWidget(partnerLabel(QStringLiteral("Где стоит его офис")));
    column->addWidget(m_layout);
    m_layout->onChanged = [this](const QString &value) { _pickLayout(value); };
    column->addWidget(partnerLabel(QStringLiteral("Как партнёр говорит с моим офисом")));
    m_route->setObjectName(QStringLiteral("route"));
    column->addWidget(m_route);
    connect(m_route, &SegmentedControl::picked, this, [this](const QString &value) { _pickRoute(value); });

    m_approve->setObjectName(QStringLiteral("approve"));
    auto *approveRow = new TitledRow(icons::shieldCheck, QStringLiteral("Спрашивать моё разрешение"),
                                       QStringLiteral("Каждая просьба партнёра сначала приходит тебе"), {}, false,
                                       m_approve);
    connect(m_approve, &VekSwitch::flipRequested, this, [this](bool on) { _flipApprove(on); });
    m_lent = new TitledRow(icons::people, QStringLiteral("Мои сотрудники в работе у партнёра"), QString(),
                             [this] { _lend(); });
    m_lent->setObjectName(QStringLiteral("lent"));
    column->addWidget(rowsCard({approveRow, m_lent}));

    QPushButton *remove = cardButton(QStringLiteral("Разорвать партнёрство"), std::nullopt, ButtonKind::text);
    remove->setObjectName(QStringLiteral("remove"));
    VekTheme::follow(remove, [remove] {
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(VekTheme::vek(remove).red.name()));
    });
    connect(remove, &QPushButton::clicked, this, [this] { _remove(); });
    column->addWidget(remove, 0, Qt::AlignLeft);

    followStore(this);
}

std::optional<PartnerOffice> PartnerOfficePage::partner() const
{
    for (const PartnerOffice &p : store().partners)
        if (p.id == m_id)
            return p;
    return std::nullopt;
}

bool PartnerOfficePage::closedShown() const
{
    return !m_closed->isHidden();
}

void PartnerOfficePage::refresh()
{
    const std::optional<PartnerOffice> found = partner();
    m_closed->setVisible(!found);
    m_body->setVisible(found.has_value());
    static_cast<ElidedLabel *>(m_title)->setFullText(found ? found->name : QString());
    if (!found)
        return;
    const PartnerOffice &p = *found;
    const VekStore &s = store();

    QList<KeyedList::Entry> cards;
    for (const PartnerAsk &ask : p.waiting())
        cards.append(AskApproval::entry(store(), p, ask));
    m_waiting->setEntries(cards);
    m_waitingHeading->setVisible(!cards.isEmpty());
    m_waiting->setVisible(!cards.isEmpty());

    fillStaff(p);
    fillThreads(p);
    m_layout->set(p.layout, s.size, p.size, p.name);
    m_route->setValue(p.route);
    m_approve->setOn(p.approve);
    QStringList names;
    for (const QString &id : p.lent)
        names << ownName(s, id);
    m_lent->setSubtitle(names.isEmpty() ? QStringLiteral("Никого") : names.join(QStringLiteral(", ")));
}

void PartnerOfficePage::fillStaff(const PartnerOffice &p)
{
    QList<StaffShown> shown;
    QString sig;
    for (const PartnerStaff &member : p.staff) {
        shown.append({member.name, partnerStaffSubtitle(p, member), p.lentToMe.contains(member.id)});
        sig += member.id + QChar(0x1F) + shown.last().name + QChar(0x1F) + shown.last().subtitle +
               QString::number(shown.last().lentToMe) + QChar(0x1E);
    }
    if (sig == m_staffSig && !m_staffSig.isEmpty())
        return;
    m_staffSig = sig;
    m_staffShown = shown;
    clearLayout(m_staffBox);
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString id = p.staff.at(i).id;
        rows << new StaffRow(shown.at(i).name, shown.at(i).subtitle, shown.at(i).lentToMe, [this, id] { tapStaff(id); });
    }
    if (!rows.isEmpty())
        m_staffBox->addWidget(rowsCard(rows));
}

void PartnerOfficePage::fillThreads(const PartnerOffice &p)
{
    const VekStore &s = store();
    QList<std::pair<PartnerAsk, QString>> mine;
    QList<std::pair<PartnerAsk, QString>> theirs;
    for (const PartnerAsk &ask : p.asks) {
        if (ask.dir == QLatin1String("out"))
            mine.append({ask, QStringLiteral("→ ") + ask.toName});
        else if (ask.dir == QLatin1String("in") && ask.status != QLatin1String("wait"))
            theirs.append({ask, ownName(s, ask.to) + QStringLiteral(" ←")});
    }
    QString sig;
    for (const auto &list : {mine, theirs}) {
        for (const auto &[ask, heading] : list) {
            sig += heading + QChar(0x1F) + ask.status + QChar(0x1F) + ask.text;
            for (const PartnerMsg &msg : ask.msgs)
                sig += QChar(0x1F) + msg.who + QChar(0x1D) + msg.text;
            sig += QChar(0x1E);
        }
        sig += QChar(0x1C);
    }
    if (sig == m_threadsSig)
        return;
    m_threadsSig = sig;
    clearLayout(m_threadsBox);
    const auto section = [this](const QString &title, const QList<std::pair<PartnerAsk, QString>> &asks) {
        if (asks.isEmpty())
            return;
        m_threadsBox->addWidget(partnerLabel(title));
        for (const auto &[ask, heading] : asks)
            m_threadsBox->addWidget(new AskThread(ask, heading));
    };
    section(QStringLiteral("Мои просьбы"), mine);
    section(QStringLiteral("Их просьбы ко мне"), theirs);
}

QList<AskThread *> PartnerOfficePage::threads() const
{
    QList<AskThread *> out;
    for (int i = 0; i < m_threadsBox->count(); ++i)
        if (auto *thread = qobject_cast<AskThread *>(m_threadsBox->itemAt(i)->widget()))
            out << thread;
    return out;
}

QString PartnerOfficePage::lentText() const
{
    return m_lent->subtitle();
}

void PartnerOfficePage::tapStaff(const QString &staffId)
{
    const std::optional<PartnerOffice> p = partner();
    if (!p)
        return;
    for (const PartnerStaff &member : p->staff)
        if (member.id == staffId) {
            ask(this, store(), *p, member);
            return;
        }
}

QCoro::Task<> PartnerOfficePage::_setting(Json body)
{
    QPointer<PartnerOfficePage> self(this);
    Json payload{{"id", toStd(m_id)}};
    for (auto it = body.begin(); it != body.end(); ++it)
        payload[it.key()] = it.value();
    VekStore &s = store();
    const auto [error, reply] = co_await s.partnerCall(PartnerOp::settings, std::move(payload));
    if (self && error)
        toast(*error);
}

void PartnerOfficePage::_pickLayout(const QString &value)
{
    // The scene leaves the partner's floor before the office moves beside ours.
    if (value == QLatin1String("side") && store().floorView == m_id)
        store().setFloorView(std::nullopt);
    _setting(Json{{"layout", toStd(value)}});
}

QCoro::Task<> PartnerOfficePage::_pickRoute(QString value)
{
    QPointer<PartnerOfficePage> self(this);
    const std::optional<PartnerOffice> p = partner();
    // The control shows the store's value until the engine's reply changes it.
    m_route->setValue(p ? p->route : QString());
    if (!p || value == p->route)
        co_return;
    if (value == QLatin1String("direct")) {
        const QString title = QStringLiteral("Напрямую?");
        QWidget *text = AlertDialog::paragraphs(
            {QStringLiteral("Партнёр ") + quoted(p->name) +
             QStringLiteral(" будет писать твоим сотрудникам напрямую, без ресепшена и директора. Сотрудники работают "
                            "на твоём компьютере и твоём Claude.")});
        const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                         {QStringLiteral("Напрямую"), AlertAction::filled, true}};
        const bool yes = co_await AlertDialog::ask(this, title, text, actions);
        if (!yes || !self)
            co_return;
    }
    _setting(Json{{"route", toStd(value)}});
}

QCoro::Task<> PartnerOfficePage::_flipApprove(bool on)
{
    QPointer<PartnerOfficePage> self(this);
    const std::optional<PartnerOffice> p = partner();
    if (!p)
        co_return;
    if (!on) {
        const QString title = QStringLiteral("Не спрашивать разрешения?");
        QWidget *text = AlertDialog::paragraphs(
            {QStringLiteral("Просьбы ") + quoted(p->name) +
             QStringLiteral(" будут сразу уходить твоим сотрудникам, без твоего «да». Сотрудники работают на твоём "
                            "компьютере и твоём Claude. Вернуть можно в любой момент.")});
        const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                         {QStringLiteral("Не спрашивать"), AlertAction::filled, true}};
        const bool yes = co_await AlertDialog::ask(this, title, text, actions);
        if (!yes || !self)
            co_return;
    }
    _setting(Json{{"approve", on}});
}

QCoro::Task<> PartnerOfficePage::_lend()
{
    QPointer<PartnerOfficePage> self(this);
    const std::optional<PartnerOffice> p = partner();
    if (!p)
        co_return;
    const VekStore &s = store();
    // The owner's changes, applied at saving to the list as it then stands.
    auto added = std::make_shared<QStringList>();
    auto removed = std::make_shared<QStringList>();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(paragraph(QStringLiteral("Отмеченные сотрудники работают у тебя на компьютере, но партнёр даёт им "
                                               "задачи напрямую, без твоего разрешения. Вернуть можно в любой момент.")));
    for (const auto &[deptId, dept] : s.depts) {
        for (const Staff &member : s.staff) {
            if (member.dept != deptId || member.id == s.director)
                continue;
            auto *tick = new QCheckBox;
            tick->setObjectName(QStringLiteral("lend-") + member.id);
            tick->setChecked(p->lent.contains(member.id));
            const QString id = member.id;
            const bool was = tick->isChecked();
            QObject::connect(tick, &QCheckBox::toggled, body, [added, removed, id, was](bool on) {
                added->removeAll(id);
                removed->removeAll(id);
                if (on && !was)
                    added->append(id);
                else if (!on && was)
                    removed->append(id);
            });
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(tick, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(textLabel(member.name, nunito(15, 800)));
            texts->addWidget(textLabel(dept.name, nunito(13, 600), Tone::muted));
            row->addLayout(texts, 1);
            column->addLayout(row);
        }
    }
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Сохранить"), AlertAction::filled, true}};
    const bool yes = co_await AlertDialog::ask(this, QStringLiteral("Отдать в работу"), body, actions);
    if (!yes || !self)
        co_return;
    QStringList lent;
    if (const std::optional<PartnerOffice> now = partner())
        lent = now->lent;
    lent.removeDuplicates();
    for (const QString &id : std::as_const(*removed))
        lent.removeAll(id);
    for (const QString &id : std::as_const(*added))
        if (!lent.contains(id))
            lent << id;
    Json list = Json::array();
    for (const QString &id : std::as_const(lent))
        list.push_back(toStd(id));
    Json payload{{"id", toStd(m_id)}, {"lent", list}};
    VekStore &store = this->store();
    const auto [error, reply] = co_await store.partnerCall(PartnerOp::settings, std::move(payload));
    if (self)
        toast(error.value_or(QStringLiteral("Сохранено")));
}

QCoro::Task<> PartnerOfficePage::_remove()
{
    QPointer<PartnerOfficePage> self(this);
    const QString title = QStringLiteral("Разорвать партнёрство?");
    QWidget *text = AlertDialog::paragraphs({QStringLiteral("Офисы перестанут видеть друг друга, отданные сотрудники "
                                                            "вернутся к тебе. Связаться снова можно новой ссылкой.")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Разорвать"), AlertAction::danger, true}};
    const bool yes = co_await AlertDialog::ask(this, title, text, actions);
    if (!yes || !self)
        co_return;
    Json payload{{"id", toStd(m_id)}};
    VekStore &s = store();
    const auto [error, reply] = co_await s.partnerCall(PartnerOp::remove, std::move(payload));
    if (!self)
        co_return;
    if (error) {
        toast(*error);
        co_return;
    }
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

QCoro::Task<> PartnerOfficePage::ask(QWidget *context, VekStore &store, PartnerOffice partner, PartnerStaff staff)
{
    QPointer<QWidget> self(context);
    const bool lentToMe = partner.lentToMe.contains(staff.id);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(paragraph(lentToMe ? QStringLiteral("Отдан тебе в работу: просьба уйдёт сразу ему.")
                                         : QStringLiteral("Просьба уйдёт через ресепшен партнёра, он её одобрит.")));
    auto *field = new VoiceTextField(QStringLiteral("Что сделать: напиши или скажи в микрофон"), 2, 6);
    field->setObjectName(QStringLiteral("askText"));
    field->setMinimumWidth(std::min(420, AlertDialog::maxWidth - 40));
    column->addWidget(field);
    auto text = std::make_shared<QString>();
    AlertDialog *dialog = AlertDialog::open(context, QStringLiteral("Попросить: ") + staff.name, body,
                                            {{QStringLiteral("Отмена"), AlertAction::text, false},
                                             {QStringLiteral("Отправить"), AlertAction::filled, true}});
    QObject::connect(dialog, &ModalLayer::closed, field, [text, field] { *text = field->text().trimmed(); });
    const QVariant yes = co_await dialog->result();
    if (!yes.toBool() || text->isEmpty())
        co_return;
    Json payload{{"id", toStd(partner.id)}, {"to", toStd(staff.id)}, {"text", toStd(*text)}};
    const auto [error, reply] = co_await store.partnerCall(PartnerOp::ask, std::move(payload));
    if (self)
        toast(error.value_or(QStringLiteral("Отправлено")));
}

void openPartnerOffice(QWidget *context, VekStore &store, const QString &officeId)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new PartnerOfficePage(store, officeId));
}

void askPartner(QWidget *context, VekStore &store, const QString &officeId, const QString &staffId)
{
    for (const PartnerOffice &p : store.partners)
        for (const PartnerStaff &s : p.staff)
            if (p.id == officeId && s.id == staffId) {
                PartnerOfficePage::ask(context, store, p, s);
                return;
            }
}

} // namespace vek
