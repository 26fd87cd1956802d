// VekStore: read-only views of the live office (what waits for the owner, agents by
// status, an agent's last task, questions and quick actions, today's work, visitors).
// Each is computed afresh from the fields on every call; nothing is cached.

#include "vek_office/core/store/store.h"

#include "vek_office/core/base/clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace vek {

namespace {

QString statusIn(const OrderedMap<AgentState> &agents, const QString &id)
{
    const AgentState *s = agents.find(id);
    return s ? s->status : QStringLiteral("idle");
}

template <typename T>
QList<T> pendingOf(const QList<T> &list)
{
    QList<T> out;
    for (const T &item : list)
        if (item.status == QLatin1String("pending"))
            out.append(item);
    return out;
}

bool isPendingMap(const Json &request)
{
    const auto status = request.find("status");
    return status != request.end() && *status == "pending";
}

} // namespace

// ---------------------------------------------------------------------------------------
// Agents and staff

QString VekStore::statusOf(const QString &staffId) const
{
    return isFired(staffId) ? QStringLiteral("idle") : statusIn(agents, staffId);
}

StaffView VekStore::active() const
{
    return StaffView(staff, [this](const Staff &s) { return !fired.contains(s.id); });
}

int VekStore::count(const QString &status) const
{
    int n = 0;
    for (const Staff &s : active())
        if (statusIn(agents, s.id) == status)
            ++n;
    return n;
}

QList<Staff> VekStore::withStatus(const QStringList &statuses) const
{
    QList<Staff> out;
    for (const Staff &s : active())
        if (statuses.contains(statusIn(agents, s.id)))
            out.append(s);
    return out;
}

StaffView VekStore::deptStaff(const QString &deptId) const
{
    return StaffView(staff, [deptId](const Staff &s) { return s.dept == deptId; });
}

std::optional<VekTask> VekStore::lastTask(const QString &agentId, const QStringList &statuses) const
{
    for (const VekTask &t : tasks)
        if (t.agentId == agentId && statuses.contains(t.status))
            return t;
    return std::nullopt;
}

QStringList VekStore::needLines(const QString &result)
{
    static const QRegularExpression question(QStringLiteral("НУЖНО ДА:?\\s*(.+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression marks(QStringLiteral("[*_`]"));
    // The engine writes a draft's note as "(черновик d1a2b3c)" or "(черновик a1b2c3)".
    static const QRegularExpression draft(QStringLiteral("\\s*\\(черновик d?[0-9a-f]{6}\\)"));
    QStringList lines;
    for (auto it = question.globalMatch(result); it.hasNext();) {
        QString text = it.next().captured(1);
        text.remove(marks);
        text.remove(draft);
        lines.append(text.trimmed());
    }
    return lines;
}

NeedText VekStore::needText(const QString &agentId) const
{
    NeedText need;
    need.task = lastTask(agentId, {QStringLiteral("done")});
    need.questions = needLines(need.task ? need.task->result.value_or(QString()) : QString());
    return need;
}

QList<QuickAction> VekStore::optionsFor(const QString &agentId)
{
    const AgentState &s = agent(agentId);
    const QList<QuickAction> own = actions.value(agentId, defaultActions);
    const auto used = [&](const QString &label) { return s.usage.value(label, 0); };

    QList<QuickAction> options = s.next;
    QList<QuickAction> ranked = own;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](const QuickAction &a, const QuickAction &b) { return used(a.label) > used(b.label); });
    QSet<QString> ownLabels;
    for (const QuickAction &a : std::as_const(ranked)) {
        options.append(QuickAction(a.label, a.prompt, QStringLiteral("action"), used(a.label)));
        ownLabels.insert(a.label);
    }
    for (const QuickAction &r : s.recent)
        if (!ownLabels.contains(r.label))
            options.append(QuickAction(r.label, r.prompt, QStringLiteral("recent"), used(r.label)));

    QSet<QString> seen;
    options.removeIf([&](const QuickAction &a) {
        if (seen.contains(a.label))
            return true;
        seen.insert(a.label);
        return false;
    });
    return options;
}

// ---------------------------------------------------------------------------------------
// What waits for the owner

QList<PermRequest> VekStore::permPending() const
{
    return pendingOf(perms);
}

QList<TrashRequest> VekStore::trashPending() const
{
    return pendingOf(trash);
}

QList<PayRequest> VekStore::payPending() const
{
    return pendingOf(pay);
}

QList<Json> VekStore::setupPending() const
{
    QList<Json> out;
    for (const Json &request : setupRequests)
        if (isPendingMap(request))
            out.append(request);
    return out;
}

QList<HumanRequest> VekStore::humanNeeds() const
{
    QList<HumanRequest> out;
    for (const HumanRequest &r : human)
        if (r.needsYou())
            out.append(r);
    return out;
}

QList<HumanRequest> VekStore::humanOpen() const
{
    QList<HumanRequest> out;
    for (const HumanRequest &r : human)
        if (r.open())
            out.append(r);
    return out;
}

std::optional<HumanRequest> VekStore::humanById(const QString &requestId) const
{
    for (const HumanRequest &r : human)
        if (r.id == requestId)
            return r;
    return std::nullopt;
}

int VekStore::partnerWaiting() const
{
    int n = 0;
    for (const PartnerOffice &office : partners)
        n += int(office.waiting().size());
    return n;
}

int VekStore::inboxCount() const
{
    int setupWaiting = 0;
    for (const Json &request : setupRequests) {
        if (!isPendingMap(request))
            continue;
        const auto agentId = request.find("agentId");
        // An agent in "needs" is counted once already, with its own question.
        if (statusIn(agents, agentId == request.end() ? QStringLiteral("null") : textFormOf(*agentId)) != QLatin1String("needs"))
            ++setupWaiting;
    }
    return partnerWaiting() + int(payPending().size()) + count(QStringLiteral("needs")) + count(QStringLiteral("error"))
        + int(trashPending().size()) + int(permPending().size()) + int(humanNeeds().size()) + setupWaiting;
}

// ---------------------------------------------------------------------------------------
// Work

QList<VekTask> VekStore::interrupted() const
{
    QList<VekTask> out;
    for (const VekTask &t : tasks)
        if (t.status == QLatin1String("interrupted"))
            out.append(t);
    return out;
}

QList<VekTask> VekStore::doneAllToday() const
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::get()->nowMs()).date();
    QList<VekTask> out;
    for (const VekTask &t : tasks) {
        if (t.status != QLatin1String("done"))
            continue;
        if (QDateTime::fromMSecsSinceEpoch(t.finishedAt.value_or(t.createdAt)).date() == today)
            out.append(t);
    }
    return out;
}

bool VekStore::readsAsFailure(const QString &line)
{
    static const QRegularExpression failed(
        QStringLiteral("(?<!не )заблокир|не удалось|не передал|данных нет|не смог|не получилось"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return failed.match(line).hasMatch();
}

QList<VekTask> VekStore::doneToday() const
{
    QList<VekTask> out;
    for (const VekTask &t : doneAllToday())
        if (t.outcome == QLatin1String("result") && !readsAsFailure(oneLine(t.result.value_or(QString()))))
            out.append(t);
    return out;
}

QList<Visitor> VekStore::visitorsOf(const QString &agentId) const
{
    const qint64 nowMs = Clock::get()->nowMs();
    // Channels in a fixed order (a hash's own order changes from run to run), so visitors
    // of the same millisecond keep their places: the known ones first, then the rest by name.
    // The office asks for every desk every frame, so this walks the visitors in place.
    static const std::array<QString, 3> known{QStringLiteral("wa"), QStringLiteral("tg"), QStringLiteral("partner")};
    QList<Visitor> out;
    const auto take = [&](const QList<Visitor> &list) {
        for (const Visitor &v : list)
            if (v.agent == agentId && !v.gone(nowMs))
                out.append(v);
    };
    for (const QString &channel : known)
        if (const auto found = visitors.constFind(channel); found != visitors.cend())
            take(*found);
    QStringList others;
    for (auto it = visitors.cbegin(); it != visitors.cend(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            others.append(it.key());
    std::sort(others.begin(), others.end());
    for (const QString &channel : std::as_const(others))
        take(*visitors.constFind(channel));
    std::stable_sort(out.begin(), out.end(), [](const Visitor &a, const Visitor &b) { return a.at < b.at; });
    return out;
}

} // namespace vek
