#pragma once

// VekMenuBar keeps the status item's menu in step with the office and turns what the
// owner picks there into navigation. The menu itself belongs to the program (see
// MenuChannel); its content is made here:
//   * a store change schedules one push a second later, so a burst of changes sends at
//     most one menu a second;
//   * a menu is sent only when its JSON text differs from the last one sent;
//   * the AI providers' states are fetched while online, at start, every 120 s and after
//     a management page opened from the menu closes.
// One client per process: every member is static.

#include "vek_office/core/base/json_read.h"
#include "vek_office/shell/menu_channel.h"
#include "vek_office/core/base/notifiers.h"

#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

class Navigator;
class VekStore;
enum class Conn;

class VekMenuBar {
public:
    static constexpr qint64 debounceMs = 1000;
    static constexpr qint64 providersEveryMs = 120'000;
    static constexpr qint64 providersTimeoutMs = 25'000;

    // Starts the client for the process: listens to the store and the channel, loads the
    // providers, sends the first menu.
    static void init(VekStore &store);

    // The main window is visible, as the program last reported; the office view sleeps
    // while it is false.
    static BoolNotifier &windowVisible();

    // The menu message for the given facts: {"badge": text, "items": [...]}.
    // busy and waiting are only read while online.
    static Json menu(Conn conn, const QString &officeName, int busy, int waiting, const std::optional<Json> &providers);
    // The subtitle of a provider row.
    static QString providerState(const Json &provider, const std::optional<Json> &providers);
    // The provider can run staff: installed, signed in and set up to run them.
    static bool usable(const Json &provider);

    // Ends the client and forgets everything it knew; for tests, which start it again.
    static void reset();
    // The app's end of the channel: handles a call from the program.
    static MenuChannel::Answer handleCall(const QString &method, const Json &argument);

private:
    static void schedule();
    static QCoro::Task<> loadProviders();
    static void push();
    static void select(const QString &id);
    static void toggle();
    static void armReload();
};

} // namespace vek
