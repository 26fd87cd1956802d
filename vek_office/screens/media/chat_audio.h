#pragma once

#include <QHash>
#include <QObject>
#include "vek_office/widgets/platform/media_player.h"

#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

class VekStore;

// A file name's extension, lower-cased: the text after the last ".", or the whole name.
QString extensionOf(const QString &name);
// A player's time as m:ss, minutes not wrapped into hours.
QString clockText(qint64 ms);

// Whether the chat plays a file of this name in place: its extension (the text after the
// last ".", or the whole name), lower-cased, is mp3, wav, m4a or aac.
bool isChatAudio(const QString &name);

// The one player behind every audio file card of every chat. It knows the current file,
// whether it loads or plays and where it stands; cards follow `changed`. Starting another
// file stops the one that plays. Each file is fetched from the engine once per process
// and played from its local copy.
class ChatAudio final : public QObject {
    Q_OBJECT
public:
    static ChatAudio &one();

    // Starts, pauses or resumes the file at path (on the engine's computer). Taps while
    // that file starts are ignored. A failure to fetch or play is thrown after the state
    // has been cleaned up (no current file, no local copy of it).
    QCoro::Task<> toggle(VekStore &store, QString path);
    // Stops whatever plays and forgets the current file.
    void stop();
    // Moves the current file to ms.
    void seek(qint64 ms);
    // A video is about to play (true: the audio stops) or its page closed (false).
    void video(bool starting);

    std::optional<QString> path; // the current file
    bool playing = false;
    bool loading = false;
    qint64 position = 0; // ms
    qint64 duration = 0; // ms; 0 until the player knows

    // The local copies by engine path (read by tests).
    const QHash<QString, QString> &localCopies() const { return m_local; }
    // Tests start each case from a fresh player.
    static void resetForTests();

Q_SIGNALS:
    void changed();

private:
    ChatAudio() = default;
    MediaPlayer *player();
    void notify() { Q_EMIT changed(); }

    QPointer<MediaPlayer> m_audio;
    QHash<QString, QString> m_local;
    int m_gen = 0;
};

} // namespace vek
