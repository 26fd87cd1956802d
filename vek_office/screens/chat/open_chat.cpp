#include "vek_office/screens/chat/open_chat.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/root.h"

namespace vek {

TextNotifier &deskChat()
{
    static TextNotifier notifier;
    return notifier;
}

void openChat(QWidget *context, VekStore &store, const QString &agentId, bool listen)
{
    Navigator *nav = navigatorFor(context);
    // The side chat only counts when the owner can see it: a page over the tabs or the
    // Director tab hides it, and the chat then opens as a page.
    const bool sideOnScreen = Root::deskDocked && Root::deskShown && !(nav && nav->depth() > 0);
    if (sideOnScreen && !listen) {
        deskChat().set(agentId);
        return;
    }
    if (nav)
        nav->push(new ChatView(store, agentId, true, listen));
}

} // namespace vek
