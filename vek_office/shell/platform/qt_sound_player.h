#pragma once

#include "vek_office/core/store/media_seams.h"

#include <QSoundEffect>

namespace vek {

// The pet's sounds through Qt Multimedia: short WAV clips among the app's compiled-in
// assets (":/assets/<path>"; the pet's own, "sounds/meow1.wav" and so on, are made by
// tools/pet_sounds.cpp at build time).
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    void stop() override;
    bool play(const QString &assetPath, double volume) override;

    // Installs this player as the one the store makes.
    static void installAsDefault();

private:
    QSoundEffect m_effect;
};

} // namespace vek
