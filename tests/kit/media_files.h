#pragma once

// Small media files that tests make themselves, in forms the media back-end reads without
// any codec library: a PCM WAV and a raw YUV4MPEG2 video. And an engine route that serves
// one as a file server does, ranges included.

#include "fake_http.h"

#include <QByteArray>
#include <QtEndian>

#include <memory>

namespace vektest {

// ms of a 400 Hz square wave, 8 kHz mono 16-bit.
inline QByteArray wavBytes(int ms = 500)
{
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm(2 * samples, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian(qint16((i / 10) % 2 ? 6000 : -6000), pcm.data() + 2 * i);
    QByteArray wav = "RIFF";
    const auto le32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto le16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    le32(36 + quint32(pcm.size()));
    wav += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(rate);
    le32(rate * 2);
    le16(2);
    le16(16);
    wav += "data";
    le32(quint32(pcm.size()));
    wav += pcm;
    return wav;
}

// frames of a 64 x 48 picture at 25 a second, each a shade lighter than the last.
inline QByteArray y4mBytes(int frames = 25)
{
    const int w = 64;
    const int h = 48;
    QByteArray video = "YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg\n";
    for (int f = 0; f < frames; ++f) {
        video += "FRAME\n";
        video += QByteArray(w * h, char(40 + (f * 7) % 180));
        video += QByteArray(2 * (w / 2) * (h / 2), char(128));
    }
    return video;
}

// The engine answers GET path with bytes, and a range of them when asked for one.
inline void serveFile(FakeHttpServer &engine, const QByteArray &path, QByteArray bytes, QByteArray contentType)
{
    engine.route("GET", path, [bytes, contentType](const Recorded &request) {
        Reply reply;
        reply.contentType = contentType;
        reply.headers.append(qMakePair(QByteArray("accept-ranges"), QByteArray("bytes")));
        const QByteArray range = request.header("range");
        if (!range.startsWith("bytes=")) {
            reply.body = bytes;
            return reply;
        }
        const QList<QByteArray> ends = range.mid(6).split('-');
        const qsizetype from = ends[0].toLongLong();
        const qsizetype to = ends.value(1).isEmpty() ? bytes.size() - 1 : std::min(ends[1].toLongLong(), bytes.size() - 1);
        if (from >= bytes.size()) {
            reply.status = 416;
            reply.headers.append(qMakePair(QByteArray("content-range"), "bytes */" + QByteArray::number(bytes.size())));
            return reply;
        }
        reply.status = 206;
        reply.headers.append(qMakePair(QByteArray("content-range"), "bytes " + QByteArray::number(from) + '-'
                                                                         + QByteArray::number(to) + '/'
                                                                         + QByteArray::number(bytes.size())));
        reply.body = bytes.mid(from, to - from + 1);
        reply.framing = Reply::Framing::close; // the server would cut the range again from a body of known length
        return reply;
    });
}

// The engine answers GET path with a raw video, every answer held at gate until the test
// opens it: the whole file, or its first byte for a one-byte probe.
inline void serveHeldVideo(FakeHttpServer &engine, const QByteArray &path, QByteArray video,
                           std::shared_ptr<ReplyGate> gate)
{
    engine.route("GET", path, [video, gate](const Recorded &request) {
        Reply reply;
        reply.contentType = "video/x-yuv4mpeg";
        reply.gate = gate;
        reply.body = video;
        if (request.header("range") == "bytes=0-0") {
            reply.status = 206;
            reply.headers.append(qMakePair(QByteArray("content-range"), "bytes 0-0/" + QByteArray::number(video.size())));
            reply.body = video.left(1);
            reply.framing = Reply::Framing::close;
        }
        return reply;
    });
}

} // namespace vektest
