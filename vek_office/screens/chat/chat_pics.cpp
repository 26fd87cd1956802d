#include "vek_office/screens/chat/chat_pics.h"

#include "vek_office/screens/chat/chat_rows.h"
#include "vek_office/widgets/theme.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace vek {

namespace {

// Thumbnails at their shown size (device pixels), by picture and size; cost in KiB, 16 MiB
// in all (a few screens of them), the least recently shown going first.
QCache<QString, QPixmap> &thumbnails()
{
    static QCache<QString, QPixmap> cache(16 * 1024);
    return cache;
}

int fetchCount = 0;

} // namespace

std::optional<QString> picMime(const QByteArray &bytes)
{
    const auto at = [&](qsizetype i) { return quint8(bytes.at(i)); };
    if (bytes.size() > 8 && at(0) == 0x89 && bytes.at(1) == 'P' && bytes.at(2) == 'N' && bytes.at(3) == 'G')
        return QStringLiteral("image/png");
    if (bytes.size() > 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return QStringLiteral("image/jpeg");
    if (bytes.size() > 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return std::nullopt;
}

std::pair<QByteArray, QString> picForUpload(const QByteArray &bytes)
{
    if (const std::optional<QString> mime = picMime(bytes))
        return {bytes, *mime};
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    const QImage first = reader.read();
    if (first.isNull())
        throw VekApiError(QStringLiteral("это не картинка"));
    QByteArray png;
    QBuffer sink(&png);
    sink.open(QIODevice::WriteOnly);
    first.save(&sink, "PNG");
    return {png, QStringLiteral("image/png")};
}

std::optional<EngineImage> chatPicture(const VekApi &api, const QString &markerPath)
{
    const std::optional<QString> path = uploadPath(markerPath);
    if (!path)
        return std::nullopt;
    return EngineImage(api, api.uri(*path).toString(QUrl::FullyEncoded));
}

BubblePics::BubblePics(QList<std::optional<EngineImage>> sources, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BubblePics"));
    for (auto &source : sources) {
        Item item;
        item.source = std::move(source);
        item.failed = !item.source;
        if (item.source)
            item.picture = item.source->cached();
        m_items.append(std::move(item));
    }
    setCursor(Qt::PointingHandCursor);
}

QSize BubblePics::layoutSize(int count, int width, double aspect)
{
    width = std::max(width, square);
    if (count <= 0)
        return {0, 0};
    if (count == 1)
        return {std::min(width, int(std::lround(singleHeight * std::clamp(aspect, 0.3, 4.0)))), singleHeight};
    const int perRow = std::max(1, (width + gap) / (square + gap));
    const int rows = (count + perRow - 1) / perRow;
    const int across = std::min(count, perRow);
    return {across * (square + gap) - gap, rows * (square + gap) - gap};
}

double BubblePics::aspect() const
{
    if (m_items.size() == 1 && !m_items.first().picture.isNull() && m_items.first().picture.height() > 0)
        return double(m_items.first().picture.width()) / m_items.first().picture.height();
    return 1;
}

QSize BubblePics::sizeFor(int width) const
{
    return layoutSize(int(m_items.size()), width, aspect());
}

QList<QRect> BubblePics::boxes() const
{
    QList<QRect> out;
    if (m_items.size() == 1) {
        out.append(QRect(QPoint(0, 0), sizeFor(width())));
        return out;
    }
    const int perRow = std::max(1, (width() + gap) / (square + gap));
    for (int i = 0; i < m_items.size(); ++i)
        out.append(QRect((i % perRow) * (square + gap), (i / perRow) * (square + gap), square, square));
    return out;
}

void BubblePics::clearThumbnails()
{
    thumbnails().clear();
}

qsizetype BubblePics::thumbnailBytes()
{
    return thumbnails().totalCost() * 1024;
}

int BubblePics::fetches()
{
    return fetchCount;
}

QPixmap BubblePics::thumbnail(int i, const QSize &size) const
{
    const Item &item = m_items.at(i);
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    const QString key = item.source->cacheKey() + QLatin1Char('|') + QString::number(pixels.width())
                        + QLatin1Char('x') + QString::number(pixels.height());
    if (QPixmap *hit = thumbnails().object(key))
        return *hit;
    // Cover the box: scale to fill, then cut the middle.
    const QImage scaled = item.picture.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out = QPixmap::fromImage(scaled.copy((scaled.width() - pixels.width()) / 2,
                                                 (scaled.height() - pixels.height()) / 2, pixels.width(),
                                                 pixels.height()));
    out.setDevicePixelRatio(dpr);
    thumbnails().insert(key, new QPixmap(out), std::max<qsizetype>(1, qsizetype(pixels.width()) * pixels.height() * 4 / 1024));
    return out;
}

void BubblePics::load()
{
    QPointer<BubblePics> self(this);
    for (int i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        if (item.failed || item.loading || !item.picture.isNull())
            continue;
        item.loading = true;
        ++fetchCount;
        [](QPointer<BubblePics> self, EngineImage source, int i) -> QCoro::Task<> {
            // A picture that does not come shows as failed.
            const QImage picture = co_await source.loadOrNull();
            if (!self)
                co_return;
            Item &item = self->m_items[i];
            item.loading = false;
            item.picture = picture;
            item.failed = picture.isNull();
            if (self->m_items.size() == 1 && !picture.isNull())
                Q_EMIT self->resized();
            self->update();
        }(self, *item.source, i);
    }
}

void BubblePics::showEvent(QShowEvent *)
{
    load();
}

void BubblePics::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRect> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        const QRect box = all.at(i);
        const Item &item = m_items.at(i);
        QPainterPath round;
        round.addRoundedRect(QRectF(box), 12, 12);
        if (item.failed) {
            painter.setFont(nunito(13, 700));
            const QRect text = painter.fontMetrics().boundingRect(QStringLiteral("картинка")).adjusted(-8, -8, 8, 8);
            QRect frame(box.topLeft(), text.size());
            QPainterPath small;
            small.addRoundedRect(QRectF(frame), 12, 12);
            painter.fillPath(small, c.surface2);
            painter.setPen(c.muted);
            painter.drawText(frame, Qt::AlignCenter, QStringLiteral("картинка"));
            continue;
        }
        painter.fillPath(round, c.surface2);
        if (item.picture.isNull())
            continue;
        painter.save();
        painter.setClipPath(round);
        painter.drawPixmap(box.topLeft(), thumbnail(i, box.size()));
        painter.restore();
    }
}

void BubblePics::mouseReleaseEvent(QMouseEvent *event)
{
    const QList<QRect> all = boxes();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).contains(event->position().toPoint())) {
            Q_EMIT tapped(i);
            return;
        }
}

} // namespace vek
