#include "vek_office/screens/studio/hooks_page.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/base/times.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace vek {

namespace {

enum class HookTone { ink, muted, needs, done };

QLabel *line(const QString &text, const QFont &font, HookTone tone, int maxLines = 1)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(maxLines > 1);
    if (maxLines > 1)
        label->setMaximumHeight(QFontMetrics(font).lineSpacing() * maxLines + 2);
    VekTheme::follow(label, [label, tone] {
        const VekColors &c = VekTheme::vek(label);
        VekTheme::setTextColor(label, tone == HookTone::muted ? c.muted
                                          : tone == HookTone::needs ? c.status(u"needs")
                                          : tone == HookTone::done  ? c.status(u"done")
                                                                : c.ink);
    });
    return label;
}

// A page body: a scroll area over a column of rows; returns the column.
QVBoxLayout *scrollColumn(QWidget *page, QVBoxLayout *outer)
{
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    return column;
}

void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QString jsonText(const Json *value)
{
    return value ? textFormOf(*value) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------

HooksList::HooksList(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = scrollColumn(this, outer);

    m_snack = new QWidget;
    m_snack->setObjectName(QStringLiteral("hooks-snack"));
    m_snack->setAutoFillBackground(true);
    auto *snackRow = new QHBoxLayout(m_snack);
    snackRow->setContentsMargins(16, 8, 8, 8);
    m_snackLabel = line(QString(), nunito(13, 700), HookTone::ink);
    snackRow->addWidget(m_snackLabel, 1);
    auto *undo = new QPushButton(QStringLiteral("Вернуть"));
    setButtonKind(undo, ButtonKind::text);
    connect(undo, &QPushButton::clicked, this, &HooksList::undoClose);
    snackRow->addWidget(undo);
    QPushButton *dismiss = barButton(icons::close, QStringLiteral("Закрыть"), QStringLiteral("snack-close"));
    connect(dismiss, &QPushButton::clicked, this, &HooksList::dismissSnack);
    snackRow->addWidget(dismiss);
    m_snack->hide();
    outer->addWidget(m_snack);
    followStore(this);
}

void HooksList::close(const HookSet &set)
{
    m_closed = set;
    m_snackLabel->setText(QStringLiteral("%1 — в архиве").arg(quoted(set.title)));
    m_snack->show();
    [](VekStore &store, HookSet set) -> QCoro::Task<> { co_await store.setHookDone(set, true); }(store(), set);
}

void HooksList::undoClose()
{
    if (m_closed)
        [](VekStore &store, HookSet set) -> QCoro::Task<> { co_await store.setHookDone(set, false); }(store(), *m_closed);
    dismissSnack();
}

void HooksList::dismissSnack()
{
    m_closed.reset();
    m_snack->hide();
}

QString HooksList::snackText() const
{
    return m_snack->isHidden() ? QString() : m_snackLabel->text();
}

void HooksList::setArchiveOpen(bool open)
{
    m_archiveOpen = open;
    refresh();
}

QStringList HooksList::rows() const
{
    return m_rows;
}

QWidget *HooksList::card(const HookSet &set, const std::optional<QString> &why)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (const Staff *staff = store().staffById(set.agentId))
        row->addWidget(new StaffAvatar(&store().staffDirectory(), *staff, 40), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(line(set.title, nunito(14, 800), why ? HookTone::muted : HookTone::ink, 2));
    const QString sub = why ? *why : withAgo(hooksCount(set.hooks.size()), set.at);
    texts->addWidget(line(sub, nunito(12, 600), HookTone::muted, why ? 2 : 1));
    row->addLayout(texts, 1);
    QString state;
    if (!why) {
        const Json *pick = store().hookPicks.find(set.key);
        auto *pill = pick ? new StatusPill(QStringLiteral("done"), QStringLiteral("№") + jsonText(member(*pick, "n")))
                          : new StatusPill(QStringLiteral("needs"), QStringLiteral("выбери"));
        state = pill->text();
        row->addWidget(pill, 0, Qt::AlignVCenter);
        QPushButton *cross = barButton(icons::close, QStringLiteral("Готово / не актуально"), QStringLiteral("hook-close"));
        connect(cross, &QPushButton::clicked, this, [this, set] { close(set); });
        row->addWidget(cross, 0, Qt::AlignVCenter);
    } else {
        auto *reopen = new QPushButton(QStringLiteral("Вернуть"));
        setButtonKind(reopen, ButtonKind::text);
        connect(reopen, &QPushButton::clicked, this, [this, set] {
            [](VekStore &store, HookSet set) -> QCoro::Task<> { co_await store.setHookDone(set, false); }(store(), set);
        });
        row->addWidget(reopen, 0, Qt::AlignVCenter);
    }
    m_rows.append(QStringLiteral("%1 | %2 | %3").arg(set.title, sub, state));
    const QString key = set.key;
    return new VekCard(inner, QMargins(14, 12, 10, 12), [this, key] {
        if (Navigator *nav = Navigator::of(this))
            nav->push(new HookSetPage(store(), key));
    });
}

void HooksList::refresh()
{
    const QList<HookSet> &sets = store().hookSets();
    QList<std::pair<HookSet, std::optional<QString>>> waiting, archived;
    QString signature = m_archiveOpen ? QStringLiteral("open") : QStringLiteral("shut");
    for (const HookSet &set : sets) {
        std::optional<QString> why = store().hookClosedWhy(set);
        const Json *pick = store().hookPicks.find(set.key);
        signature += u'\n' + set.key + u'|' + why.value_or(QString()) + u'|' + (pick ? textFormOf(*pick) : QString())
            + u'|' + ago(set.at);
        (why ? archived : waiting).append({set, why});
    }
    if (signature == m_signature)
        return;
    m_signature = signature;
    clearColumn(m_column);
    m_rows.clear();
    if (sets.isEmpty()) {
        m_column->addWidget(new EmptyState(icons::lightning, QStringLiteral("Наборов хуков нет"),
                                           QStringLiteral("Попроси сценариста сделать «7 хуков» — набор появится здесь, "
                                                          "и ты выберешь лучший одним нажатием.")),
                            1);
        m_rows.append(QStringLiteral("Наборов хуков нет"));
        return;
    }
    if (waiting.isEmpty()) {
        QLabel *none = line(QStringLiteral("Ждущих наборов нет"), nunito(13, 600), HookTone::muted);
        none->setAlignment(Qt::AlignCenter);
        m_column->addWidget(none);
        m_rows.append(none->text());
    }
    for (const auto &[set, why] : std::as_const(waiting))
        m_column->addWidget(card(set, why));
    if (!archived.isEmpty()) {
        auto *toggle = new QPushButton(QStringLiteral("Архив · %1").arg(archived.size()));
        setButtonKind(toggle, ButtonKind::text);
        toggle->setIcon(QIcon(AppIcon::pixmap(m_archiveOpen ? icons::arrowUp : icons::arrowDown, 16,
                                              VekTheme::vek(this).muted)));
        connect(toggle, &QPushButton::clicked, this, [this] { setArchiveOpen(!m_archiveOpen); });
        m_column->addWidget(toggle, 0, Qt::AlignLeft);
        m_rows.append(toggle->text() + (m_archiveOpen ? QStringLiteral(" ▲") : QStringLiteral(" ▼")));
        if (m_archiveOpen)
            for (const auto &[set, why] : std::as_const(archived))
                m_column->addWidget(card(set, why));
    }
    m_column->addStretch(1);
}

// ---------------------------------------------------------------------------------------

HookSetPage::HookSetPage(VekStore &store, QString key, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("HookSetPage"));
    fillWithPageColour(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 12, 6);
    QPushButton *back = barButton(icons::arrowLeft, QStringLiteral("Назад"), QStringLiteral("back"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    backOnKey(this, back);
    bar->addWidget(back);
    m_title = line(QString(), nunito(17, 800), HookTone::ink);
    bar->addWidget(m_title, 1);
    m_action = new QPushButton;
    setButtonKind(m_action, ButtonKind::text);
    connect(m_action, &QPushButton::clicked, this, [this] {
        for (const HookSet &set : this->store().hookSets()) {
            if (set.key != m_key)
                continue;
            const bool waiting = !this->store().hookClosedWhy(set);
            [](VekStore &store, HookSet set, bool done) -> QCoro::Task<> { co_await store.setHookDone(set, done); }(
                this->store(), set, waiting);
            if (waiting)
                if (Navigator *nav = Navigator::of(this))
                    nav->pop();
            return;
        }
    });
    bar->addWidget(m_action);
    outer->addLayout(bar);
    m_column = scrollColumn(this, outer);
    followStore(this);
}

bool HookSetPage::chosen(const Json &pick, const Hook &hook)
{
    const Json *n = member(pick, "n");
    return n && textFormOf(*n) == hook.n;
}

void HookSetPage::pick(const Hook &hook)
{
    for (const HookSet &set : store().hookSets()) {
        if (set.key != m_key)
            continue;
        const Staff *staff = store().staffById(set.agentId);
        const QString name = staff ? staff->name : QString();
        [](QPointer<HookSetPage> self, VekStore &store, HookSet set, Hook hook, QString name) -> QCoro::Task<> {
            co_await store.pickHook(set, hook);
            if (self && self->isVisible())
                toast(QStringLiteral("Хук №%1 выбран — %2 работает с ним дальше").arg(hook.n, name));
        }(this, store(), set, hook, name);
        return;
    }
}

void HookSetPage::refresh()
{
    const HookSet *found = nullptr;
    for (const HookSet &set : store().hookSets())
        if (set.key == m_key)
            found = &set;
    const std::optional<QString> why = found ? store().hookClosedWhy(*found) : std::nullopt;
    const Json *picked = found ? store().hookPicks.find(m_key) : nullptr;
    const QString signature = found ? QStringLiteral("%1|%2|%3").arg(why.value_or(QStringLiteral("-")),
                                                                   picked ? textFormOf(*picked) : QString())
                                                  .arg(found->hooks.size())
                                    : QStringLiteral("none");
    if (signature == m_signature)
        return;
    m_signature = signature;
    clearColumn(m_column);
    m_rows.clear();
    if (!found) {
        m_title->clear();
        m_action->hide();
        m_column->addWidget(new EmptyState(icons::lightning, QStringLiteral("Набор не найден")), 1);
        m_rows.append(QStringLiteral("Набор не найден"));
        return;
    }
    m_title->setText(found->title);
    m_action->show();
    m_action->setText(why ? QStringLiteral("Вернуть") : QStringLiteral("Не актуально"));
    m_action->setIcon(why ? QIcon() : QIcon(AppIcon::pixmap(icons::close, 16, VekTheme::vek(this).ink)));
    for (const Hook &hook : found->hooks) {
        const bool isChosen = picked && chosen(*picked, hook);
        auto *inner = new QWidget;
        auto *col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->addWidget(line(QStringLiteral("№") + hook.n, display(18), HookTone::ink));
        if (hook.best) {
            head->addWidget(new AppIcon(icons::star, 16, VekTheme::vek(this).status(u"needs")));
            head->addWidget(line(QStringLiteral(" лучший"), nunito(12, 800), HookTone::needs));
        }
        head->addStretch(1);
        col->addLayout(head);
        col->addWidget(line(QStringLiteral("«%1»").arg(hook.phrase), nunito(15, 700), HookTone::ink, 6));
        if (!hook.frame.isEmpty())
            col->addWidget(line(QStringLiteral("Кадр: ") + hook.frame, nunito(12, 600), HookTone::muted, 4));
        if (!hook.rest.isEmpty())
            col->addWidget(line(hook.rest, nunito(12, 600), HookTone::muted, 4));
        if (isChosen) {
            auto *done = new QHBoxLayout;
            done->addWidget(new AppIcon(icons::checkCircle, 18, VekTheme::vek(this).status(u"done")));
            done->addWidget(line(QStringLiteral("Выбран"), nunito(13, 800), HookTone::done));
            done->addStretch(1);
            col->addLayout(done);
        } else {
            auto *take = new QPushButton(QStringLiteral("Беру этот"));
            setButtonKind(take, ButtonKind::outlined);
            take->setIcon(QIcon(AppIcon::pixmap(icons::check, 16, VekTheme::vek(this).ink)));
            connect(take, &QPushButton::clicked, this, [this, hook] { pick(hook); });
            col->addWidget(take, 0, Qt::AlignLeft);
        }
        const std::optional<QColor> tint = isChosen ? std::optional(withAlpha(VekTheme::vek(this).status(u"done"), 0.12))
                                                    : std::nullopt;
        m_column->addWidget(new VekCard(inner, QMargins(14, 12, 14, 12), {}, tint));
        m_rows.append(QStringLiteral("№%1%2 «%3» %4")
                          .arg(hook.n, hook.best ? QStringLiteral(" лучший") : QString(), hook.phrase,
                               isChosen ? QStringLiteral("Выбран") : QStringLiteral("Беру этот")));
    }
    m_column->addStretch(1);
}

// ---------------------------------------------------------------------------------------

TrendsList::TrendsList(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = scrollColumn(this, outer);
    followStore(this);
}

QString TrendsList::itemLine(const Json &item)
{
    QStringList parts;
    const auto text = [&](const char *key) { return jsonText(member(item, key)); };
    for (const char *key : {"source", "region"})
        if (!text(key).isEmpty())
            parts.append(text(key));
    if (!text("traffic").isEmpty())
        parts.append(text("traffic") + QStringLiteral(" запросов"));
    if (const Json *views = member(item, "views"); views && views->is_number() && views->get<double>() > 0)
        parts.append(shortNumber(views->get<double>()) + QStringLiteral(" просмотров"));
    if (!text("channel").isEmpty())
        parts.append(text("channel"));
    return parts.join(QStringLiteral(" · "));
}

bool TrendsList::openLink(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || address.host().isEmpty())
        return false;
    Browser *browser = Browser::get();
    return browser && browser->open(address);
}

void TrendsList::refresh()
{
    const std::optional<Json> &report = store().trendsLatest;
    const bool running = store().trendsRunning;
    const QString signature = (report ? QString::fromStdString(report->dump()) : QStringLiteral("none"))
        + (running ? QStringLiteral("|run") : QString());
    if (signature == m_signature)
        return;
    m_signature = signature;
    clearColumn(m_column);
    m_rows.clear();

    const Json *items = report ? member(*report, "items") : nullptr;
    const qsizetype count = items && items->is_array() ? qsizetype(items->size()) : 0;
    auto *head = new QWidget;
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    const QString title = report ? QStringLiteral("Сигналы за %1 · %2").arg(jsonText(member(*report, "date"))).arg(count)
                                 : QStringLiteral("Тренды ещё не собирались");
    titleRow->addWidget(line(title, nunito(15, 800), HookTone::ink, 2), 1);
    m_rows.append(title);
    if (running) {
        titleRow->addWidget(new Spinner(18));
    } else {
        QPushButton *again = barButton(icons::refresh, QStringLiteral("Собрать заново"), QStringLiteral("trends-refresh"));
        connect(again, &QPushButton::clicked, this,
                [this] { [](VekStore &store) -> QCoro::Task<> { co_await store.refreshTrends(); }(store()); });
        titleRow->addWidget(again);
    }
    headColumn->addLayout(titleRow);
    if (const Json *sources = report ? member(*report, "sources") : nullptr; sources && sources->is_object()) {
        for (auto it = sources->begin(); it != sources->end(); ++it) {
            const QString state = textFormOf(it.value());
            const bool fine = state.startsWith(QStringLiteral("ок"));
            const QString text = toQString(it.key()) + QStringLiteral(": ") + state;
            headColumn->addWidget(line(text, nunito(12, 600), fine ? HookTone::muted : HookTone::needs));
            m_rows.append(text + (fine ? QStringLiteral(" [muted]") : QStringLiteral(" [needs]")));
        }
    }
    m_column->addWidget(new VekCard(head));

    if (report && count == 0) {
        m_column->addWidget(new EmptyState(icons::barChart, QStringLiteral("Сигналов нет")), 1);
        m_rows.append(QStringLiteral("Сигналов нет"));
        return;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const Json &item = (*items)[size_t(i)];
        auto *inner = new QWidget;
        auto *col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(3);
        const QString itemTitle = jsonText(member(item, "title"));
        col->addWidget(line(itemTitle, nunito(14, 800), HookTone::ink, 2));
        const QString sub = itemLine(item);
        if (!sub.isEmpty())
            col->addWidget(line(sub, nunito(12, 600), HookTone::muted));
        const QString note = jsonText(member(item, "note"));
        if (!note.isEmpty())
            col->addWidget(line(note, nunito(12, 600), HookTone::muted, 2));
        const QString url = jsonText(member(item, "url"));
        std::function<void()> tap;
        if (!url.isEmpty())
            tap = [url] { openLink(url); };
        m_column->addWidget(new VekCard(inner, QMargins(14, 12, 14, 12), tap));
        m_rows.append(itemTitle + QStringLiteral(" | ") + sub + (url.isEmpty() ? QString() : QStringLiteral(" | ") + url));
    }
    m_column->addStretch(1);
}

} // namespace vek
