#pragma once

// The app's key-value preferences, read and written through typed keys so that no screen
// spells a key or a default of its own. One Prefs object serves the whole app; the main
// store and every mirror store share it. Prefs objects made on the same file in one run
// share one copy of it.
//
// The file is the INI text that QSettings reads and writes (QSettings reads it here).
// Writes replace it whole: when the disk cannot take a write (it is full or read-only),
// the file keeps what it held, and the changes stay here and go with the next write.
//
// Secrets never live here: the office token is kept by vek::SecretStore (see VekStore).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vek {

// A preference key with its value type and the value used when the key is missing.
template <typename T>
struct PrefKey {
    const char *name;
    T missing;
};

namespace pref {
// Engine addresses: read through Prefs::saved (trimmed, blank counts as missing).
inline const PrefKey<QString> server{"server", QString()};
inline const PrefKey<QString> server2{"server2", QString()};
// Only read to move a token of an older version into the secret store.
inline const PrefKey<QString> legacyToken{"token", QString()};
inline const PrefKey<bool> detached{"detached", false};
inline const PrefKey<QString> outbox{"outbox", QString()};
inline const PrefKey<QString> theme{"theme", QString()};
inline const PrefKey<QString> night{"night", QStringLiteral("auto")};
inline const PrefKey<QString> pet{"pet", QStringLiteral("cat")};
inline const PrefKey<QString> catName{"catName", QString()};
inline const PrefKey<QString> dogName{"dogName", QString()};
inline const PrefKey<bool> catSound{"catSound", true};
inline const PrefKey<QStringList> closedBubbles{"closedBubbles", QStringList()};
inline const PrefKey<qint64> statsSeen{"statsSeen", 0};
} // namespace pref

struct PrefsFile;

class Prefs {
public:
    // The app's own preferences file (where QSettings keeps the application's settings).
    Prefs();
    // Preferences kept in the given file (INI format); for tools and tests.
    explicit Prefs(const QString &fileName);
    ~Prefs();
    Prefs(const Prefs &) = delete;
    Prefs &operator=(const Prefs &) = delete;

    // The stored value, or the key's missing value when absent or of another kind.
    QString get(const PrefKey<QString> &key) const;
    bool get(const PrefKey<bool> &key) const;
    qint64 get(const PrefKey<qint64> &key) const;
    QStringList get(const PrefKey<QStringList> &key) const;
    QByteArray get(const PrefKey<QByteArray> &key) const;

    void set(const PrefKey<QString> &key, const QString &value);
    void set(const PrefKey<bool> &key, bool value);
    void set(const PrefKey<qint64> &key, qint64 value);
    void set(const PrefKey<QStringList> &key, const QStringList &value);
    void set(const PrefKey<QByteArray> &key, const QByteArray &value);

    bool has(const char *name) const;
    void remove(const char *name);
    template <typename T>
    bool has(const PrefKey<T> &key) const { return has(key.name); }
    template <typename T>
    void remove(const PrefKey<T> &key) { remove(key.name); }

    // A text preference trimmed; none when it is missing or blank.
    std::optional<QString> saved(const PrefKey<QString> &key) const;

    // Writes the pending changes to the file now; they are otherwise written once the
    // event loop turns, and when the last Prefs of the file goes. False when the file
    // could not take them: it then holds what it held before, and they stay pending.
    bool sync();
    // Whether the key was changed (set or removed) since the file last took the changes.
    bool unsaved(const char *name) const;
    template <typename T>
    bool unsaved(const PrefKey<T> &key) const { return unsaved(key.name); }

    QString fileName() const;

private:
    std::shared_ptr<PrefsFile> m_file;
};

} // namespace vek
