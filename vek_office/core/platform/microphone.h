#pragma once

#include <QByteArray>
#include <QObject>
#include <qcorotask.h>

#include <functional>

namespace vek {

// The microphone for dictation: 16 kHz mono little-endian signed 16-bit PCM, delivered in
// chunks as it is recorded, with a level reading in dBFS about every 120 ms.
class Microphone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks for the right to record; false when refused.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Starts recording; false when the device would not start.
    virtual bool start() = 0;
    // Stops recording; safe to call when not recording.
    virtual void stop() = 0;

    using Factory = std::function<Microphone *(QObject *parent)>;
    // Makes the platform's microphone (one that never starts when none is installed).
    static Microphone *make(QObject *parent);
    // The app installs the real one at start; tests install a fake.
    static void setFactory(Factory factory);

Q_SIGNALS:
    void chunk(const QByteArray &pcm);
    void level(double dbfs);
    // The device stopped by itself (unplugged, taken away).
    void failed();
};

// The level of 16-bit PCM samples in dBFS (−100 for silence).
double pcmLevelDbfs(const QByteArray &pcm);

} // namespace vek
