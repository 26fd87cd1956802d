#include "vek_office/screens/human/human_list.h"

#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vek {

HumanCardTexts humanCardTexts(const VekStore &store, const HumanRequest &request)
{
    HumanCardTexts t;
    t.person = request.personName.isEmpty() ? QStringLiteral("Исполнитель не выбран") : request.personName;
    if (request.asked && request.agentId) {
        if (const Staff *caller = store.staffById(*request.agentId))
            t.sub += QStringLiteral("зовёт ") + caller->name + QStringLiteral(" · ");
    }
    if (!request.project.isEmpty())
        t.sub += request.project + QStringLiteral(" · ");
    // A request the engine never stamped says nothing about when.
    if (request.updatedAt > 0)
        t.sub += ago(request.updatedAt);
    else if (t.sub.endsWith(QStringLiteral(" · ")))
        t.sub.chop(3);
    t.title = request.title;
    t.hint = humanHint(request);
    if (request.unread > 0) {
        t.unread = QStringLiteral("Новых сообщений: ") + QString::number(request.unread) + QStringLiteral(" · ");
        if (!request.chat.isEmpty())
            t.unread += request.chat.last().text;
    }
    return t;
}

// ---------------------------------------------------------------------------------------

HumanCard::HumanCard(VekStore &store, const HumanRequest &request, QWidget *parent)
    : RefreshingCard(store, [this] { openHuman(this, this->store(), m_id); }, parent), m_id(request.id),
      m_badge(new HumanBadge), m_person(new ClampText(QString(), nunito(15.5, 800), 1)),
      m_sub(new ClampText(QString(), nunito(13, 600), 1)), m_pill(new HumanPill),
      m_title(new ClampText(QString(), nunito(15.5, 800), 2)), m_hint(new ClampText(QString(), nunito(14, 600), 0)),
      m_unread(new ClampText(QString(), nunito(14, 800), 1))
{
    setObjectName(QStringLiteral("HumanCard"));
    m_sub->setTone(ClampText::Tone::muted);
    m_hint->setTone(ClampText::Tone::muted);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_badge, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(m_person);
    who->addWidget(m_sub);
    top->addLayout(who, 1);
    top->addWidget(m_pill, 0, Qt::AlignTop);
    column()->addLayout(top);
    column()->addWidget(m_title);
    column()->addWidget(m_hint);
    column()->addWidget(m_unread);
    VekTheme::follow(m_unread, [this] { m_unread->setColor(VekTheme::vek(this).accent); });
    m_status = QStringLiteral("\x01"); // differs from any status, so the first set fills everything
    setRequest(request);
}

void HumanCard::setRequest(const HumanRequest &request)
{
    HumanCardTexts texts = humanCardTexts(store(), request);
    if (request.status == m_status && texts.person == m_texts.person && texts.sub == m_texts.sub &&
        texts.title == m_texts.title && texts.hint == m_texts.hint && texts.unread == m_texts.unread)
        return;
    countRebuild();
    m_status = request.status;
    m_texts = std::move(texts);
    m_badge->setStatus(m_status);
    m_pill->setStatus(m_status);
    m_person->setText(m_texts.person);
    m_sub->setText(m_texts.sub);
    m_title->setText(m_texts.title);
    m_title->setVisible(!m_texts.title.isEmpty());
    m_hint->setText(m_texts.hint);
    m_unread->setText(m_texts.unread);
    m_unread->setVisible(!m_texts.unread.isEmpty());
}

void HumanCard::refresh()
{
    if (const std::optional<HumanRequest> request = store().humanById(m_id))
        setRequest(*request);
}

// ---------------------------------------------------------------------------------------

HumanStatsLine::HumanStatsLine(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store), m_line(new ClampText(QString(), nunito(13.5, 700), 2))
{
    setObjectName(QStringLiteral("HumanStatsLine"));
    m_line->setTone(ClampText::Tone::muted);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_line);
    followStore(this);
}

QString HumanStatsLine::text(const QList<HumanRequest> &requests)
{
    int handed = 0, accepted = 0, first = 0;
    for (const HumanRequest &request : requests) {
        if (request.status == QLatin1String("draft") || request.status == QLatin1String("cancelled"))
            continue;
        ++handed;
        if (request.status == QLatin1String("accepted") || request.status == QLatin1String("paid")) {
            ++accepted;
            if (request.round < 2)
                ++first;
        }
    }
    if (handed == 0)
        return QString();
    QString out = QStringLiteral("Отдано людям: ") + QString::number(handed) + QStringLiteral(" · принято: ") +
                  QString::number(accepted);
    if (accepted != 0)
        out += QStringLiteral(" (с первого раза ") + QString::number(first) + QLatin1Char(')');
    return out;
}

QString HumanStatsLine::shown() const
{
    return m_line->text();
}

void HumanStatsLine::refresh()
{
    const QString line = text(store().human);
    if (line != m_line->text())
        m_line->setText(line);
    if (isHidden() != line.isEmpty())
        setVisible(!line.isEmpty());
}

// ---------------------------------------------------------------------------------------

BoolNotifier &humanCreating()
{
    static auto *creating = new BoolNotifier(false);
    return *creating;
}

void followCreating(QPushButton *button)
{
    button->setEnabled(!humanCreating().value());
    QObject::connect(&humanCreating(), &Notifier::changed, button,
                     [button] { button->setEnabled(!humanCreating().value()); });
}

QCoro::Task<> HumanListPage::create(QWidget *context, VekStore &store)
{
    // One draft per press: while one is being made, further presses are ignored.
    if (humanCreating().value())
        co_return;
    humanCreating().set(true);
    QPointer<QWidget> alive(context);
    const Json body = Json::object();
    const CommandResult<HumanRequest> made = co_await store.humanDo(HumanOp::draft, body);
    humanCreating().set(false);
    if (!alive)
        co_return;
    if (!made.value) {
        toast(made.error.value_or(QStringLiteral("Не получилось создать заявку")));
        co_return;
    }
    openHuman(alive, store, made.value->id);
}

const std::array<QString, HumanListPage::groupCount> &HumanListPage::groupTitles()
{
    static const std::array<QString, groupCount> titles{QStringLiteral("Ждут тебя"), QStringLiteral("У исполнителей"),
                                                        QStringLiteral("Закрытые")};
    return titles;
}

std::array<bool, HumanListPage::groupCount> HumanListPage::groupsOf(const HumanRequest &request)
{
    const bool needs = request.needsYou();
    const bool open = request.open();
    return {needs, open && !needs, !open};
}

namespace {

QPushButton *newRequestButton(QWidget *owner, VekStore &store)
{
    QPushButton *button = humanButton(QStringLiteral("Новая заявка"), icons::personPlus);
    button->setObjectName(QStringLiteral("create"));
    followCreating(button);
    QObject::connect(button, &QPushButton::clicked, owner, [owner, &store] { HumanListPage::create(owner, store); });
    return button;
}

} // namespace

HumanListPage::HumanListPage(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store)
{
    setObjectName(QStringLiteral("HumanListPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Заявки людям"));
    auto *people = new IconButton(icons::people, QStringLiteral("Мои люди"), [](const VekColors &c) { return c.ink; });
    people->setObjectName(QStringLiteral("people"));
    connect(people, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = navigatorFor(this))
            nav->push(new PeoplePage(this->store()));
    });
    frame.actions->addWidget(people);

    QPushButton *emptyCreate = newRequestButton(this, store);
    emptyCreate->setObjectName(QStringLiteral("emptyCreate"));
    m_empty = new EmptyState(icons::people, QStringLiteral("Заявок пока нет"),
                             QStringLiteral("Когда сотрудник не справится, отдай задачу живому исполнителю: кнопка "
                                            "«Отдать человеку» в кинозале или «Новая заявка» здесь."),
                             emptyCreate);
    frame.column->addWidget(m_empty, 1);

    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    m_create = newRequestButton(this, store);
    list->addWidget(m_create);
    m_stats = new HumanStatsLine(store);
    list->addWidget(m_stats);
    for (int g = 0; g < groupCount; ++g) {
        auto *header = new ClampText(groupTitles()[g], nunito(12.5, 800), 1);
        header->setTone(ClampText::Tone::muted);
        header->setContentsMargins(0, 8, 0, 0);
        m_headers[g] = header;
        m_groups[g] = new KeyedList(10);
        list->addWidget(header);
        list->addWidget(m_groups[g]);
    }
    list->addStretch(1);
    frame.column->addWidget(m_list, 1);
    followStore(this);
}

bool HumanListPage::showsEmpty() const
{
    return !m_empty->isHidden();
}

QStringList HumanListPage::keys(int group) const
{
    return m_groups[group]->isHidden() ? QStringList() : m_groups[group]->keys();
}

void HumanListPage::refresh()
{
    const QList<HumanRequest> &all = store().human;
    m_empty->setVisible(all.isEmpty());
    m_list->setVisible(!all.isEmpty());
    std::array<QList<KeyedList::Entry>, groupCount> entries;
    int cards = 0;
    bool more = false;
    for (const HumanRequest &request : all) {
        const auto in = groupsOf(request);
        for (int g = 0; g < groupCount; ++g) {
            if (!in[g])
                continue;
            // A long list comes in steps: the first cards at once, the rest from the event
            // loop, so the page shows without waiting for hundreds of cards.
            if (++cards > m_shown) {
                more = true;
                continue;
            }
            entries[g].append({itemKey(QStringLiteral("h"), request.id),
                               [this, request](QWidget *parent) { return new HumanCard(store(), request, parent); },
                               [request](QWidget *w) { static_cast<HumanCard *>(w)->setRequest(request); }});
        }
    }
    for (int g = 0; g < groupCount; ++g) {
        m_groups[g]->setEntries(entries[g]);
        m_headers[g]->setVisible(!entries[g].isEmpty());
        m_groups[g]->setVisible(!entries[g].isEmpty());
    }
    if (more && !m_stepQueued) {
        m_stepQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_stepQueued = false;
                m_shown += step;
                refresh();
            },
            Qt::QueuedConnection);
    }
}

} // namespace vek
