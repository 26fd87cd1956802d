#include "vek_office/widgets/platform/pickers.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>

namespace vek {

namespace {

Pickers *installedPickers = nullptr;

const QString &pictureFilter()
{
    static const QString filter = QStringLiteral("Картинки (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic *.heif)");
    return filter;
}

} // namespace

Pickers &Pickers::get()
{
    static DesktopPickers desktop;
    return installedPickers ? *installedPickers : desktop;
}

void Pickers::install(Pickers *pickers)
{
    installedPickers = pickers;
}

QByteArray Pickers::fitPicture(const QByteArray &bytes, int maxWidth, int quality)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= maxWidth)
        return bytes;
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() <= maxWidth)
        return bytes;
    image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    if (image.hasAlphaChannel())
        image.save(&sink, "PNG");
    else
        image.convertToFormat(QImage::Format_RGB32).save(&sink, "JPEG", quality);
    return out;
}

QCoro::Task<QList<QByteArray>> DesktopPickers::pictures(QWidget *parent, int limit, int maxWidth, int quality)
{
    QPointer<QWidget> owner(parent);
    QStringList paths;
    if (limit <= 1) {
        const QString one = QFileDialog::getOpenFileName(parent, QStringLiteral("Картинка"), QString(), pictureFilter());
        if (!one.isEmpty())
            paths.append(one);
    } else {
        paths = QFileDialog::getOpenFileNames(parent, QStringLiteral("Картинки (до %1)").arg(limit), QString(),
                                              pictureFilter());
    }
    QList<QByteArray> out;
    for (const QString &path : std::as_const(paths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fitted = fitPicture(file.readAll(), maxWidth, quality);
        if (!fitted.isEmpty())
            out.append(fitted);
    }
    co_return out;
}

QCoro::Task<std::optional<PickedFile>> DesktopPickers::file(QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Файл"));
    if (path.isEmpty())
        co_return std::nullopt;
    const QFileInfo info(path);
    co_return PickedFile{info.fileName(), info.absoluteFilePath(), info.exists() ? std::optional<qint64>(info.size()) : std::nullopt};
}

} // namespace vek
