#include "vek_office/screens/chat/chat_standins.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/inbox/stand_ins.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/studio/browser_page.h"

namespace vek {

QWidget *chatPayCard(VekStore &store, const PayRequest &request, QWidget *parent)
{
    return new PayCard(store, request, parent);
}

QWidget *chatSetupCard(VekStore &store, const Json &request, QWidget *parent)
{
    const auto text = [&](const char *key) {
        const auto it = request.find(key);
        return it != request.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
    };
    return new StandInCard(store, store.staffName(text("agentId")) + QStringLiteral(" просит подключить: ") + text("title"),
                           text("why"), parent);
}

void openBrowser(QWidget *context, VekStore &store, const QString &name)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new BrowserPage(store, name));
}

} // namespace vek
