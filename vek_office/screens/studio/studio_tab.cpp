#include "vek_office/screens/studio/studio_tab.h"

#include "vek_office/core/store/store.h"

namespace vek {

StudioTab::StudioTab(VekStore &store, IntNotifier &section, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Студия"), QString(), false, parent)
    , StoreView(store)
    , m_section(section)
{
    setObjectName(QStringLiteral("StudioTab"));
    connect(&section, &IntNotifier::changed, this, [this] { refresh(); });
    followStore(this);
}

int StudioTab::section() const
{
    return m_section.value();
}

void StudioTab::refresh()
{
    const int waiting = store().pendingVideos() + store().openHookSets();
    setNote(waiting > 0 ? QStringLiteral("Ждут проверки: %1").arg(waiting) : QStringLiteral("Новых видео нет"));
}

} // namespace vek
