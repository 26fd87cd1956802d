#pragma once

// The app's key-value preferences, read and written through typed keys so that no screen
// spells a key or a default of its own. One Prefs object serves the whole app; the main
// store and every mirror store share it.
//
// Secrets never live here: the office token is kept by vek::SecretStore (see VekStore).

#include <QSettings>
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

class Prefs {
public:
    // The app's own preferences file.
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

    void set(const PrefKey<QString> &key, const QString &value);
    void set(const PrefKey<bool> &key, bool value);
    void set(const PrefKey<qint64> &key, qint64 value);
    void set(const PrefKey<QStringList> &key, const QStringList &value);

    bool has(const char *name) const;
    void remove(const char *name);
    template <typename T>
    bool has(const PrefKey<T> &key) const { return has(key.name); }
    template <typename T>
    void remove(const PrefKey<T> &key) { remove(key.name); }

    // A text preference trimmed; none when it is missing or blank.
    std::optional<QString> saved(const PrefKey<QString> &key) const;

    // Writes pending changes to disk now (the app otherwise writes them in the background).
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace vek
