#include "vek_office/office/scene_state.h"

#include "vek_office/core/records/models.h"
#include "vek_office/office/furniture.h"

#include <algorithm>

namespace vek {

SceneState &sceneState()
{
    static SceneState state;
    return state;
}

SceneBytes sceneBytes()
{
    const SceneState &g = sceneState();
    SceneBytes b;
    b.background = g.back.image.sizeInBytes();
    b.still = g.still.bytes;
    b.moving = g.still.moving.bytes();
    b.filtered = g.filtered.bytes();
    b.pictures = Furn::pictureBytes();
    b.nightLights = qsizetype(g.nightLights.gains.size() * sizeof(quint16) + g.nightLights.lamps.size() * sizeof(quint32));
    return b;
}

void setSceneBudgets(QSize framePixels)
{
    // A frame's worth of bytes (at least that of a small window): the pictures drawn in one
    // frame take about that much at the sizes they are drawn.
    const qsizetype frame = std::max<qsizetype>(qsizetype(framePixels.width()) * framePixels.height() * 4, 2 * 1024 * 1024);
    SceneState &g = sceneState();
    Furn::setPictureBudget(4 * frame);
    g.filtered.setBudget(2 * frame);
    // The moving things' looks: a dozen cars, each in twelve turns of its wheels, take
    // about five frames' worth; a smaller budget would remake them all day.
    g.still.moving.setBudget(6 * frame);
    g.still.budget = 4 * frame;
}

void resetScene()
{
    sceneState() = SceneState();
    Staff::setDirectorId(QStringLiteral("tavo"));
    Furn::resetForTests();
}

} // namespace vek
