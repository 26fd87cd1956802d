#include "vek_office/office/furniture.h"

#include "vek_office/office/picture_cache.h"
#include "vek_office/gui/picture_fit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QResource>

// The generated scene pictures live in a resource of this library.
static void initSceneArt()
{
    Q_INIT_RESOURCE(scene_art);
}

namespace Furn {

namespace {

// One picture the load pass found: its file, its bytes (the bundled ones stay where the
// program keeps them), its format and its size at its full width.
struct Source {
    QString path;
    QByteArray bytes;
    QByteArray format;
    QSize full;
};

// The decoded pictures' budget until the window sets one.
constexpr qsizetype kBudget = 24 * 1024 * 1024;

// The load pass and the pictures.
struct Cache {
    QHash<QString, Source> sources;
    QSet<QString> available;
    vek::PictureCache<vek::CachedPicture> decoded{kBudget}; // by key and decode width
    vek::IntNotifier ready{0};
    bool started = false;
    QString root = QStringLiteral(":/scene");
};

Cache &cache()
{
    static Cache *c = [] {
        initSceneArt();
        return new Cache;
    }();
    return *c;
}

// The file's bytes: the bundled ones without a copy where they are stored plainly.
QByteArray bytesOf(const QString &path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The picture's source when its bytes read as a picture (by their header alone).
std::optional<Source> find(const QString &path, int width)
{
    QByteArray bytes = bytesOf(path);
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    vek::picture::nameFormat(reader, bytes);
    const QSize full = fullSizeOf(reader.size(), width);
    if (!reader.canRead() || full.isEmpty())
        return std::nullopt;
    return Source{path, bytes, reader.format(), full};
}

QImage read(QByteArray bytes, const QByteArray &format, QSize size)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    vek::picture::nameFormat(reader, bytes);
    return readAt(reader, size);
}

// The picture at size: from the level file the build keeps for that size where there is one
// that reads (finding it costs a look-up by name), else from the full file.
QImage decode(const Source &source, QSize size)
{
    QImage image;
    if (size != source.full) {
        const QString level = levelFile(source.path, size.width());
        if (!level.isEmpty())
            if (const QByteArray bytes = bytesOf(level); !bytes.isEmpty())
                image = read(bytes, source.format, size);
    }
    if (image.isNull())
        image = read(source.bytes, source.format, size);
    if (image.isNull())
        return {};
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QString assetRoot() { return cache().root; }
void setAssetRoot(const QString &root) { cache().root = root; }

vek::IntNotifier &ready() { return cache().ready; }
const QSet<QString> &available() { return cache().available; }

QSize fullSize(const QString &key)
{
    const Cache &c = cache();
    const auto found = c.sources.constFind(key);
    return found == c.sources.cend() ? QSize() : found->full;
}

QImage picture(const QString &key, double width)
{
    Cache &c = cache();
    const auto source = c.sources.constFind(key);
    if (source == c.sources.cend())
        return {};
    // The smallest level that still covers the width drawn.
    QSize size = source->full;
    for (const QSize level : levelSizes(source->full)) {
        if (width <= 0 || size.width() / 2 < width)
            break;
        size = level;
    }
    const QString entry = key + QLatin1Char('@') + QString::number(size.width());
    if (const vek::CachedPicture *kept = c.decoded.find(entry))
        return kept->image;
    QImage image = decode(*source, size);
    if (image.isNull()) {
        // Its header read, its pixels do not: missing from now on.
        c.sources.remove(key);
        c.available.remove(key);
        return {};
    }
    return c.decoded.insert(entry, {image}).image;
}

void nextFrame() { cache().decoded.nextFrame(); }
qsizetype pictureBytes() { return cache().decoded.bytes(); }
qsizetype pictureBudget() { return cache().decoded.budget(); }
void setPictureBudget(qsizetype bytes) { cache().decoded.setBudget(bytes); }

QCoro::Task<> load()
{
    Cache &c = cache();
    if (c.started)
        co_return;
    c.started = true;
    // Finding the pictures reads their headers only; they decode when first drawn.
    for (const ImageFile &f : imageFiles()) {
        if (std::optional<Source> source = find(c.root + QLatin1Char('/') + f.file, f.width)) {
            c.sources.insert(f.key, std::move(*source));
            c.available.insert(f.key);
        }
    }
    // The pass has settled: nothing is left to wait for.
    c.ready.set(c.ready.value() + 1);
    co_return;
}

void resetForTests()
{
    Cache &c = cache();
    c.started = false;
    c.sources.clear();
    c.available.clear();
    c.decoded.clear();
    c.decoded.setBudget(kBudget);
    c.ready.set(0);
}

} // namespace Furn
