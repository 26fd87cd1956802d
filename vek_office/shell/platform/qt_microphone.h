#pragma once

#include "vek_office/core/platform/microphone.h"

class QAudioSource;
class QIODevice;

namespace vek {

// The default input device through Qt Multimedia. Gain, echo and noise handling are left
// to the platform's audio stack, which applies them on the desktops that have them.
class QtMicrophone final : public Microphone {
    Q_OBJECT
public:
    using Microphone::Microphone;
    ~QtMicrophone() override;

    QCoro::Task<bool> requestPermission() override;
    bool start() override;
    void stop() override;

    // Installs this microphone as the one the app makes.
    static void installAsDefault();

private:
    void readAvailable();

    QAudioSource *m_source = nullptr;
    QIODevice *m_device = nullptr;
    QByteArray m_levelWindow; // samples toward the next level reading
    QByteArray m_partial;     // a byte of a sample not yet complete
};

} // namespace vek
