#pragma once

// The studio area's openers: other areas open a video's screening room or the office's
// remote browser through them, never through the pages' classes.

#include <QString>

class QWidget;

namespace vek {

class VekStore;
struct VideoItem;

// Pushes the screening room of a video.
void openVideo(QWidget *context, VekStore &store, const VideoItem &item);
// Pushes the remote view of the office's browser that an agent uses.
void openBrowser(QWidget *context, VekStore &store, const QString &agentName);

} // namespace vek
