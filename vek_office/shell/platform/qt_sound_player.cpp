#include "vek_office/shell/platform/qt_sound_player.h"

#include <QFile>
#include <QUrl>

namespace vek {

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
