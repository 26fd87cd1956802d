#include "vek_office/screens/inbox/inbox_tab.h"

#include "vek_office/core/store/store.h"

namespace vek {

InboxTab::InboxTab(VekStore &store, TextNotifier &filter, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Входящие"), QString(), false, parent)
    , StoreView(store)
    , m_filter(filter)
{
    setObjectName(QStringLiteral("InboxTab"));
    connect(&filter, &TextNotifier::changed, this, [this] { refresh(); });
    followStore(this);
}

QString InboxTab::filter() const
{
    return m_filter.value;
}

void InboxTab::refresh()
{
    const int count = store().inboxCount();
    setNote(count > 0 ? QStringLiteral("Ждут тебя: %1").arg(count) : QStringLiteral("Тебя никто не ждёт"));
}

} // namespace vek
