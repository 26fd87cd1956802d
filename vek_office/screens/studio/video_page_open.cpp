// The screening room's opening of a video: straight from the engine through a loopback
// relay that adds the engine's authorisation, or over the cloud relay as a light copy
// prepared by the engine and fetched in parts; a video still being written waits for the
// reload that finds it built. Also the way to the full screen.

#include "vek_office/screens/studio/video_page.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/loopback_relay.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/studio/full_video_page.h"
#include "vek_office/screens/studio/room_media.h"
#include "vek_office/screens/studio/studio_parts.h"

namespace vek {

namespace {

const QString cutText = QStringLiteral("Связь оборвалась на загрузке");
const QString tooLongText = QStringLiteral("Компьютер с офисом не успел подготовить ролик");

} // namespace

// ---------------------------------------------------------------------------------------
// Opening the video

void VideoPage::releasePlayer()
{
    m_ready = false;
    if (m_player) {
        m_player->pause();
        m_player->deleteLater();
    }
    m_player = nullptr;
    if (m_relay)
        m_relay->deleteLater();
    m_relay = nullptr;
}

void VideoPage::openVideo()
{
    if (m_store.viaRelay())
        openLite();
    else
        openDirect();
}

void VideoPage::openDirect()
{
    const VekApi api = m_store.api;
    if (api.isDemo()) {
        // The sample office keeps no videos: it says so itself.
        m_failed = true;
        m_error = DemoUnavailable::text();
        rebuild();
        return;
    }
    // The player gets a loopback address; the relay behind it adds the engine's token.
    m_relay = new LoopbackRelay(QUrl(api.mediaUrl(m_item.file)), api.headers(), this);
    if (!m_relay->listening()) {
        m_failed = true;
        rebuild();
        return;
    }
    // The player opens its source before it returns: it gets one only once the engine has
    // answered, so an engine that is slow or gone never holds the window.
    [](QPointer<VideoPage> self, QPointer<LoopbackRelay> relay) -> QCoro::Task<> {
        const int status = co_await relay->probe();
        if (!self || !relay || self->m_relay != relay)
            co_return;
        if (status < 200 || status > 299) {
            self->m_failed = true;
            self->rebuild();
            co_return;
        }
        self->play(relay->url());
    }(this, m_relay);
}

void VideoPage::play(const QUrl &source)
{
    MediaPlayer *player = MediaPlayer::make(this);
    m_player = player;
    m_ready = false;
    const int attempt = m_attempt;
    [](QPointer<VideoPage> self, QPointer<MediaPlayer> player, QUrl source, int attempt) -> QCoro::Task<> {
        player->load(source, false);
        const bool ok = co_await player->loaded();
        if (!self || !player || self->m_attempt != attempt)
            co_return;
        self->m_status.reset();
        self->m_progress.reset();
        if (!ok) {
            self->m_failed = true;
            self->rebuild();
            co_return;
        }
        self->m_ready = true;
        self->m_screen->setPlayer(player);
        const auto follow = [self, player] {
            if (!self || !player)
                return;
            // The room loops its video.
            if (player->state() == MediaPlayer::State::ended)
                player->play();
            self->rebuild();
        };
        connect(player.data(), &MediaPlayer::stateChanged, self.data(), follow);
        self->rebuild();
        player->play();
    }(this, player, source, attempt);
}

void VideoPage::openLite()
{
    releasePlayer();
    m_failed = false;
    m_error.reset();
    m_status = QStringLiteral("Готовлю ролик для просмотра…");
    m_progress.reset();
    const int attempt = ++m_attempt;
    rebuild();
    [](QPointer<VideoPage> self, VekApi api, QString file, int attempt) -> QCoro::Task<> {
        const auto current = [self, attempt] { return self && self->m_attempt == attempt; };
        const VekApi::StillWanted wanted = current;
        const VekApi::LiteStatus report = [self, current](const QString &text, std::optional<double> fraction) {
            if (!current())
                return;
            self->m_status = text;
            self->m_progress = fraction;
            self->rebuild();
        };
        LiteTexts texts;
        texts.preparing = QStringLiteral("Готовлю ролик для просмотра…");
        texts.longWait = QStringLiteral("Готовлю ролик для просмотра. Длинный выпуск занимает пару минут…");
        texts.tooLong = tooLongText;
        const Query query{{QStringLiteral("f"), file}};
        std::optional<QString> failure;
        QString local;
        try {
            local = co_await api.liteVideo(query, wanted, report, texts);
        } catch (const VekApiError &error) {
            failure = error.message();
        } catch (...) {
            failure = QString();
        }
        if (!current())
            co_return; // closed or started again: silent
        if (failure) {
            self->m_status.reset();
            self->m_progress.reset();
            self->m_failed = true;
            if (*failure == cutText || *failure == tooLongText)
                self->m_error = *failure;
            self->rebuild();
            co_return;
        }
        self->play(QUrl::fromLocalFile(local));
    }(this, m_store.api, m_item.file, attempt);
}

void VideoPage::retry()
{
    m_failed = false;
    m_error.reset();
    openLite();
}

void VideoPage::checkBuilt()
{
    [](QPointer<VideoPage> self, VekStore &store) -> QCoro::Task<> {
        co_await store.loadVideos();
        if (!self || !self->m_building)
            co_return;
        for (const VideoItem &item : store.videos) {
            if (item.file != self->m_item.file || item.building)
                continue;
            if (self->m_reload)
                self->m_reload->stop();
            self->m_building = false;
            self->rebuild();
            self->openVideo();
            co_return;
        }
    }(this, m_store);
}

void VideoPage::openFullScreen()
{
    if (!m_player || !m_ready)
        return;
    if (Navigator *nav = Navigator::of(this)) {
        QPointer<VideoPage> self(this);
        nav->push(new FullVideoPage(m_player), [self] {
            if (self)
                self->rebuild();
        });
    }
}

} // namespace vek
