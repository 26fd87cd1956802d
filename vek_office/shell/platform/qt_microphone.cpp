#include "vek_office/shell/platform/qt_microphone.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace vek {

namespace {
// 120 ms of 16 kHz 16-bit mono audio.
constexpr qsizetype kLevelWindowBytes = 16000 * 2 * 120 / 1000;
} // namespace

QtMicrophone::~QtMicrophone()
{
    stop();
}

QCoro::Task<bool> QtMicrophone::requestPermission()
{
    // Desktop Linux asks nobody: a present input device may be used.
    co_return !QMediaDevices::defaultAudioInput().isNull();
}

bool QtMicrophone::start()
{
    stop();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (input.isNull() || !input.isFormatSupported(format))
        return false;
    m_source = new QAudioSource(input, format, this);
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
            Q_EMIT failed();
    });
    m_device = m_source->start();
    if (!m_device) {
        stop();
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &QtMicrophone::readAvailable);
    return true;
}

void QtMicrophone::stop()
{
    if (!m_source)
        return;
    m_source->disconnect(this);
    m_source->stop();
    m_source->deleteLater();
    m_source = nullptr;
    m_device = nullptr;
    m_levelWindow.clear();
    m_partial.clear();
}

void QtMicrophone::readAvailable()
{
    // Whole samples only: an odd byte waits for its other half.
    QByteArray pcm = m_partial + m_device->readAll();
    m_partial = pcm.size() % 2 ? pcm.right(1) : QByteArray();
    pcm.chop(m_partial.size());
    if (pcm.isEmpty())
        return;
    m_levelWindow += pcm;
    while (m_levelWindow.size() >= kLevelWindowBytes) {
        Q_EMIT level(pcmLevelDbfs(m_levelWindow.left(kLevelWindowBytes)));
        m_levelWindow.remove(0, kLevelWindowBytes);
    }
    Q_EMIT chunk(pcm);
}

void QtMicrophone::installAsDefault()
{
    Microphone::setFactory([](QObject *parent) { return new QtMicrophone(parent); });
}

} // namespace vek
