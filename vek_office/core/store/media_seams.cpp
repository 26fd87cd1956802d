#include "vek_office/core/store/media_seams.h"

namespace vek {

namespace {
PictureDecoder &decoderSlot()
{
    static PictureDecoder decoder;
    return decoder;
}

SoundPlayerFactory &playerSlot()
{
    static SoundPlayerFactory factory;
    return factory;
}
} // namespace

void installPictureDecoder(PictureDecoder decoder)
{
    decoderSlot() = std::move(decoder);
}

Picture decodePicture(const QByteArray &bytes, int targetWidth)
{
    const PictureDecoder &decoder = decoderSlot();
    if (!decoder || bytes.isEmpty())
        return {};
    return decoder(bytes, targetWidth);
}

void installSoundPlayerFactory(SoundPlayerFactory factory)
{
    playerSlot() = std::move(factory);
}

std::unique_ptr<SoundPlayer> makeSoundPlayer()
{
    const SoundPlayerFactory &factory = playerSlot();
    return factory ? factory() : nullptr;
}

} // namespace vek
