// The background picture cache: the ground layer and the building base drawn once into a
// raster picture at the device pixel ratio (on the first frame, or the second frame of a
// view) and shown unchanged while nothing they depend on changes; reused scaled and shifted
// while only zoom and focus move; drawn live at reduced resolution otherwise.
//
// Keys (only their equality matters):
// * content key: from the frame, "all|<focus>|<lod>|<accent>|<departments stamp>|<partners>",
//   or "bare|..." for the building without its wall pictures (the picture tab is open);
// * view key: the content key without its level of detail, then the camera's angles and
//   lift, the viewport, the pixel ratio, dark, night, the number of scene pictures, the
//   room taken by side partners, the house size, the office style (a bare building's with
//   the pictures' places held while one is dragged) and the names written on the floors
//   and the office's plate;
// * full key: the content key, zoom and focus, and the view key.

#include "vek_office/office/furniture.h"
#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vek {

namespace {

// The departments' names (written on their floors).
QString deptNames(const SceneOffice &office)
{
    QStringList names;
    for (const auto &[id, d] : office.depts())
        names.append(d.name);
    return names.join(QLatin1Char('|'));
}

// The office style, with art (when given) as its "art" list; a null one leaves it out.
QString styleText(const Json &style, const Json *art)
{
    if (!art || !style.is_object())
        return toQString(style.dump());
    Json named = style;
    if (art->is_null())
        named.erase("art");
    else
        named["art"] = *art;
    return toQString(named.dump());
}

// Whether every pixel of a premultiplied picture is opaque. A row's pixels are ANDed
// together and the alpha looked at once a row: the picture is a frame's size, and
// opaque it is read whole.
bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < image.width(); ++x)
            all &= line[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

// A transparent picture of size. Its pixels come zeroed from the allocator: a picture this
// large is made of fresh pages the system has cleared already, so they are not written twice
// (once clear, once painted).
QImage clearPicture(QSize size)
{
    const qsizetype line = qsizetype(size.width()) * 4;
    if (size.isEmpty() || line > std::numeric_limits<int>::max() / std::max(1, size.height()))
        return {};
    void *pixels = std::calloc(size_t(line) * size_t(size.height()), 1);
    if (!pixels) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
    return QImage(static_cast<uchar *>(pixels), size.width(), size.height(), line, QImage::Format_ARGB32_Premultiplied,
                  [](void *data) { std::free(data); }, pixels);
}

} // namespace

double OfficePainter::pixelRatio() const
{
    const QPaintDevice *device = c ? c->device() : nullptr;
    return device ? device->devicePixelRatioF() : 2.0;
}

QString OfficePainter::_deptsStamp() const
{
    // Of a department's style the building reads only its floor: the furniture and the desks
    // stand in the item pass, so moving them keeps the background picture.
    QStringList parts;
    for (const auto &[id, d] : office.depts()) {
        const Json *floor = member(d.style, "floor");
        parts.append(QStringList{id, keyNumber(d.x), keyNumber(d.y), keyNumber(d.w), keyNumber(d.h), QString::number(d.color),
                                 floor ? toQString(floor->dump()) : QString()}
                         .join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('|'));
}

QString OfficePainter::_partnersStamp(const PartnerOffice *floor) const
{
    QList<const PartnerOffice *> all = office.sidePartners();
    if (floor)
        all.append(floor);
    QStringList parts;
    for (const PartnerOffice *p : std::as_const(all)) {
        QStringList statuses;
        for (const PartnerStaff &member : p->staff)
            statuses.append(member.id + QLatin1Char('=') + member.status);
        const QSizeF size = p->size.value_or(QSizeF());
        parts.append(QStringList{p->id, p->name, p->state, p->layout, keyNumber(size.width()), keyNumber(size.height()),
                                 QString::number(qHash(QByteArray::fromStdString(p->style.dump()))),
                                 QString::number(p->theirs ? qHash(QByteArray::fromStdString(p->theirs->dump())) : 0),
                                 p->lentToMe.join(QLatin1Char(';')), statuses.join(QLatin1Char(';'))}
                         .join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('/'));
}

QString OfficePainter::_viewKey(const QString &contentKey, const Json *art) const
{
    // Kept with the frame's keys, unless a held picture list is read (a picture dragged) or
    // the painter paints no frame of its own.
    const bool kept = m_mainFrame && (!art || art->is_null());
    QHash<QString, QString> &views = sceneState().frameKeys.views;
    const QString name = contentKey + (art ? QLatin1Char('-') : QLatin1Char('+'));
    if (kept)
        if (const auto found = views.constFind(name); found != views.cend())
            return *found;
    static const QRegularExpression lodField(QStringLiteral("\\|[012]\\|"));
    QString content = contentKey;
    const QRegularExpressionMatch match = lodField.match(content);
    if (match.hasMatch())
        content.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("|"));
    const QSizeF house = office.houseSize();
    const QStringList view = {
        keyNumber(cam.yaw), keyNumber(cam.pitch), keyNumber(cam.lift), keyNumber(cam.viewport.width()), keyNumber(cam.viewport.height()),
        keyNumber(pixelRatio()), dark() ? QStringLiteral("1") : QStringLiteral("0"),
        night ? QStringLiteral("1") : QStringLiteral("0"), QString::number(Furn::available().size()),
        keyNumber(_leftShift()), keyNumber(house.width()), keyNumber(house.height()), styleText(office.style(), art),
        office.shortName(), office.directorName(), deptNames(office),
    };
    const QString key = content + QLatin1Char('|') + view.join(QLatin1Char(','));
    if (kept)
        views.insert(name, key);
    return key;
}

const OfficePainter::BackKeys &OfficePainter::_backKeys(const QString &contentKey)
{
    // The keys read the office's style and records: made once for all the parts of a frame.
    if (!m_mainFrame || !m_backKeys || m_backKeys->content != contentKey) {
        // A bare building's windows keep their places while a picture is dragged.
        const std::optional<Json> &held = sceneState().heldArt;
        const Json *art = bareWalls && held ? &*held : nullptr;
        const QString view = _viewKey(contentKey, art);
        // The full key is kept with the view's when that is (see _viewKey).
        QString full;
        QHash<QString, QString> &views = sceneState().frameKeys.views;
        const QString name = contentKey + QLatin1Char('#');
        const bool kept = !art && m_mainFrame;
        if (kept)
            full = views.value(name);
        if (full.isEmpty())
            full = contentKey + QLatin1Char('|') + keyNumber(cam.zoom) + QLatin1Char(',') + keyNumber(cam.focus.x())
                   + QLatin1Char(',') + keyNumber(cam.focus.y()) + QLatin1Char('|') + view;
        if (kept)
            views.insert(name, full);
        m_backKeys = BackKeys{contentKey, view, full};
    }
    return *m_backKeys;
}

bool OfficePainter::_backCovers(QSizeF size, const QString &contentKey)
{
    if (!useCaches || (night && nightMode == NightMode::perPixel) || !(size.width() > 0 && size.height() > 0))
        return false;
    const BackCache &back = sceneState().back;
    return back.opaque && !back.image.isNull() && back.key == _backKeys(contentKey).full;
}

void OfficePainter::_cached(QSizeF size, const QString &contentKey, const std::function<void()> &draw, bool hits)
{
    if (!useCaches) {
        draw();
        return;
    }
    BackCache &back = sceneState().back;
    SceneState &g = sceneState();
    const double ratio = pixelRatio();
    const BackKeys &keys = _backKeys(contentKey);
    const QString viewKey = keys.view;
    const QString fullKey = keys.full;
    const bool positive = size.width() > 0 && size.height() > 0;
    const QRectF whole(QPointF(0, 0), size);

    // Shown one to one: device pixels map to device pixels.
    auto show = [&] {
        // Only the hint and the mode change, and are put back (a whole save and restore of
        // the painter costs more than they do).
        const bool smooth = c->testRenderHint(QPainter::SmoothPixmapTransform);
        const QPainter::CompositionMode mode = c->compositionMode();
        if (smooth)
            c->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // An opaque picture hides what lies under it: copying its pixels is the same, and
        // much cheaper than blending them.
        if (back.opaque)
            c->setCompositionMode(QPainter::CompositionMode_Source);
        c->drawImage(whole, back.image);
        if (back.opaque)
            c->setCompositionMode(mode);
        if (smooth)
            c->setRenderHint(QPainter::SmoothPixmapTransform, true);
    };

    if (back.key == fullKey && !back.image.isNull()) {
        show();
        if (hits) {
            g.artHits = back.art;
            g.artWalls = back.walls;
        }
        return;
    }

    // A picture is made on the second identical frame (a view that moves makes none), or at
    // once when there is none yet (the first frame): a coarse one would only be made again.
    const bool same = back.lastKey == fullKey || back.image.isNull();
    back.lastKey = fullKey;
    if (same && positive) {
        _makeBack(size, keys, draw, hits);
        show();
        return;
    }

    if (!back.image.isNull() && back.viewKey == viewKey && positive) {
        const double s = cam.zoom / back.zoom;
        const QRectF rect(cam.fromView(QPointF(0, 0), back.zoom, back.center),
                          cam.fromView(QPointF(size.width(), size.height()), back.zoom, back.center));
        const QRectF visible = rect.intersected(whole);
        const bool covers = rect.left() <= 0 && rect.top() <= 0 && rect.right() >= size.width()
                            && rect.bottom() >= size.height();
        bool reused = false;
        if (covers && s < 6) {
            reused = true;
        } else if (s > 0.2 && s < 6 && !visible.isEmpty()) {
            _rough(size, draw, ratio);
            reused = true;
        }
        if (reused) {
            motion.moveAnywhere(); // the sharp picture comes with a next frame
            c->save();
            c->setRenderHint(QPainter::SmoothPixmapTransform, true);
            c->drawImage(rect, back.image);
            c->restore();
            if (hits)
                g.artHits.clear(); // pictures cannot be tapped while the view moves
            return;
        }
    }
    motion.moveAnywhere(); // the sharp picture comes with a next frame
    _rough(size, draw, ratio);
}

bool OfficePainter::_backAhead(QSizeF size, const QString &contentKey, const std::function<void()> &draw, bool hits)
{
    if (!useCaches || !(size.width() > 0 && size.height() > 0))
        return false;
    BackCache &back = sceneState().back;
    const BackKeys &keys = _backKeys(contentKey);
    // Only the picture _cached would make on this frame (see there); it then shows it.
    if (!back.image.isNull() && (back.key == keys.full || back.lastKey != keys.full))
        return false;
    back.lastKey = keys.full;
    _makeBack(size, keys, draw, hits);
    return true;
}

void OfficePainter::_makeBack(QSizeF size, const BackKeys &keys, const std::function<void()> &draw, bool hits)
{
    BackCache &back = sceneState().back;
    SceneState &g = sceneState();
    back.image = _render(size, pixelRatio(), draw);
    back.opaque = allOpaque(back.image);
    back.key = keys.full;
    back.viewKey = keys.view;
    back.zoom = cam.zoom;
    back.center = cam.focus;
    if (hits) {
        back.art = g.artHits;
        back.walls = g.artWalls;
    }
}

QImage OfficePainter::_render(QSizeF size, double ratio, const std::function<void()> &draw)
{
    QImage image = clearPicture(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
    image.setDevicePixelRatio(ratio);
    QPainter recorder(&image);
    recorder.setRenderHints(c->renderHints());
    // The painter scales by the pixel ratio only from 1 up: a rough picture's smaller ratio
    // is applied here, or the view would land in it a third too large.
    if (ratio < 1)
        recorder.scale(ratio, ratio);
    QPainter *frame = c;
    c = &recorder;
    draw();
    c = frame;
    recorder.end();
    return image;
}

void OfficePainter::_rough(QSizeF size, const std::function<void()> &draw, double ratio)
{
    if (!(size.width() > 0 && size.height() > 0)) {
        draw();
        return;
    }
    const QImage image = _render(size, std::max(0.75, ratio / 2), draw);
    c->save();
    c->setRenderHint(QPainter::SmoothPixmapTransform, true);
    c->drawImage(QRectF(QPointF(0, 0), size), image);
    c->restore();
}

} // namespace vek
