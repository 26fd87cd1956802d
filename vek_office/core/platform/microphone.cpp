#include "vek_office/core/platform/microphone.h"

#include <QtEndian>

#include <cmath>

namespace vek {

namespace {

// Stands in where the platform has no microphone: permission is given, recording never starts.
class NoMicrophone final : public Microphone {
public:
    using Microphone::Microphone;
    QCoro::Task<bool> requestPermission() override { co_return true; }
    bool start() override { return false; }
    void stop() override {}
};

Microphone::Factory &factory()
{
    static Microphone::Factory made;
    return made;
}

} // namespace

Microphone *Microphone::make(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new NoMicrophone(parent);
}

void Microphone::setFactory(Factory made)
{
    factory() = std::move(made);
}

double pcmLevelDbfs(const QByteArray &pcm)
{
    const qsizetype samples = pcm.size() / 2;
    if (samples == 0)
        return -100;
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(samples));
    return rms > 0 ? std::max(-100.0, 20 * std::log10(rms)) : -100;
}

} // namespace vek
