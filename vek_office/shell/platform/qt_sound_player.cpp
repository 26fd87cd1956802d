#include "vek_office/shell/platform/qt_sound_player.h"

#include <QFile>
#include <QUrl>

// The sounds are made at build time and live in a resource of this library; its
// initialiser must be called by name from the global namespace or the linker drops it.
static void initPetSounds()
{
    Q_INIT_RESOURCE(pet_sounds);
}

namespace vek {

QtSoundPlayer::QtSoundPlayer()
{
    [[maybe_unused]] static const bool bundled = (initPetSounds(), true);
}

void QtSoundPlayer::stop()
{
    m_effect.stop();
}

bool QtSoundPlayer::play(const QString &assetPath, double volume)
{
    const QString resource = QStringLiteral(":/assets/") + assetPath;
    if (!QFile::exists(resource))
        return false;
    m_effect.setSource(QUrl(QStringLiteral("qrc") + resource));
    m_effect.setVolume(float(volume));
    m_effect.play();
    return true;
}

void QtSoundPlayer::installAsDefault()
{
    installSoundPlayerFactory([] { return std::make_unique<QtSoundPlayer>(); });
}

} // namespace vek
