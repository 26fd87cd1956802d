#include "vek_office/screens/money/stats_page.h"

#include "vek_office/core/records/money_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/money/money_parts.h"
#include "vek_office/screens/money/open_money.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/vek_card.h"

#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vek {

namespace {

constexpr int gap = 10;

QWidget *fact(const QString &caption, const QString &value)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    QLabel *shown = textLabel(value, nunito(15, 800));
    shown->setWordWrap(false);
    column->addWidget(shown);
    QLabel *under = textLabel(caption, nunito(12, 600), Tone::muted);
    under->setWordWrap(false);
    column->addWidget(under);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------

qreal StatsPage::tileWidth(qreal available)
{
    const qreal w = available >= 640 ? (available - 3 * gap) / 4 : (available - gap) / 2;
    return std::max<qreal>(0, w);
}

QString StatsPage::chatAgent(const VekStore &store)
{
    return store.appstatsAgent && !store.appstatsAgent->isEmpty() ? *store.appstatsAgent : store.director;
}

QString StatsPage::chatLabel(const VekStore &store)
{
    return store.appstatsAgent && !store.appstatsAgent->isEmpty() ? QStringLiteral("Написать аналитику")
                                                                  : QStringLiteral("Написать директору");
}

StatsPage::StatsPage(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store), m_stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("StatsPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Статистика приложений"), {.maxWidth = 720});
    auto *none = new QWidget;
    auto *noneBox = new QVBoxLayout(none);
    noneBox->addStretch(1);
    QLabel *line = textLabel(QStringLiteral("Аналитик ещё не собрал цифры по приложениям."), nunito(15, 600),
                             Tone::muted);
    line->setAlignment(Qt::AlignCenter);
    noneBox->addWidget(line);
    noneBox->addStretch(1);
    auto *stats = new QWidget;
    m_column = new QVBoxLayout(stats);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_stack->addWidget(none);
    m_stack->addWidget(stats);
    frame.column->addWidget(m_stack, 1);
    m_chat = cardButton(QString(), icons::chatDots);
    m_chat->setObjectName(QStringLiteral("chat"));
    connect(m_chat, &QPushButton::clicked, this, [this] { openChat(this, this->store(), chatAgent(this->store())); });
    frame.column->addWidget(m_chat);
    followStore(this);
    loadThenMarkSeen();
}

QCoro::Task<> StatsPage::loadThenMarkSeen()
{
    QPointer<StatsPage> self(this);
    VekStore &s = store();
    QPointer<VekStore> alive(&s);
    co_await s.loadAppStats();
    if (alive)
        s.markStatsSeen();
}

void StatsPage::refresh()
{
    m_chat->setText(chatLabel(store()));
    const std::optional<Json> &stats = store().appstats;
    if (stats == m_shown && (stats || m_stack->currentIndex() == 0))
        return;
    m_shown = stats;
    if (!stats || !stats->is_object()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    fill(*stats);
    m_stack->setCurrentIndex(1);
}

void StatsPage::fill(const Json &stats)
{
    clearLayout(m_column);
    m_tiles = nullptr;
    const Json *mtime = member(stats, "mtime");
    const qint64 when = mtime ? wholeOf(*mtime).value_or(0) : 0;
    m_column->addWidget(textLabel(QStringLiteral("Обновлено: ") + (when > 0 ? shortWhen(when) : textOf(stats, "updated")),
                                  nunito(14, 700)));
    const QString source = textOf(stats, "source");
    if (!source.isEmpty())
        m_column->addWidget(textLabel(source, nunito(12.5, 600), Tone::muted));

    m_tiles = new WrapRow(gap);
    m_tiles->setTileWidth(&StatsPage::tileWidth);
    m_tiles->setObjectName(QStringLiteral("tiles"));
    for (const Json &kpi : listOf(stats, "kpi")) {
        if (!kpi.is_object())
            continue;
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(textLabel(textOf(kpi, "label"), nunito(12.5, 800), Tone::muted));
        column->addWidget(textLabel(textOf(kpi, "value"), display(24)));
        const QString note = textOf(kpi, "note");
        if (!note.isEmpty())
            column->addWidget(textLabel(note, nunito(12, 600), Tone::muted));
        m_tiles->add(new VekCard(inner, QMargins(12, 12, 12, 12)));
    }
    m_column->addWidget(m_tiles);

    m_column->addWidget(moneyHeading(QStringLiteral("Приложения")));
    static const std::pair<const char *, const char *> facts[] = {
        {"accounts", "аккаунтов"}, {"active", "активных д/н/м"}, {"paid", "платных"}, {"rating", "рейтинг"}};
    for (const Json &app : listOf(stats, "apps")) {
        if (!app.is_object())
            continue;
        QList<QWidget *> parts{textLabel(textOf(app, "name"), nunito(17, 800))};
        auto *row = new WrapRow(gap);
        int shown = 0;
        for (const auto &[key, caption] : facts)
            if (member(app, key)) {
                row->add(fact(QString::fromUtf8(caption), textOf(app, key)));
                ++shown;
            }
        if (shown > 0)
            parts << row;
        else
            delete row;
        const QString note = textOf(app, "note");
        if (!note.isEmpty())
            parts << textLabel(note, nunito(13.5, 600), Tone::muted);
        m_column->addWidget(rowsCard(parts, RowGap::space));
    }

    const Json &missing = listOf(stats, "missing");
    if (!missing.empty()) {
        m_column->addWidget(moneyHeading(QStringLiteral("Чего пока нет")));
        QList<QWidget *> lines;
        for (const Json &entry : missing)
            lines << textLabel(QStringLiteral("• ") + textFormOf(entry), nunito(14, 600));
        m_column->addWidget(rowsCard(lines, RowGap::space));
    }
    m_column->addStretch(1);
}

bool StatsPage::showsStats() const
{
    return m_stack->currentIndex() == 1;
}

QStringList StatsPage::texts() const
{
    QStringList out;
    for (const QLabel *label : m_stack->currentWidget()->findChildren<QLabel *>())
        if (label->isVisibleTo(m_stack->currentWidget()) && !label->text().isEmpty())
            out << label->text();
    return out;
}

void openStats(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new StatsPage(store));
}

} // namespace vek
