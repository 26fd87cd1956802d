#include "vek_office/screens/chat/chat_view.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/root.h"
#include "vek_office/core/store/store.h"

namespace vek {

ChatView::ChatView(VekStore &store, const QString &agentId, bool asPage, bool startVoice, const QStringList &pictures,
                   QWidget *parent)
    : PlaceholderPage(QString(), QStringLiteral("Здесь появится переписка."), asPage, parent)
    , StoreView(store)
    , m_agentId(agentId)
    , m_startVoice(startVoice)
    , m_pictures(pictures)
{
    setObjectName(QStringLiteral("ChatView"));
    followStore(this);
}

void ChatView::refresh()
{
    const Staff *member = store().staffById(m_agentId);
    setTitle(member && !member->name.isEmpty() ? member->name : m_agentId);
}

} // namespace vek
