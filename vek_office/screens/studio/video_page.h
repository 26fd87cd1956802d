#pragma once

#include "vek_office/screens/placeholder_page.h"
#include "vek_office/core/records/video_item.h"

namespace vek {

class VekStore;

// One studio item with its review.
class VideoPage final : public PlaceholderPage {
    Q_OBJECT
public:
    VideoPage(VekStore &store, VideoItem item, QWidget *parent = nullptr);

    const VideoItem &item() const { return m_item; }

private:
    VekStore &m_store;
    VideoItem m_item;
};

} // namespace vek
