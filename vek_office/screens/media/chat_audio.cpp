#include "vek_office/screens/media/chat_audio.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/platform/media_player.h"

#include <QUrl>

#include <memory>

namespace vek {

namespace {

std::unique_ptr<ChatAudio> &slot()
{
    static std::unique_ptr<ChatAudio> instance;
    return instance;
}

} // namespace

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

QString clockText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool isChatAudio(const QString &name)
{
    static const QStringList kinds = {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"),
                                      QStringLiteral("aac")};
    return kinds.contains(extensionOf(name));
}

ChatAudio &ChatAudio::one()
{
    std::unique_ptr<ChatAudio> &instance = slot();
    if (!instance)
        instance.reset(new ChatAudio);
    return *instance;
}

void ChatAudio::resetForTests()
{
    slot().reset();
}

MediaPlayer *ChatAudio::player()
{
    if (m_audio)
        return m_audio;
    m_audio = MediaPlayer::make(this);
    connect(m_audio, &MediaPlayer::positionChanged, this, [this](qint64 ms) {
        position = ms;
        notify();
    });
    connect(m_audio, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        duration = ms;
        notify();
    });
    connect(m_audio, &MediaPlayer::stateChanged, this, [this] {
        if (m_audio->state() != MediaPlayer::State::ended)
            return;
        // The file stays current, its timeline back at the start.
        playing = false;
        position = 0;
        notify();
    });
    return m_audio;
}

QCoro::Task<> ChatAudio::toggle(VekStore &store, QString file)
{
    if (path == file && loading)
        co_return;
    MediaPlayer *audio = player();
    if (path == file && playing) {
        playing = false;
        notify();
        audio->pause();
        co_return;
    }

    const int gen = ++m_gen;
    const bool resume = path == file && position > 0;
    if (path != file) {
        audio->stop();
        path = file;
        duration = 0;
        position = 0;
    }
    playing = false;
    loading = true;
    notify();

    // The client of the moment: a later reconnection does not change this start.
    const VekApi api = store.api;
    QPointer<ChatAudio> self(this);
    try {
        QString local = m_local.value(file);
        if (local.isEmpty()) {
            const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
            // Named arguments: GCC 12 may destroy temporaries handed to a coroutine twice.
            VekApi::Progress noProgress;
            VekApi::StillWanted always;
            local = co_await api.download(file, name, noProgress, always);
            if (!self)
                co_return;
            m_local.insert(file, local);
        }
        if (m_gen != gen)
            co_return; // a later tap or a stop took over; the copy stays for next time
        if (resume) {
            audio->play();
        } else {
            audio->load(QUrl::fromLocalFile(local), true);
            const bool ok = co_await audio->loaded();
            if (!self)
                co_return;
            if (!ok)
                throw VekApiError(audio->error().isEmpty() ? MediaPlayer::cannotPlayText() : audio->error());
            if (m_gen != gen)
                co_return;
            audio->play();
        }
        playing = true;
    } catch (...) {
        if (!self)
            throw;
        if (m_gen == gen) {
            path.reset();
            playing = false;
            duration = 0;
            position = 0;
        }
        m_local.remove(file);
        if (m_gen == gen) {
            loading = false;
            notify();
        }
        throw;
    }
    if (m_gen == gen) {
        loading = false;
        notify();
    }
}

void ChatAudio::stop()
{
    ++m_gen;
    if (!path)
        return;
    path.reset();
    loading = false;
    playing = false;
    duration = 0;
    position = 0;
    if (m_audio)
        m_audio->stop();
    notify(); // the cards drop their pause buttons at once
}

void ChatAudio::seek(qint64 ms)
{
    position = ms;
    notify();
    if (m_audio)
        m_audio->seek(ms);
}

void ChatAudio::video(bool starting)
{
    if (starting)
        stop();
}

} // namespace vek
