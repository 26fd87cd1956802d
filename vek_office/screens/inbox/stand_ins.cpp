#include "vek_office/screens/inbox/stand_ins.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/placeholder_page.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QPointer>

namespace vek {

StandInCard::StandInCard(VekStore &store, const QString &title, const QString &text, QWidget *parent)
    : InboxCard(store, {}, parent), m_title(new ClampText(QString(), nunito(15.5, 800), 2)),
      m_text(new ClampText(QString(), nunito(14, 600), 4))
{
    m_text->setTone(ClampText::Tone::muted);
    column()->addWidget(m_title);
    column()->addWidget(m_text);
    set(title, text);
}

void StandInCard::set(const QString &title, const QString &text)
{
    if (title == m_title->text() && text == m_text->text())
        return;
    countRebuild();
    m_title->setText(title);
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

QString StandInCard::title() const
{
    return m_title->text();
}

QString StandInCard::text() const
{
    return m_text->text();
}

QString humanStatsText(const VekStore &store)
{
    int open = 0, paid = 0;
    for (const HumanRequest &request : store.human) {
        if (request.open())
            ++open;
        else if (request.status == QLatin1String("paid"))
            ++paid;
    }
    return QStringLiteral("Людям отдано: %1 · в работе: %2 · оплачено: %3").arg(store.human.size()).arg(open).arg(paid);
}

namespace {

void pushPlaceholder(QWidget *context, const QString &title, const QString &note)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new PlaceholderPage(title, note, true));
}

} // namespace

void openHumanList(QWidget *context, VekStore &)
{
    pushPlaceholder(context, QStringLiteral("Заявки людям"), QStringLiteral("Здесь будут все заявки людям."));
}

void openPeople(QWidget *context, VekStore &)
{
    pushPlaceholder(context, QStringLiteral("Мои люди"), QStringLiteral("Здесь будут твои люди."));
}

QCoro::Task<> createHumanRequest(QWidget *context, VekStore &store)
{
    QPointer<QWidget> alive(context);
    const QString operation = QStringLiteral("draft");
    const Json body = Json::object();
    const CommandResult<HumanRequest> made = co_await store.humanDo(operation, body);
    if (!alive)
        co_return;
    if (!made.value) {
        toast(made.error.value_or(QStringLiteral("Не получилось создать заявку")));
        co_return;
    }
    pushPlaceholder(alive, made.value->title.isEmpty() ? QStringLiteral("Новая заявка") : made.value->title,
                    QStringLiteral("Здесь будет заявка."));
}

} // namespace vek
