#pragma once

// What the workstation and the overlays over it agree on: the scene's status colours and
// whether a desk shows the staff member's sticker instead of the figure.

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

namespace vek {

class SceneOffice;

// The scene's own status colours (not the app palette's): working, queued, needs and
// error; none for idle, done and anything else.
std::optional<QColor> sceneStatusColour(QStringView status);

// The desk shows the sticker in place of the figure: the member is not fired, and the
// office holds both a placement with a usable scale (ppu above 0) and its decoded picture.
bool showsSticker(const SceneOffice &office, const QString &staffId);

// The first user-perceived character of a text (a whole emoji or a letter with its marks).
QString firstGrapheme(const QString &text);

} // namespace vek
