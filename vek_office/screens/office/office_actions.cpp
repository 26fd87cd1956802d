#include "vek_office/screens/office/office_actions.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/money/open_money.h"
#include "vek_office/screens/office/furnish_sheet.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/widgets/toast.h"

namespace vek {

namespace {

// Closes the ring, opens the chat and sends the quick task; a refusal is toasted only
// while the tab is still there.
QCoro::Task<> runQuick(QPointer<QWidget> context, VekStore &store, QString staffId, QuickAction action,
                       std::function<void()> close)
{
    close();
    if (context)
        openChat(context, store, staffId);
    std::optional<QString> label;
    if (action.kind != u"next")
        label = action.label;
    const std::optional<QString> error = co_await store.ask(staffId, action.prompt, label);
    if (error && context)
        toast(*error);
}

IconData quickIcon(const QString &kind)
{
    if (kind == u"next")
        return icons::arrowRight;
    if (kind == u"recent")
        return icons::clock;
    return icons::turn;
}

} // namespace

QList<PieItem> ringItemsFor(QWidget *context, VekStore &store, const QString &staffId, std::function<void()> close)
{
    QPointer<QWidget> alive(context);
    VekStore *office = &store;
    const QString id = staffId;
    const auto then = [close, alive, office, id](std::function<void(QWidget *, VekStore &, const QString &)> act) {
        return [close, alive, office, id, act] {
            close();
            if (alive)
                act(alive, *office, id);
        };
    };
    const auto sheet = [](QWidget *w, VekStore &s, const QString &i) { openAgentSheet(w, s, i); };
    QList<PieItem> items;
    if (store.isFired(staffId)) {
        items.append({icons::personPlus, QStringLiteral("Вернуть"),
                      [close, office, id] {
                          close();
                          office->hire(id);
                      },
                      true});
        items.append({icons::dots, QStringLiteral("Подробнее"), then(sheet)});
        return items;
    }
    items.append({icons::chatDots, QStringLiteral("Чат"),
                  then([](QWidget *w, VekStore &s, const QString &i) { openChat(w, s, i); }), true});
    items.append({icons::mic, QStringLiteral("Голосовое"),
                  then([](QWidget *w, VekStore &s, const QString &i) { openChat(w, s, i, true); }), true});
    const QString status = store.agent(staffId).status;
    if (status == u"working" || status == u"queued")
        items.append({icons::stopCircle, QStringLiteral("Стоп"),
                      [close, office, id] {
                          close();
                          office->stop(id);
                      },
                      false, true});
    items.append({icons::dots, QStringLiteral("Подробнее"), then(sheet)});
    items.append({icons::armchair, QStringLiteral("Обставить"), [alive, office, id] {
                      if (alive)
                          showFurnishStaff(alive, *office, id);
                  }});
    const QList<QuickAction> quick = store.optionsFor(staffId);
    for (qsizetype i = 0; i < std::min<qsizetype>(2, quick.size()); ++i) {
        const QuickAction action = quick.at(i);
        items.append({quickIcon(action.kind), action.label,
                      [alive, office, id, action, close] { runQuick(alive, *office, id, action, close); }});
    }
    return items;
}

void routeHotspot(QWidget *context, VekStore &store, const QString &id, const std::function<void(int)> &openStudio)
{
    if (id.startsWith(u"partner:") || id.startsWith(u"pstaff:")) {
        _partnerTap(context, store, id);
    } else if (id == u"money") {
        openMoney(context, store);
    } else if (id == u"stats") {
        openStats(context, store);
    } else if (openStudio) {
        openStudio(id == u"videos" ? 0 : id == u"hooks" ? 1 : 2);
    }
}

void _partnerTap(QWidget *context, VekStore &store, const QString &path)
{
    const QStringList parts = path.split(u':');
    if (parts.size() < 2)
        return;
    const PartnerOffice *office = nullptr;
    for (const PartnerOffice &p : store.partners) {
        if (p.id == parts.at(1)) {
            office = &p;
            break;
        }
    }
    if (!office)
        return;
    // A staff id may itself hold ":": everything after the office id is the staff id.
    const QString staffId = parts.size() >= 3 ? parts.mid(2).join(u':') : QString();
    const bool known = !staffId.isEmpty() && std::any_of(office->staff.cbegin(), office->staff.cend(),
                                                         [&](const PartnerStaff &s) { return s.id == staffId; });
    if (known)
        askPartner(context, store, office->id, staffId);
    else
        openPartnerOffice(context, store, office->id);
}

void showStyleSheet(QWidget *context, VekStore &store, std::optional<QString> deptId,
                    std::function<void(std::optional<QString>)> onFocus)
{
    FurnishSheet::open(context, store, deptId ? FurnishScope::dept(*deptId) : FurnishScope::office(), std::move(onFocus));
}

void showFurnishDept(QWidget *context, VekStore &store, const QString &deptId)
{
    FurnishSheet::open(context, store, FurnishScope::dept(deptId));
}

void showFurnishStaff(QWidget *context, VekStore &store, const QString &staffId)
{
    FurnishSheet::open(context, store, FurnishScope::staff(staffId));
}


} // namespace vek
