#pragma once

// Two things the store needs from the layers above it, which it may not include: decoding
// pictures (Qt Gui) and playing the pet's sounds (Qt Multimedia). The upper layers install
// an implementation at start-up; tests install fakes. Without one, pictures do not decode
// and the pet stays silent, which the store treats like any failed decode or sound.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <qcorotask.h>

#include <functional>
#include <memory>

namespace vek {

// A decoded picture. The store only keeps it; the scene takes a QImage out of it.
using Picture = QVariant;

// Decodes picture bytes at most maxSide pixels along either side when that is above 0
// (never enlarged, aspect kept); a null Picture when the bytes do not decode or are too
// large. Called on a worker thread: it must touch nothing of the UI thread.
using PictureDecoder = std::function<Picture(const QByteArray &bytes, int maxSide)>;

// Stickers, the office's own and partners', are decoded at most this large: a seated
// figure is drawn about 300 pixels tall at the closest zoom on a dense screen. The scene
// draws a sticker by its size as sent (the decoder keeps it), so a smaller copy stands in.
inline constexpr int kStickerSide = 512;

void installPictureDecoder(PictureDecoder decoder);
Picture decodePicture(const QByteArray &bytes, int maxSide = 0);
// decodePicture on a worker thread, with the decoder installed when it is called.
QCoro::Task<Picture> decodePictureOffThread(QByteArray bytes, int maxSide = 0);

// One audio player for the pet's sounds.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void stop() = 0;
    // Plays an app asset such as "sounds/meow3.wav"; false when it cannot be played.
    virtual bool play(const QString &assetPath, double volume) = 0;
};

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

void installSoundPlayerFactory(SoundPlayerFactory factory);
// A new player, or nullptr when no factory is installed.
std::unique_ptr<SoundPlayer> makeSoundPlayer();

} // namespace vek
