#include "vek_office/screens/studio/video_page.h"

namespace vek {

VideoPage::VideoPage(VekStore &store, VideoItem item, QWidget *parent)
    : PlaceholderPage(item.name.isEmpty() ? item.file : item.name, QStringLiteral("Здесь появится просмотр и проверка."),
                      true, parent)
    , m_store(store)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("VideoPage"));
}

} // namespace vek
