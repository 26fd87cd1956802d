#include "vek_office/office/scene_state.h"

#include "vek_office/core/records/models.h"
#include "vek_office/office/furniture.h"

namespace vek {

SceneState &sceneState()
{
    static SceneState state;
    return state;
}

void resetScene()
{
    sceneState() = SceneState();
    Staff::setDirectorId(QStringLiteral("tavo"));
    Furn::resetForTests();
}

} // namespace vek
