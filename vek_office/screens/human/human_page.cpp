#include "vek_office/screens/human/human_page.h"

#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/placeholder_page.h"

namespace vek {

QWidget *openHuman(QWidget *context, VekStore &, const QString &)
{
    Navigator *nav = navigatorFor(context);
    if (!nav)
        return nullptr;
    auto *page = new PlaceholderPage(QStringLiteral("Заявка человеку"), QStringLiteral("Здесь будет заявка."), true);
    nav->push(page);
    return page;
}

} // namespace vek
