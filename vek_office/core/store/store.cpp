// VekStore: construction, change notification, the process-wide values and the
// preferences (theme, night, pet, closed speech bubbles).

#include "vek_office/core/store/store.h"

#include "vek_office/core/base/clock.h"

#include <QDateTime>
#include <QTime>

namespace vek {

namespace {

const QChar kBubbleSep(0x0001);

} // namespace

// ---------------------------------------------------------------------------------------
// Notifiers and small records

void ThemeNotifier::set(ThemeMode mode)
{
    if (value == mode)
        return;
    value = mode;
    Q_EMIT changed();
}

void TextNotifier::set(const QString &text)
{
    if (value == text)
        return;
    value = text;
    Q_EMIT changed();
}

ModelOption ModelOption::fromJson(const Json &json)
{
    const JsonReader r(json, "ModelOption");
    return {r.textForm("id"), r.textForm("name"), r.textForm("note", QString())};
}

void Stopwatch::start()
{
    m_timer.start();
    m_startMs = Clock::get()->nowMs();
}

double Stopwatch::seconds() const
{
    // The system clock's wall time may jump; the elapsed timer does not. A test clock is
    // followed instead, so that scene times move only when the test moves them.
    if (dynamic_cast<SystemClock *>(Clock::get()))
        return double(m_timer.nsecsElapsed() / 1000) / 1e6;
    return double(Clock::get()->nowMs() - m_startMs) / 1000.0;
}

// ---------------------------------------------------------------------------------------
// Construction

VekStore::VekStore(Prefs &prefs, QObject *parent)
    : QObject(parent)
    , prefs(prefs)
    , api(server1(), QString())
    , m_style(std::make_shared<const Json>(Json::object()))
{
    clock.start();
    const QString storedTheme = prefs.get(pref::theme);
    m_theme.value = storedTheme == QLatin1String("light") ? ThemeMode::light
        : storedTheme == QLatin1String("dark")            ? ThemeMode::dark
                                                          : ThemeMode::system;
    m_night.value = prefs.get(pref::night);
    // The token lives in the secret store, which answers asynchronously: boot() reads it
    // and makes the client again with it before the first connection.
}

VekStore::~VekStore()
{
    // Generations that are still running see a dead store and stop at their next check.
    newGeneration();
    // Their requests end too: an office that is gone waits for no answer (and a time limit
    // on a clock that stands would keep one open for good).
    api.abortRunning();
}

// ---------------------------------------------------------------------------------------
// Change notification

void VekStore::notify()
{
    if (m_dirty)
        return;
    m_dirty = true;
    QMetaObject::invokeMethod(this, &VekStore::flushChanges, Qt::QueuedConnection);
}

void VekStore::flushChanges()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    ++m_changeCount;
    Q_EMIT changed();
}

void VekStore::useApi(VekApi next)
{
    // Every way out of the sample office passes here. The office stays alive until this
    // call returns (and until its own running call has returned: see DemoOffice::make).
    const VekApi old = std::exchange(api, std::move(next));
    if (const auto &demo = old.demo(); demo && demo != api.demo())
        dropSample(*demo);
}

// ---------------------------------------------------------------------------------------
// Theme and night

void VekStore::setTheme(ThemeMode mode)
{
    m_theme.set(mode);
    prefs.set(pref::theme, mode == ThemeMode::light ? QStringLiteral("light")
                           : mode == ThemeMode::dark ? QStringLiteral("dark")
                                                     : QStringLiteral("system"));
}

void VekStore::setNight(const QString &value)
{
    m_night.set(value);
    prefs.set(pref::night, value);
}

bool VekStore::isNightAt(int localHour) const
{
    const QString &mode = m_night.value;
    if (mode == QLatin1String("on"))
        return true;
    if (mode == QLatin1String("off"))
        return false;
    return localHour >= 20 || localHour < 7;
}

bool VekStore::isNight() const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(Clock::get()->nowMs());
    return isNightAt(local.time().hour());
}

bool VekStore::artStyle() const
{
    const auto it = m_style->find("render");
    return it == m_style->end() || *it != "blocks";
}

// ---------------------------------------------------------------------------------------
// Pet

bool VekStore::petIsDog() const
{
    return prefs.get(pref::pet) == QLatin1String("dog");
}

QString VekStore::petNameOf(bool dog) const
{
    const std::optional<QString> name = prefs.saved(dog ? pref::dogName : pref::catName);
    return name ? *name : dog ? QStringLiteral("Снежок") : QStringLiteral("Томас");
}

QString VekStore::catName() const
{
    return petNameOf(false);
}

QString VekStore::dogName() const
{
    return petNameOf(true);
}

QString VekStore::petName() const
{
    return petNameOf(petIsDog());
}

void VekStore::setPetIsDog(bool dog)
{
    prefs.set(pref::pet, dog ? QStringLiteral("dog") : QStringLiteral("cat"));
    notify();
}

void VekStore::setPetName(bool dog, const QString &name)
{
    prefs.set(dog ? pref::dogName : pref::catName, name.trimmed());
    notify();
}

bool VekStore::catSound() const
{
    return prefs.get(pref::catSound);
}

void VekStore::setCatSound(bool on)
{
    prefs.set(pref::catSound, on);
    notify();
}

QCoro::Task<> VekStore::meow()
{
    lastMeowAt = clock.seconds();
    if (!catSound())
        co_return;
    if (!player)
        player = makeSoundPlayer();
    if (!player)
        co_return;
    player->stop();
    const bool dog = petIsDog();
    const int n = dog ? 3 : 13;
    int c = int(rng.bounded(n));
    if (c == lastSound)
        c = (c + 1 + int(rng.bounded(n - 1))) % n;
    lastSound = c;
    const QString asset = QStringLiteral("sounds/%1%2.wav").arg(dog ? QStringLiteral("bark") : QStringLiteral("meow")).arg(c + 1);
    player->play(asset, dog ? 0.7 : 0.35);
}

// ---------------------------------------------------------------------------------------
// Closed speech bubbles

const OrderedMap<QString> &VekStore::closedBubbles() const
{
    if (!m_closedBubbles) {
        m_closedBubbles.emplace();
        for (const QString &entry : prefs.get(pref::closedBubbles)) {
            const qsizetype sep = entry.indexOf(kBubbleSep);
            if (sep < 0)
                continue;
            m_closedBubbles->insert(entry.left(sep), entry.mid(sep + 1));
        }
    }
    return *m_closedBubbles;
}

void VekStore::closeBubble(const QString &agentId, const QString &key)
{
    closedBubbles();
    m_closedBubbles->insert(agentId, key);
    QStringList stored;
    for (const auto &[id, bubble] : *m_closedBubbles)
        stored.append(id + kBubbleSep + bubble);
    prefs.set(pref::closedBubbles, stored);
    notify();
}

} // namespace vek
