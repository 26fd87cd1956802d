#include "vek_office/screens/chat/chat_standins.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/settings/setup_page.h"
#include "vek_office/screens/studio/browser_page.h"

namespace vek {

QWidget *chatPayCard(VekStore &store, const PayRequest &request, QWidget *parent)
{
    return new PayCard(store, request, parent);
}

QWidget *chatSetupCard(VekStore &store, const Json &request, QWidget *parent)
{
    return new SetupRequestCard(store, request, true, parent);
}

void openBrowser(QWidget *context, VekStore &store, const QString &name)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new BrowserPage(store, name));
}

} // namespace vek
