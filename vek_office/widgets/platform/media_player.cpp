#include "vek_office/widgets/platform/media_player.h"

#include "vek_office/widgets/platform/qt_media_player.h"

#include "vek_office/core/base/latch.h"

#include <QPointer>

namespace vek {

namespace {
MediaPlayer::Factory &factorySlot()
{
    static MediaPlayer::Factory factory;
    return factory;
}
} // namespace

QString MediaPlayer::cannotPlayText()
{
    return QStringLiteral("на этом компьютере нечем проиграть этот файл");
}

QString MediaPlayer::cannotOpenText()
{
    return QStringLiteral("файл не открылся");
}

MediaPlayer *MediaPlayer::make(QObject *parent)
{
    if (const Factory &factory = factorySlot())
        return factory(parent);
    return new QtMediaPlayer(parent);
}

void MediaPlayer::setFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}

QCoro::Task<bool> MediaPlayer::loaded()
{
    QPointer<MediaPlayer> self(this);
    if (state() == State::loading) {
        // Settled by the first state past loading, or by the player's end.
        Latch<> settled;
        QObject watch;
        connect(this, &MediaPlayer::stateChanged, &watch, [this, settled]() mutable {
            if (state() != State::loading)
                settled.resolve();
        });
        connect(this, &QObject::destroyed, &watch, [settled]() mutable { settled.resolve(); });
        co_await settled;
    }
    co_return self && self->state() != State::failed && self->state() != State::empty;
}

} // namespace vek
