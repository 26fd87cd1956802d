#pragma once

// What the studio and browser tests share: the human-request desk (the office on a fake
// engine, a window with the page stack, the manual clock), studio items as the engine
// lists them, fake media players and a fake photo library.

#include "../chat/fake_media_player.h"
#include "human_kit.h"

#include "vek_office/core/records/video_item.h"
#include "vek_office/widgets/platform/fake_photo_library.h"

#include <QBuffer>
#include <QImage>
#include <QUrlQuery>

namespace studiokit {

using humankit::Desk;

// An item as /api/videos lists it: its file, name and project, made minutes ago.
inline vek::Json video(const QString &file, const QString &name, vek::Json fields = vek::Json::object(),
                       qint64 minutesAgo = 10)
{
    vek::Json out{{"f", vek::toStd(file)},
                  {"name", vek::toStd(name)},
                  {"project", "Кофейня"},
                  {"at", vek::Clock::get()->nowMs() - minutesAgo * 60'000}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

inline void putVideos(Desk &desk, const QList<vek::Json> &items)
{
    desk.store().videos.clear();
    for (const vek::Json &item : items)
        desk.store().videos.append(vek::VideoItem::fromJson(item));
    desk.office.changed();
}

// The bodies sent to a path, parsed.
inline QList<vek::Json> bodies(const Desk &desk, const QByteArray &path)
{
    QList<vek::Json> out;
    for (const vektest::Recorded &r : desk.office.engine.requests(path))
        out.append(vek::Json::parse(r.body.isEmpty() ? QByteArray("null") : r.body));
    return out;
}

// A decoded query value of a recorded request.
inline QString queryValue(const vektest::Recorded &request, const QString &key)
{
    const QUrlQuery query(QString::fromUtf8(request.rawQuery).replace(u'+', u' '));
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// A small PNG picture.
inline QByteArray png(int w = 8, int h = 6, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Installs a fake photo library for the test's life.
struct Photos {
    vek::FakePhotoLibrary library;
    Photos() { vek::PhotoLibrary::install(&library); }
    ~Photos() { vek::PhotoLibrary::install(nullptr); }
};

} // namespace studiokit
