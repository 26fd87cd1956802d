#pragma once

namespace vek {

// Keeps the screen from sleeping while the owner dictates. Where the platform has no
// such lock, holding it does nothing.
class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual void hold(bool on) = 0;

    // The installed lock, else the desktop's screen-saver inhibition when it exists.
    static WakeLock *get();
    static void install(WakeLock *lock);
};

} // namespace vek
