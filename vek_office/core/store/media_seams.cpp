#include "vek_office/core/store/media_seams.h"

#include "vek_office/core/base/worker.h"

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

Picture decodePicture(const QByteArray &bytes, int maxSide)
{
    const PictureDecoder &decoder = decoderSlot();
    if (!decoder || bytes.isEmpty())
        return {};
    return decoder(bytes, maxSide);
}

QCoro::Task<Picture> decodePictureOffThread(QByteArray bytes, int maxSide)
{
    PictureDecoder decoder = decoderSlot();
    if (!decoder || bytes.isEmpty())
        co_return Picture();
    auto decode = [decoder = std::move(decoder), bytes = std::move(bytes), maxSide]() -> Picture {
        try {
            return decoder(bytes, maxSide);
        } catch (...) {
            return {}; // a picture that cannot be had is a picture that did not decode
        }
    };
    co_return co_await onWorker(std::move(decode));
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
