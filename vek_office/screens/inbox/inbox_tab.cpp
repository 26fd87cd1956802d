#include "vek_office/screens/inbox/inbox_tab.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/human/human_list.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/inbox/approval_cards.h"
#include "vek_office/screens/inbox/need_card.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/settings/setup_request_card.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/partners/ask_approval.h"
#include "vek_office/screens/inbox/work_cards.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>

namespace vek {

namespace {

const QString kNeeds = QStringLiteral("needs");
const QString kHuman = QStringLiteral("human");
const QString kWork = QStringLiteral("work");
const QString kError = QStringLiteral("error");
const QString kDone = QStringLiteral("done");

int indexOf(const QString &key)
{
    const auto &keys = InboxTab::filterKeys();
    for (int i = 0; i < InboxTab::filterCount; ++i)
        if (keys[i] == key)
            return i;
    return -1;
}

// One filter chip: a dot in the filter's colour, the label, two spaces and the count;
// filled with the text colour when selected.
class FilterChip final : public QAbstractButton {
public:
    FilterChip(QString label, std::function<QColor(const VekColors &)> dot)
        : m_label(std::move(label)), m_dot(std::move(dot))
    {
        setCursor(Qt::PointingHandCursor);
        setCheckable(false);
        setFont(nunito(14, 800));
    }
    void setCount(int count)
    {
        if (count == m_count && !text().isEmpty())
            return;
        m_count = count;
        setText(m_label + QStringLiteral("  ") + QString::number(count));
        setAccessibleName(text());
        updateGeometry();
        update();
    }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {14 + 8 + 6 + metrics.horizontalAdvance(text()) + 14, 36};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(m_selected ? Qt::NoPen : QPen(c.line, 1.5));
        painter.setBrush(m_selected ? c.ink : c.surface);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot(c));
        painter.drawEllipse(QRectF(14, height() / 2.0 - 4, 8, 8));
        painter.setPen(m_selected ? c.surface : c.ink);
        painter.setFont(font());
        painter.drawText(QRectF(14 + 8 + 6, 0, width() - 28, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString m_label;
    std::function<QColor(const VekColors &)> m_dot;
    int m_count = -1;
    bool m_selected = false;
};

// A right-aligned text button with a bin icon ("Закрыть все", "Убрать все").
class BulkRow final : public QWidget {
public:
    BulkRow(const QString &text, std::function<void()> action, QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        button = cardButton(text, icons::trash, ButtonKind::text, this);
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    }
    QPushButton *button;
};

} // namespace

const std::array<QString, InboxTab::filterCount> &InboxTab::filterKeys()
{
    static const std::array<QString, filterCount> keys{kNeeds, kHuman, kWork, kError, kDone};
    return keys;
}

QString InboxTab::listOf(const QString &filter)
{
    return indexOf(filter) >= 0 ? filter : kDone;
}

InboxTab::InboxTab(VekStore &store, TextNotifier &filter, QWidget *parent)
    : QWidget(parent), StoreView(store), m_filter(filter), m_pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("InboxTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QLabel(QStringLiteral("Входящие"));
    VekTheme::setTextStyle(title, TextRole::displaySmall);
    auto *head = new QVBoxLayout;
    head->setContentsMargins(18, 18, 18, 10);
    head->addWidget(title);
    column->addLayout(head);

    const std::array<QString, filterCount> labels{QStringLiteral("Ждут «да»"), QStringLiteral("Люди"),
                                                  QStringLiteral("В работе"), QStringLiteral("Ошибки"),
                                                  QStringLiteral("Готово")};
    const std::array<std::function<QColor(const VekColors &)>, filterCount> dots{
        [](const VekColors &c) { return c.status(u"needs"); }, [](const VekColors &c) { return c.accent; },
        [](const VekColors &c) { return c.status(u"working"); }, [](const VekColors &c) { return c.status(u"error"); },
        [](const VekColors &c) { return c.status(u"done"); }};
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(18, 0, 18, 10);
    chipRow->setSpacing(8);
    for (int i = 0; i < filterCount; ++i) {
        auto *chip = new FilterChip(labels[i], dots[i]);
        chip->setObjectName(QStringLiteral("chip-") + filterKeys()[i]);
        m_chips[i] = chip;
        chipRow->addWidget(chip);
        const QString key = filterKeys()[i];
        connect(chip, &QAbstractButton::clicked, this, [this, key] { m_filter.set(key); });
    }
    chipRow->addStretch();
    auto *chipScroll = new QScrollArea;
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(36 + 10 + 4);
    chipScroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(chipScroll);
    column->addWidget(m_pages, 1);

    const std::array<std::pair<QString, std::pair<QString, std::optional<QString>>>, filterCount> empties{{
        {kNeeds,
         {QStringLiteral("Никто не ждёт"),
          QStringLiteral("Когда сотруднику понадобится твоё «да» на публикацию, деплой, трату или удаление файла, он "
                         "появится здесь.")}},
        {kHuman, {QString(), std::nullopt}},
        {kWork, {QStringLiteral("Все свободны"), QStringLiteral("Поставь задачу директору — он раздаст работу по отделам.")}},
        {kError, {QStringLiteral("Ошибок нет"), std::nullopt}},
        {kDone, {QStringLiteral("Сегодня пока ничего"), QStringLiteral("Здесь будут результаты за день.")}},
    }};
    const std::array<IconData, filterCount> emptyIcons{icons::inbox, icons::people, icons::coffee, icons::checkCircle,
                                                       icons::clipboardCheck};
    for (int i = 0; i < filterCount; ++i) {
        Page &p = m_pageArr[i];
        p.list = filterKeys()[i];
        p.scroll = new QScrollArea;
        p.scroll->setObjectName(QStringLiteral("list-") + p.list);
        p.scroll->setWidgetResizable(true);
        p.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        p.scroll->setFrameShape(QFrame::NoFrame);
        auto *body = new QWidget;
        auto *inner = new QVBoxLayout(body);
        inner->setContentsMargins(12, 4, 12, 24);
        inner->setSpacing(0);
        p.cards = new KeyedList(10);
        inner->addWidget(p.cards);
        if (!empties[i].second.first.isEmpty()) {
            p.emptyTitle = empties[i].second.first;
            p.empty = new EmptyState(emptyIcons[i], p.emptyTitle, empties[i].second.second);
            p.empty->hide();
            inner->addWidget(p.empty, 1);
        }
        inner->addStretch();
        p.scroll->setWidget(body);
        p.cards->followScroller(p.scroll);
        m_pages->addWidget(p.scroll);
    }
    connect(&filter, &TextNotifier::changed, this, [this] { refresh(); });
    followStore(this);
}

QString InboxTab::filter() const
{
    return m_filter.value;
}

int InboxTab::selectedChip() const
{
    return indexOf(m_filter.value);
}

QString InboxTab::chipText(int index) const
{
    return m_chips.at(index)->text();
}

InboxTab::Page &InboxTab::page(const QString &list)
{
    return m_pageArr[qMax(indexOf(list), 0)];
}

const InboxTab::Page *InboxTab::pageOf(const QString &list) const
{
    const int i = indexOf(list);
    return i >= 0 ? &m_pageArr[i] : nullptr;
}

KeyedList *InboxTab::list() const
{
    return pageOf(listOf(m_filter.value))->cards;
}

KeyedList *InboxTab::listFor(const QString &list) const
{
    const Page *p = pageOf(list);
    return p ? p->cards : nullptr;
}

bool InboxTab::showsEmpty() const
{
    const Page *p = pageOf(listOf(m_filter.value));
    return p->empty && !p->empty->isHidden();
}

QString InboxTab::emptyTitle() const
{
    return showsEmpty() ? pageOf(listOf(m_filter.value))->emptyTitle : QString();
}

QScrollArea *InboxTab::scroller() const
{
    return pageOf(listOf(m_filter.value))->scroll;
}

QList<Staff> InboxTab::questionAgents() const
{
    QSet<QString> bySetup;
    for (const Json &request : store().setupPending()) {
        const auto it = request.find("agentId");
        if (it != request.end() && it->is_string())
            bySetup.insert(toQString(it->get<std::string>()));
    }
    QList<Staff> out;
    for (const Staff &member : store().withStatus({QStringLiteral("needs")}))
        if (!bySetup.contains(member.id))
            out.append(member);
    return out;
}

void InboxTab::refreshCounts()
{
    const VekStore &s = store();
    m_counts[0] = int(questionAgents().size() + s.trashPending().size() + s.permPending().size() +
                      s.setupPending().size() + s.humanNeeds().size() + s.payPending().size()) +
                  s.partnerWaiting();
    m_counts[1] = int(s.humanOpen().size());
    m_counts[2] = int(s.withStatus({QStringLiteral("working"), QStringLiteral("queued")}).size());
    m_counts[3] = int(s.withStatus({QStringLiteral("error")}).size() + s.interrupted().size());
    m_counts[4] = int(s.doneAllToday().size());
    const int selected = selectedChip();
    for (int i = 0; i < filterCount; ++i) {
        auto *chip = static_cast<FilterChip *>(m_chips[i]);
        chip->setCount(m_counts[i]);
        chip->setSelected(i == selected);
    }
}

void InboxTab::refresh()
{
    refreshCounts();
    Page &p = page(listOf(m_filter.value));
    refreshPage(p);
    m_pages->setCurrentWidget(p.scroll);
}

void InboxTab::refreshPage(Page &p)
{
    QList<KeyedList::Entry> entries;
    if (p.list == kNeeds)
        entries = needsEntries();
    else if (p.list == kHuman)
        entries = humanEntries();
    else if (p.list == kWork)
        entries = workEntries();
    else if (p.list == kError)
        entries = errorEntries();
    else
        entries = doneEntries();
    p.cards->setEntries(entries);
    if (p.empty) {
        p.empty->setVisible(entries.isEmpty());
        p.cards->setVisible(!entries.isEmpty());
    }
}

QWidget *InboxTab::bulkButton(const QString &text, std::function<void()> action, QWidget *parent)
{
    return new BulkRow(text, std::move(action), parent);
}

QList<KeyedList::Entry> InboxTab::needsEntries()
{
    VekStore &s = store();
    const QList<Staff> agents = questionAgents();
    const QList<PermRequest> perms = s.permPending();
    const QList<TrashRequest> trash = s.trashPending();
    const QList<PayRequest> pay = s.payPending();
    const QList<Json> setup = s.setupPending();
    const QList<HumanRequest> human = s.humanNeeds();
    QList<KeyedList::Entry> out;

    if (perms.size() + agents.size() >= 2) {
        out.append({QStringLiteral("bulk/close"),
                    [this](QWidget *parent) {
                        return bulkButton(QStringLiteral("Закрыть все"), [this] { closeAll(); }, parent);
                    },
                    [this](QWidget *w) { static_cast<BulkRow *>(w)->button->setEnabled(!m_closing); }});
    }
    for (const PartnerOffice &partner : s.partners) {
        for (const PartnerAsk &ask : partner.waiting())
            out.append(AskApproval::entry(s, partner, ask));
    }
    for (const PayRequest &request : pay)
        out.append({itemKey(QStringLiteral("pay"), request.id), [this, request](QWidget *parent) { return new PayCard(store(), request, parent); },
                    [request](QWidget *w) { static_cast<PayCard *>(w)->setRequest(request); }});
    for (const Json &request : setup) {
        const QString id = request.contains("id") ? textFormOf(request["id"]) : QString();
        out.append({itemKey(QStringLiteral("setup"), id),
                    [this, request](QWidget *parent) { return new SetupRequestCard(store(), request, false, parent); },
                    [request](QWidget *w) { static_cast<SetupRequestCard *>(w)->setRequest(request); }});
    }
    for (const PermRequest &request : perms) {
        out.append({itemKey(QStringLiteral("p"), request.id),
                    [this, request](QWidget *parent) { return new PermCard(store(), request, parent); },
                    [request](QWidget *w) { static_cast<PermCard *>(w)->setRequest(request); }});
    }
    for (const TrashRequest &request : trash) {
        out.append({itemKey(QStringLiteral("t"), request.id),
                    [this, request](QWidget *parent) { return new TrashCard(store(), request, parent); },
                    [request](QWidget *w) { static_cast<TrashCard *>(w)->setRequest(request); }});
    }
    for (const HumanRequest &request : human) {
        out.append({itemKey(QStringLiteral("h"), request.id),
                    [this, request](QWidget *parent) { return new HumanCard(store(), request, parent); },
                    [request](QWidget *w) { static_cast<HumanCard *>(w)->setRequest(request); }});
    }
    for (const Staff &member : agents) {
        out.append({itemKey(QStringLiteral("n"), member.id),
                    [this, member](QWidget *parent) { return new NeedCard(store(), member, parent); },
                    [member](QWidget *w) { static_cast<NeedCard *>(w)->setStaff(member); }});
    }
    return out;
}

QList<KeyedList::Entry> InboxTab::humanEntries()
{
    VekStore &s = store();
    QList<KeyedList::Entry> out;
    const QString people = QStringLiteral("Мои люди  ") + QString::number(s.people.size());
    out.append({QStringLiteral("human/buttons"),
                [this, people](QWidget *parent) {
                    auto *row = new QWidget(parent);
                    auto *box = new QHBoxLayout(row);
                    box->setContentsMargins(0, 0, 0, 0);
                    box->setSpacing(8);
                    QPushButton *create = cardButton(QStringLiteral("Новая заявка"), icons::personPlus, ButtonKind::filled, row);
                    QPushButton *mine = cardButton(people, icons::people, ButtonKind::outlined, row);
                    mine->setObjectName(QStringLiteral("people"));
                    box->addWidget(create, 1);
                    box->addWidget(mine, 1);
                    create->setObjectName(QStringLiteral("create"));
                    followCreating(create);
                    connect(create, &QPushButton::clicked, this, [this] { HumanListPage::create(this, store()); });
                    connect(mine, &QPushButton::clicked, this, [this] {
                        if (Navigator *nav = navigatorFor(this))
                            nav->push(new PeoplePage(store()));
                    });
                    return row;
                },
                [people](QWidget *w) {
                    if (auto *mine = w->findChild<QPushButton *>(QStringLiteral("people")))
                        mine->setText(people);
                }});
    out.append({QStringLiteral("human/stats"), [this](QWidget *parent) { return new HumanStatsLine(store(), parent); }, {}});
    const QList<HumanRequest> open = s.humanOpen();
    if (open.isEmpty()) {
        out.append({QStringLiteral("human/hint"), [](QWidget *parent) {
                        auto *hint = new QLabel(QStringLiteral(
                            "Открытых заявок нет. Когда сотрудник не справится, отдай задачу живому исполнителю: "
                            "«Отдать человеку» в кинозале или «Новая заявка» здесь."), parent);
                        hint->setWordWrap(true);
                        hint->setAlignment(Qt::AlignHCenter);
                        hint->setFont(nunito(14, 600));
                        VekTheme::follow(hint, [hint] { VekTheme::setTextColor(hint, VekTheme::vek(hint).muted); });
                        return static_cast<QWidget *>(hint);
                    },
                    {}});
    }
    for (const HumanRequest &request : open) {
        out.append({itemKey(QStringLiteral("ho"), request.id),
                    [this, request](QWidget *parent) { return new HumanCard(store(), request, parent); },
                    [request](QWidget *w) { static_cast<HumanCard *>(w)->setRequest(request); }});
    }
    if (open.size() < s.human.size()) {
        out.append({QStringLiteral("human/all"), [this](QWidget *parent) {
                        auto *row = new QWidget(parent);
                        auto *box = new QHBoxLayout(row);
                        box->setContentsMargins(0, 0, 0, 0);
                        box->addStretch();
                        QPushButton *all = cardButton(QStringLiteral("Все заявки"), std::nullopt, ButtonKind::text, row);
                        box->addWidget(all);
                        connect(all, &QPushButton::clicked, this, [this] {
                            if (Navigator *nav = navigatorFor(this))
                                nav->push(new HumanListPage(store()));
                        });
                        return row;
                    },
                    {}});
    }
    return out;
}

QList<KeyedList::Entry> InboxTab::workEntries()
{
    QList<KeyedList::Entry> out;
    for (const Staff &member : store().withStatus({QStringLiteral("working"), QStringLiteral("queued")})) {
        out.append({itemKey(QStringLiteral("w"), member.id),
                    [this, member](QWidget *parent) { return new WorkCard(store(), member, parent); },
                    [member](QWidget *w) { static_cast<WorkCard *>(w)->setStaff(member); }});
    }
    return out;
}

QList<KeyedList::Entry> InboxTab::errorEntries()
{
    const QList<Staff> failed = store().withStatus({QStringLiteral("error")});
    const QList<VekTask> broken = store().interrupted();
    QList<KeyedList::Entry> out;
    if (failed.size() + broken.size() >= 2)
        out.append({QStringLiteral("bulk/clear"),
                    [this](QWidget *parent) {
                        return bulkButton(QStringLiteral("Убрать все"), [this] { clearAll(); }, parent);
                    },
                    {}});
    for (const Staff &member : failed) {
        out.append({itemKey(QStringLiteral("e"), member.id),
                    [this, member](QWidget *parent) { return new ErrorCard(store(), member, parent); },
                    [member](QWidget *w) { static_cast<ErrorCard *>(w)->setStaff(member); }});
    }
    for (const VekTask &task : broken) {
        out.append({itemKey(QStringLiteral("b"), task.id),
                    [this, task](QWidget *parent) { return new BrokenCard(store(), task, parent); },
                    [task](QWidget *w) { static_cast<BrokenCard *>(w)->setTask(task); }});
    }
    return out;
}

QList<KeyedList::Entry> InboxTab::doneEntries()
{
    QList<KeyedList::Entry> out;
    const QList<VekTask> done = store().doneAllToday();
    out.reserve(done.size());
    for (const VekTask &task : done) {
        out.append({itemKey(QStringLiteral("d"), task.id),
                    [this, task](QWidget *parent) { return new DoneCard(store(), task, parent); },
                    [task](QWidget *w) { static_cast<DoneCard *>(w)->setTask(task); }});
    }
    return out;
}

QCoro::Task<> InboxTab::closeAll()
{
    if (m_closing)
        co_return;
    QPointer<InboxTab> self(this);
    VekStore &s = store();
    const QList<PermRequest> perms = s.permPending();
    const QList<Staff> agents = questionAgents();
    m_closing = true;
    refresh();
    std::optional<QString> firstError;
    for (const PermRequest &request : perms) {
        if (s.permsDeciding.contains(request.id))
            continue;
        const std::optional<QString> error = co_await s.decidePerm(request, PermScope::close);
        if (error && !firstError)
            firstError = error;
    }
    for (const Staff &member : agents) {
        const std::optional<QString> agentId = member.id;
        co_await s.clearErrors(agentId, true);
    }
    if (!self)
        co_return;
    m_closing = false;
    refresh();
    if (firstError)
        toast(*firstError);
}

void InboxTab::clearAll()
{
    store().clearErrors();
}

} // namespace vek
