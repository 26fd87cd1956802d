#include "vek_office/screens/office/office_tab_state.h"

namespace vek {

QString officeModeText(OfficeMode mode)
{
    switch (mode) {
    case OfficeMode::iso:
        return QStringLiteral("OfficeMode.iso");
    case OfficeMode::top:
        return QStringLiteral("OfficeMode.top");
    case OfficeMode::list:
        break;
    }
    return QStringLiteral("OfficeMode.list");
}

QList<OfficeCounter> officeCounters(const VekStore &store)
{
    const auto count = [&](const char *status) { return store.count(QString::fromLatin1(status)); };
    const int waiting = store.partnerWaiting() + count("needs") + int(store.payPending().size()) +
                        int(store.trashPending().size()) + int(store.permPending().size());
    QList<OfficeCounter> out;
    out.append({QStringLiteral("в работе"), QStringLiteral("working"), count("working") + count("queued"), false,
                QStringLiteral("work")});
    out.append({QStringLiteral("ждут «да»"), QStringLiteral("needs"), waiting, waiting > 0, QStringLiteral("needs")});
    if (const int errors = count("error"); errors > 0)
        out.append({QStringLiteral("ошибки"), QStringLiteral("error"), errors, false, QStringLiteral("error")});
    out.append({QStringLiteral("готово сегодня"), QStringLiteral("done"), int(store.doneToday().size()), false,
                QStringLiteral("done")});
    if (const int videos = store.pendingVideos(); videos > 0)
        out.append({QStringLiteral("ролики на утверждение"), QStringLiteral("accent"), videos, false, QString()});
    return out;
}

std::optional<QString> staffLeftOutText(const VekStore &store)
{
    if (store.staffLeftOut <= 0 && store.unseated <= 0)
        return std::nullopt;
    const QString seated = QString::number(store.deskSeats.size());
    if (store.staffLeftOut > 0)
        return QStringLiteral("В офисе %1 чел., здесь показаны первые %2: на схеме %3, остальные — в «Списке».")
            .arg(store.staff.size() + store.staffLeftOut)
            .arg(store.staff.size())
            .arg(seated);
    return QStringLiteral("На схеме %1 из %2 чел.: остальным не хватило мест в отделах. Все есть в «Списке».")
        .arg(seated)
        .arg(store.deskSeats.size() + store.unseated);
}

std::optional<OfficeBanner> officeBanner(const VekStore &store)
{
    if (store.isDemo())
        return OfficeBanner{QStringLiteral("accent"),
                            QStringLiteral("Это пример офиса — кофейня «Зерно». Нажми, чтобы выйти и подключить свой "
                                           "офис."),
                            true};
    switch (store.conn) {
    case Conn::connecting:
        return OfficeBanner{QStringLiteral("muted"), QStringLiteral("Подключаюсь к MacBook…")};
    case Conn::online:
        if (store.limitResets)
            return OfficeBanner{QStringLiteral("needs"), QStringLiteral("Сотрудники на паузе: кончился лимит Claude. "
                                                                        "Сброс: ") +
                                                             *store.limitResets + QLatin1Char('.')};
        if (const std::optional<QString> note = staffLeftOutText(store))
            return OfficeBanner{QStringLiteral("muted"), *note, false, true};
        return std::nullopt;
    default:
        break;
    }
    QString text = QStringLiteral("Нет связи с MacBook. Задачи можно писать: сохраню на компьютере и отправлю, когда он "
                                  "включится.");
    if (const int queued = store.outboxCount(); queued > 0)
        text += QStringLiteral(" В очереди: ") + QString::number(queued) + QLatin1Char('.');
    return OfficeBanner{QStringLiteral("error"), text};
}

std::pair<QString, QString> connectionDot(Conn conn)
{
    if (conn == Conn::online)
        return {QStringLiteral("done"), QStringLiteral("MacBook на связи")};
    if (conn == Conn::connecting)
        return {QStringLiteral("muted"), QStringLiteral("Подключаюсь к MacBook…")};
    return {QStringLiteral("error"), QStringLiteral("Нет связи с MacBook")};
}

OfficeTabState::OfficeTabState(VekStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // A line that was there before the tab opened is never shown.
    lastFeedAt = store.feed.isEmpty() ? 0 : store.feed.first().at;
}

void OfficeTabState::_setFocus(std::optional<QString> id)
{
    if (m_store.floorView)
        m_store.setFloorView(std::nullopt);
    if (m_store.arrangeDept && m_store.arrangeDept != id)
        m_store.setArrange(std::nullopt);
    focus = std::move(id);
    cardOpen = true;
    ++refit;
    Q_EMIT changed();
}

void OfficeTabState::_toggleCard(bool open)
{
    cardOpen = open;
    ++refit;
    Q_EMIT changed();
}

void OfficeTabState::_showFloor(std::optional<QString> id)
{
    m_store.setFloorView(std::move(id));
    focus.reset();
    picked.reset();
    ++refit;
    Q_EMIT changed();
}

void OfficeTabState::_step(int delta)
{
    const QList<QString> ids = m_store.depts.keys();
    if (ids.isEmpty())
        return;
    const qsizetype n = ids.size();
    const qsizetype i = focus ? ids.indexOf(*focus) : -1;
    const qsizetype j = ((i + delta) % n + n) % n;
    _setFocus(ids.at(j));
}

void OfficeTabState::setMode(OfficeMode value)
{
    mode = value;
    picked.reset();
    Q_EMIT changed();
}

void OfficeTabState::setPicked(std::optional<QString> id)
{
    if (id == picked)
        return;
    picked = std::move(id);
    Q_EMIT changed();
}

void OfficeTabState::_onStore()
{
    if (m_store.feed.isEmpty())
        return;
    const FeedEvent &newest = m_store.feed.first();
    if (newest.at == lastFeedAt)
        return;
    lastFeedAt = newest.at;
    delete m_toastTimer.data();
    m_toastTimer = Clock::get()->alarm(toastMs, this);
    connect(m_toastTimer, &Alarm::rang, this, [this] {
        if (Alarm *rung = m_toastTimer.data()) {
            m_toastTimer = nullptr;
            rung->deleteLater();
        }
        shownEvent.reset();
        Q_EMIT changed();
    });
    shownEvent = newest;
    Q_EMIT changed();
}

const Dept *OfficeTabState::focusedDept() const
{
    return focus ? m_store.depts.find(*focus) : nullptr;
}

bool OfficeTabState::cardShown() const
{
    return focusedDept() && mode != OfficeMode::list && cardOpen && !picked;
}

} // namespace vek
