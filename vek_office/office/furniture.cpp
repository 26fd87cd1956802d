#include "vek_office/office/furniture.h"

#include "vek_office/core/base/latch.h"

#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

// The generated scene pictures live in a resource of this library.
static void initSceneArt()
{
    Q_INIT_RESOURCE(scene_art);
}

namespace Furn {

namespace {

// The load pass and the pictures. The context object receives the decoded pictures on the
// UI thread; a reset for tests moves the generation on so that a late picture of an older
// pass is dropped.
struct Cache {
    QHash<QString, QImage> images;
    vek::IntNotifier ready{0};
    QObject context;
    bool started = false;
    int generation = 0;
    // Settled when the started pass ends. Its waiters are resumed from the latch alone,
    // never from a queued signal, so a wait that was dropped is never resumed.
    vek::Latch<> settled;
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

QImage decode(const QString &path, int width)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && width > 0)
        reader.setScaledSize(QSize(width, std::max(1, int(std::lround(double(full.height()) * width / full.width())))));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (!full.isValid() && width > 0 && image.width() != width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QString assetRoot() { return cache().root; }
void setAssetRoot(const QString &root) { cache().root = root; }

const QHash<QString, QImage> &images() { return cache().images; }
vek::IntNotifier &ready() { return cache().ready; }

void start()
{
    Cache &c = cache();
    if (c.started)
        return;
    c.started = true;
    const int generation = c.generation;
    const QString root = c.root;
    const QList<ImageFile> files = imageFiles();
    QPointer<QObject> context = &c.context;
    // Decoding runs on a worker; each picture is put into the cache on the UI thread the
    // moment it is ready, so frames painted meanwhile show what has arrived.
    QThreadPool::globalInstance()->start([files, root, context, generation] {
        for (const ImageFile &f : files) {
            QImage image = decode(root + QLatin1Char('/') + f.file, f.width);
            if (image.isNull())
                continue;
            QMetaObject::invokeMethod(
                context, [key = f.key, image, generation] {
                    if (cache().generation == generation)
                        cache().images.insert(key, image);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            context, [generation] {
                if (cache().generation != generation)
                    return;
                cache().ready.set(cache().ready.value() + 1);
                cache().settled.resolve();
            },
            Qt::QueuedConnection);
    });
}

QCoro::Task<> load()
{
    start();
    // A copy: a reset puts a fresh latch in place, and this wait keeps the one it began on.
    const vek::Latch<> settled = cache().settled;
    co_await settled;
}

void resetForTests()
{
    Cache &c = cache();
    ++c.generation;
    c.started = false;
    c.images.clear();
    c.ready.set(0);
    // Whoever waits for the dropped pass is done with it now.
    std::exchange(c.settled, vek::Latch<>()).resolve();
}

} // namespace Furn
