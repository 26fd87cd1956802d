#pragma once

#include "vek_office/screens/placeholder_page.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/store_view.h"

#include <QStringList>

namespace vek {

class TextNotifier;

// The chat with one agent. A view is bound to one agent for its whole life: another
// agent gets a fresh view.
class ChatView final : public PlaceholderPage, public StoreView {
    Q_OBJECT
public:
    // asPage adds "Назад" for a chat pushed above the root; startVoice starts voice input
    // after the first frame; pictures are attached to the first message.
    ChatView(VekStore &store, const QString &agentId, bool asPage = false, bool startVoice = false,
             const QStringList &pictures = {}, QWidget *parent = nullptr);

    const QString &agentId() const { return m_agentId; }
    bool startsVoice() const { return m_startVoice; }

protected:
    void refresh() override;

private:
    QString m_agentId;
    bool m_startVoice;
    QStringList m_pictures;
};

} // namespace vek
