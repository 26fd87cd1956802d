#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/office/view_buttons.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Details and furnishing stand over the head with the dangerous actions.
bool isTopLabel(const QString &label)
{
    return label == QStringLiteral("Подробнее") || label == QStringLiteral("Обставить");
}

} // namespace

// Picking and the ring

void OfficeView::pick(const QString &staffId)
{
    const auto seat = m_store.deskSeats.constFind(staffId);
    if (seat == m_store.deskSeats.cend() || !(m_viewSize.width() > 0 && m_viewSize.height() > 0))
        return;
    if (!m_picked) {
        m_returnPan = m_rig.targetPan;
        m_returnZoom = m_rig.targetZoom;
    }
    m_picked = staffId;
    if (m_hooks.onPick)
        m_hooks.onPick(m_picked);
    const QPointF head(seat->x(), seat->y() - 0.05);
    const double sp = std::sin(m_rig.targetPitch);
    const double c = sp > 0.05 ? std::cos(m_rig.targetPitch) * 2.07 / sp : 0;
    const double s = std::min(m_viewSize.width() - m_insets.left() - m_insets.right(),
                              m_viewSize.height() - m_insets.top() - m_insets.bottom());
    const double zoom = std::clamp(s / 6.2, 38.0, 95.0);
    m_rig.flyTo(QPointF(head.x() - std::sin(m_rig.targetYaw) * c, head.y() - std::cos(m_rig.targetYaw) * c), zoom);
    qDeleteAll(m_ring);
    m_ring.clear();
    syncRing();
    markDirty();
}

void OfficeView::unpick(bool back)
{
    if (!m_picked)
        return;
    m_picked.reset();
    if (m_hooks.onPick)
        m_hooks.onPick(std::nullopt);
    if (back && m_returnPan)
        m_rig.flyTo(*m_returnPan, m_returnZoom);
    m_returnPan.reset();
    qDeleteAll(m_ring);
    m_ring.clear();
    markDirty();
}

double OfficeView::textWidth(const QString &label, double size)
{
    static QHash<QString, double> widths;
    const QString key = QString::number(size) + QLatin1Char('|') + label;
    auto found = widths.constFind(key);
    if (found == widths.cend())
        found = widths.insert(key, QFontMetricsF(nunito(size, 800)).horizontalAdvance(label));
    return *found;
}

QList<RingSpot> OfficeView::ringLayout(const QList<PieItem> &items) const
{
    QList<RingSpot> out;
    if (!m_picked)
        return out;
    const auto seat = m_store.deskSeats.constFind(*m_picked);
    if (seat == m_store.deskSeats.cend())
        return out;
    Cam cam = m_rig.cam;
    cam.viewport = m_viewSize;
    cam.prep();
    const QPointF anchor = cam.p(seat->x(), 2.07, seat->y() - 0.05);
    const double W = m_viewSize.width(), H = m_viewSize.height();
    const bool wide = W >= 700;
    const double maxW = wide ? 196 : std::min((W - 24) / 2, 196.0);
    const double e = 0.95 * cam.zoom;
    const double g = wide ? e + 40 : std::min(e + 24, W / 2 - 8);
    const auto widthOf = [&](const PieItem &item) {
        return std::min(maxW, item.primary ? 53 + textWidth(item.label, 14.5) : 48 + textWidth(item.label, 13));
    };
    QList<int> side, topRow, rest;
    for (int i = 0; i < items.size(); ++i) {
        const PieItem &it = items[i];
        if (it.danger || isTopLabel(it.label))
            topRow.append(i);
        else if (it.primary)
            side.append(i);
        else
            rest.append(i);
    }
    const double bottomLimit = H - m_ringBottom - 26;
    const auto clampCentre = [&](QPointF c, double w) {
        return QPointF(std::clamp(c.x(), w / 2 + 8, std::max(w / 2 + 8, W - 8 - w / 2)),
                       std::clamp(c.y(), m_insets.top() + 24, std::max(m_insets.top() + 24, bottomLimit)));
    };
    const auto add = [&](const QString &group, int pos, QPointF c, double w) {
        out.append({clampCentre(c, w), w, int(out.size()) * 35, group + QLatin1Char('/') + QString::number(pos)});
    };
    for (int k = 0; k < side.size(); ++k) {
        const double w = widthOf(items[side[k]]);
        add(QStringLiteral("side"), k, QPointF(k == 0 ? anchor.x() - w / 2 - g : anchor.x() + w / 2 + g, anchor.y()), w);
    }
    double T = -8;
    for (int i : topRow)
        T += widthOf(items[i]) + 8;
    double x = anchor.x() - T / 2;
    for (int k = 0; k < topRow.size(); ++k) {
        const double w = widthOf(items[topRow[k]]);
        add(QStringLiteral("top"), k, QPointF(x + w / 2, anchor.y() - e - 34), w);
        x += w + 8;
    }
    const int n = int(rest.size());
    if (wide) {
        for (int j = 0; j < n; ++j) {
            const double th = n == 1 ? M_PI / 2 : 0.35 + j * (M_PI - 0.7) / (n - 1);
            add(QStringLiteral("rest"), j,
                QPointF(anchor.x() + std::cos(th) * (150 + e), anchor.y() + std::sin(th) * (e + 60) + 10),
                widthOf(items[rest[j]]));
        }
    } else {
        QList<QList<int>> rows;
        QList<double> rowW;
        for (int i : rest) {
            const double w = widthOf(items[i]);
            if (rows.isEmpty() || rowW.last() + 8 + w > W - 16) {
                rows.append(QList<int>{i});
                rowW.append(w);
            } else {
                rows.last().append(i);
                rowW.last() += 8 + w;
            }
        }
        const double v = anchor.y() + e + 40;
        const double lift = rows.isEmpty() ? 0 : std::max(0.0, v + 48 * (rows.size() - 1) - bottomLimit);
        int pos = 0;
        for (int k = 0; k < rows.size(); ++k) {
            double rx = W / 2 - rowW[k] / 2;
            for (int i : rows[k]) {
                const double w = widthOf(items[i]);
                add(QStringLiteral("rest"), pos++, QPointF(rx + w / 2, v + 48 * k - lift), w);
                rx += w + 8;
            }
        }
    }
    return out;
}

void OfficeView::syncRing()
{
    if (!m_picked || !m_hooks.ringItems) {
        qDeleteAll(m_ring);
        m_ring.clear();
        return;
    }
    const QString who = *m_picked;
    const QPointer<OfficeView> self(this);
    std::function<void()> close = [self] {
        if (self)
            self->unpick(true);
    };
    const QList<PieItem> items = m_hooks.ringItems(who, close);
    QList<RingSpot> spots = ringLayout(items);
    if (spots.isEmpty()) {
        for (PieButton *b : m_ring)
            b->hide();
        return;
    }
    // Order: side, top, rest, as the layout lists them; match the items to the spots.
    QList<int> order;
    for (const QString &group : {QStringLiteral("side"), QStringLiteral("top"), QStringLiteral("rest")})
        for (int i = 0; i < items.size(); ++i) {
            const PieItem &it = items[i];
            const bool top = it.danger || isTopLabel(it.label);
            const QString g = top ? QStringLiteral("top") : it.primary ? QStringLiteral("side") : QStringLiteral("rest");
            if (g == group)
                order.append(i);
        }
    while (m_ring.size() > order.size())
        delete m_ring.takeLast();
    Cam cam = m_rig.cam;
    cam.viewport = m_viewSize;
    cam.prep();
    const QPointF seat = m_store.deskSeats.value(who);
    const QPointF anchor = cam.p(seat.x(), 2.07, seat.y() - 0.05);
    const bool settled = !m_rig.flight;
    for (int k = 0; k < order.size(); ++k) {
        PieItem item = items[order[k]];
        const std::function<void()> own = item.action;
        item.action = [self, own] {
            if (self)
                self->m_grabbed = false;
            if (own)
                own();
        };
        if (k >= m_ring.size()) {
            auto *button = new PieButton(item, this);
            connect(button, &QAbstractButton::clicked, this, [button] {
                if (button->item().action)
                    button->item().action();
            });
            m_ring.append(button);
            button->show();
        } else {
            m_ring[k]->setItem(item);
        }
        m_ring[k]->setObjectName(QStringLiteral("ring:") + spots[k].key);
        m_ring[k]->aim(settled, spots[k].stagger);
        m_ring[k]->place(spots[k].centre, anchor, spots[k].width);
        m_ring[k]->show();
    }
}

// ---------------------------------------------------------------------------------------
// Floor tiles

bool OfficeView::tilesShown() const
{
    return closeUp(m_rig.cam.zoom, m_focus.has_value());
}

QList<Hotspot> OfficeView::hotspots() const
{
    const bool turned = m_mode == OfficeMode::top && m_viewSize.height() > 1.1 * m_viewSize.width();
    return vek::hotspots(m_store, turned);
}

void OfficeView::syncTiles()
{
    const QList<Hotspot> spots = tilesShown() ? hotspots() : QList<Hotspot>();
    while (m_tiles.size() > spots.size())
        delete m_tiles.takeLast();
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    for (int i = 0; i < spots.size(); ++i) {
        if (i >= m_tiles.size()) {
            auto *tile = new FloorTile(this);
            connect(tile, &QAbstractButton::clicked, this, [this, tile] {
                m_grabbed = false;
                if (m_hooks.onHotspot)
                    m_hooks.onHotspot(tile->id());
            });
            m_tiles.append(tile);
        }
        const QString &id = spots[i].id;
        int badge = 0;
        if (id == QLatin1String("videos"))
            badge = m_store.pendingVideos();
        else if (id == QLatin1String("hooks"))
            badge = m_store.openHookSets();
        else if (id == QLatin1String("stats"))
            badge = m_store.newStats() ? 1 : 0;
        m_tiles[i]->setObjectName(QStringLiteral("tile:") + id);
        m_tiles[i]->show(spots[i], badge, m_rig.cam);
    }
    // The tiles lie under every other overlay, a later tile over an earlier one where two
    // overlap (the click path picks the same one).
    for (qsizetype i = m_tiles.size() - 1; i >= 0; --i)
        m_tiles[i]->lower();
}

void OfficeView::syncOverlays()
{
    syncTiles();
    syncHands();
    if (m_picked)
        syncRing();
}

} // namespace vek
