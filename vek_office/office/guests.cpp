// The visitors at the staff members' desks: their places and routes (guest_places.cpp),
// each drawn as its picture or as a small vector figure with a phone in the channel's
// colour; and their name tags: a pill in the channel's colour, with a card of the visitor's
// words for the newest one up close.

#include "vek_office/core/base/quotes.h"
#include "vek_office/office/cache_key.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

#include <QtMath>

#include <cmath>

namespace vek {

namespace {

QString stateText(const QString &state)
{
    if (state == QLatin1String("talking"))
        return QStringLiteral("менеджер отвечает…");
    if (state == QLatin1String("waiting"))
        return QStringLiteral("ответ ждёт твоего «да»");
    return {};
}

void addNumber(QByteArray &key, double v)
{
    key.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// The vector figure's colours, chosen by the look hash.
constexpr quint32 kClothes[6] = {0xFFE07A5Fu, 0xFF3D5A80u, 0xFF81B29Au, 0xFFF2CC8Fu, 0xFF9B5DE5u, 0xFF6D6875u};
constexpr quint32 kHair[5] = {0xFF2A1A12u, 0xFF5B3A1Eu, 0xFFB07D48u, 0xFF1D1B18u, 0xFF8C5A3Cu};
constexpr quint32 kSkin[4] = {0xFFF1C9A5u, 0xFFE0AC85u, 0xFFC68B63u, 0xFFF5D6BAu};
constexpr quint32 kLegs = 0xFF2F3440u;
constexpr quint32 kPhone = 0xFF1D1B18u;
constexpr quint32 kShadow = 0x26000000u;

// The visitor pictures: their foot point, and 142.22 picture pixels to 0.96 units.
constexpr double kFootX = 160, kFootY = 387.4;
constexpr double kPictureScale = 1.2 * 0.8 / 142.22;
// A sticker's tilt goes in steps of this (radians): rounded to them, the top of a sticker
// seen close up at 2x moves by under half a device pixel.
constexpr double kTiltStep = 0.004;

} // namespace

std::shared_ptr<const GuestSpots> OfficePainter::_guestSpots(const Staff &staff, QPointF seat, int count)
{
    const Dept *dept = office.depts().find(staff.dept);
    if (!dept)
        return std::make_shared<const GuestSpots>(guestSpots(office, staff, seat, count, cam.sinYaw, cam.cosYaw));
    // The key names everything the places read: the seat, the count, the yaw, the zone, the
    // department's items and every desk of the department (that part made once a frame of
    // the office).
    QByteArray key;
    key.reserve(512);
    for (const double v : {seat.x(), seat.y(), double(count), cam.sinYaw, cam.cosYaw})
        addNumber(key, v);
    const auto roomKey = [&] {
        QByteArray part;
        for (const double v : {dept->x, dept->y, dept->w, dept->h})
            addNumber(part, v);
        part.append(staff.dept.toUtf8()).append('\n');
        for (const Json *entry : office.deptItems(staff.dept)) {
            const std::string text = entry->dump();
            part.append(text.data(), qsizetype(text.size())).append('\n');
        }
        for (const QString &id : office.deskIds(staff.dept)) {
            const QPointF at = office.deskSeats().value(id);
            for (const double v : {at.x(), at.y(), double(office.turned().contains(id)), office.deskHw(id)})
                addNumber(part, v);
        }
        return part;
    };
    if (!m_mainFrame) {
        key.append(roomKey());
    } else {
        // Kept with the frame's keys: while only the time moves, for the next frames too.
        QHash<QString, QByteArray> &rooms = sceneState().frameKeys.rooms;
        auto room = rooms.constFind(staff.dept);
        if (room == rooms.cend())
            room = rooms.insert(staff.dept, roomKey());
        key.append(*room);
    }
    auto &cache = sceneState().guestSpots;
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    if (cache.size() > 200)
        cache.clear();
    auto spots = std::make_shared<const GuestSpots>(guestSpots(office, staff, seat, count, cam.sinYaw, cam.cosYaw));
    cache.insert(key, spots);
    return spots;
}

void OfficePainter::_guests(const Staff &staff, QPointF seat, Items &items, QList<GuestTag> &tags, double t)
{
    QList<Visitor> visitors = office.visitorsOf(staff.id);
    if (visitors.isEmpty())
        return;
    const int n = int(std::min<qsizetype>(kShownGuests, visitors.size()));
    visitors.resize(n);
    const std::shared_ptr<const GuestSpots> spots = _guestSpots(staff, seat, 2 * n + 8);
    const int seated = spots->seated();
    const int spotCount = int(spots->spots.size());
    const QList<int> looks = guestLooks(visitors);
    for (int i = 0; i < n; ++i) {
        const Visitor &v = visitors.at(i);
        const GuestPlace at = guestAt(*spots, guestRoute(i, n, seated, spotCount), i, v.name, t);
        // Walking ahead, else facing the staff member.
        QPointF facing = at.heading ? *at.heading : QPointF(seat.x() - at.x, seat.y() + 0.3 - at.z);
        facing /= std::max(0.001, std::hypot(facing.x(), facing.y()));
        const double depth = at.seated ? spots->depth.value(at.spot) : cam.depth(at.x, at.z);
        // The newest shown visitor carries the full tag, whatever the depth order draws last.
        const bool last = i == n - 1;
        const bool walking = at.heading.has_value();
        items.append({depth, QStringLiteral("guest:") + staff.id,
                      [this, figure = _guestFigure(v, at.x, at.z, facing, i, t, looks.at(i), at.seated, walking),
                       last, walking, &tags] {
                          _guestDraw(figure);
                          tags.append({P(figure.x, figure.z, 1.95), figure.visitor, last, walking});
                      }});
    }
}

void OfficePainter::_guest(const Visitor &visitor, double x, double z, QPointF f, int i, double t, int look,
                           bool seated, bool walking)
{
    _guestDraw(_guestFigure(visitor, x, z, f, i, t, look, seated, walking));
}

OfficePainter::GuestFigure OfficePainter::_guestFigure(const Visitor &visitor, double x, double z, QPointF f, int i,
                                                       double t, int look, bool seated, bool walking) const
{
    GuestFigure g;
    g.visitor = visitor;
    g.x = x;
    g.z = z;
    g.facing = f;
    g.i = i;
    g.t = t;
    g.seated = seated;
    const QString key = QStringLiteral("client_c") + QString::number(look);
    const QSize full = Furn::fullSize(key);
    if (full.isEmpty()) {
        // The vector figure sways and its ring and phone glow: all of it stands in this box.
        g.moves = g.covers = _screenBox(x, z, 1.2, 1.2, 0, 1.95).adjusted(-2, -2, 2, 2);
        return g;
    }
    g.picture = key;
    g.full = QSizeF(full);
    const double zoom = cam.zoom;
    // A seated picture sits on the seat; a walking one hops and rocks, a standing one sways.
    const QPointF A = P(x, z, seated ? 0.2 : 0);
    const double lift = seated    ? 0
                        : walking ? zoom * 0.06 * std::abs(std::sin(9 * t + i))
                                  : zoom * 0.03 * (0.5 + 0.5 * std::sin(2.2 * t + 1.7 * i));
    // The tilt goes in steps (kTiltStep), each a kept picture of the turned sticker.
    g.tiltStep =
        std::lround((seated ? 0 : walking ? 0.06 * std::sin(9 * t + i) : 0.025 * std::sin(1.6 * t + 2 * i)) / kTiltStep);
    const double tilt = kTiltStep * double(g.tiltStep);
    const bool mirrored = P(x + f.x(), z + f.y(), 0).x() - A.x() < 0;
    g.mirrored = mirrored;
    const double q = zoom * kPictureScale;
    const QRectF R(-kFootX * q, -kFootY * q, g.full.width() * q, g.full.height() * q);
    g.rect = R;
    g.placed.translate(A.x(), A.y() - lift);
    g.placed.rotate(qRadiansToDegrees(tilt));
    if (mirrored)
        g.placed.scale(-1, 1);
    // The tap target leaves the rocking and the mirroring out.
    g.hit = R.translated(A.x(), A.y() - lift);
    // The phone glows; a picture not seated sways or hops, its ring glowing.
    g.phone = g.placed.map(QPointF(R.left() + 0.5 * R.width(), R.top() + 0.7 * R.height()));
    const double glow = zoom * 0.21 + 1;
    const QRectF dot(g.phone - QPointF(glow, glow), g.phone + QPointF(glow, glow));
    const QRectF figure = g.placed.mapRect(R) | (seated ? QRectF() : _screenBox(x, z, 1.11, 1.11, 0.05, 0.05));
    g.moves = (seated ? dot : figure | dot).adjusted(-2, -2, 2, 2);
    g.covers = (figure | dot).adjusted(-2, -2, 2, 2);
    return g;
}

void OfficePainter::_guestDraw(const GuestFigure &g)
{
    // Every part of a frame keeps the picture's tap target.
    if (!g.picture.isEmpty())
        sceneState().guestHits.append({g.hit, g.visitor});
    motion.moveIn(g.moves);
    if (!inArea(g.covers))
        return;
    if (g.picture.isEmpty()) {
        _guestVector(g);
        return;
    }
    // Decoded at about the size it is drawn; placed by its full picture's pixels.
    const QImage picture = Furn::picture(g.picture, g.full.width() * cam.zoom * kPictureScale * pixelRatio());
    if (!picture.isNull()) {
        _guestSticker(g, picture);
        return;
    }
    // Its pixels do not read (from now on it is missing): the vector figure stands in, in a
    // box of its own that the frame's moving places did not count.
    motion.moveAnywhere();
    _guestVector(g);
}

void OfficePainter::_guestVector(const GuestFigure &g)
{
    // One standing pose: seated and walking look the same.
    const double x = g.x, z = g.z, t = g.t;
    const QPointF f = g.facing;
    const int i = g.i;
    const int a = lookHash(g.visitor.name);
    const QColor channel = channelColour(g.visitor.ch);
    const QColor clothes = k(kClothes[a % 6]), hair = k(kHair[(a >> 3) % 5]), skin = k(kSkin[(a >> 6) % 4]);
    const QColor legs = k(kLegs);
    const QPointF s = QPointF(-f.y(), f.x()) * 0.12; // sideways
    const double b = 0.02 * std::sin(1.6 * t + 2 * i), T = 1.32 + b;
    const auto at = [&](QPointF q, double y) { return P(x + q.x(), z + q.y(), y); };
    const double zoom = cam.zoom;
    _guestRing(x, z, channel, 0.5, t, i);
    _limb(at(-s, 0.05), at(-s, 0.72), legs, 0.17);
    _limb(at(s, 0.05), at(s, 0.72), legs, 0.17);
    _limb(at({}, 0.74), at({}, T), clothes, 0.42);
    _limb(at(-1.6 * s, T), at(1.6 * s, T), clothes, 0.3);
    _limb(at(-2 * s, T - 0.02), at(-2.2 * s, 0.82), clothes, 0.12);
    const QPointF hand = at(1.5 * s + 0.22 * f, 1.08);
    _limb(at(2 * s, T - 0.02), hand, clothes, 0.12);
    fill(skin);
    c->drawEllipse(hand, zoom * 0.065, zoom * 0.065);
    const QPointF phone = at(1.5 * s + 0.253 * f, 1.16);
    _cachedDot(phone, channel, 0.35 + 0.2 * std::sin(4 * t + i), zoom * 0.2, zoom * 0.08);
    const QRectF body(phone.x() - zoom * 0.065, phone.y() - zoom * 0.11, zoom * 0.13, zoom * 0.22);
    fill(QColor::fromRgba(kPhone));
    c->drawRoundedRect(body, zoom * 0.03, zoom * 0.03);
    const double inset = zoom * 0.018;
    fill(channel);
    c->drawRoundedRect(body.adjusted(inset, inset, -inset, -inset), zoom * 0.02, zoom * 0.02);
    _ball(x, z, skin, 1.58 + b, 0.19);
    _ball(x - 0.03 * f.x(), z - 0.03 * f.y(), hair, 1.66 + b, 0.2, 0.72);
}

void OfficePainter::_guestSticker(const GuestFigure &g, const QImage &picture)
{
    const QColor channel = channelColour(g.visitor.ch);
    const double zoom = cam.zoom;
    if (!g.seated)
        _guestRing(g.x, g.z, channel, 0.52, g.t, g.i);
    // Turned and shrunk smoothly, a sticker costs more than the rest of a visitor: it comes
    // from a picture of its look (the picture, its size, the tilt's step and the mirroring)
    // put on its foot point.
    const QImage shown = pictureAt(picture, g.rect.size());
    const QString key = (CacheKey(u"sticker:", 48) << shown.cacheKey() << g.rect.width() << g.rect.height()
                         << g.tiltStep << int(g.mirrored))
                            .text();
    _moving(key, g.placed.map(QPointF(0, 0)), g.placed.mapRect(g.rect).adjusted(-1, -1, 1, 1), [&] {
        c->save();
        c->setTransform(g.placed, true);
        c->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The picture's edge is clear, so its turned rectangle needs no smoothing of its own;
        // smoothed, its many edge spans send each sticker through the raster engine's threads.
        c->setRenderHint(QPainter::Antialiasing, false);
        c->drawImage(g.rect, shown);
        c->restore();
    });
    // The phone's glow: a round dot, the same turned or not.
    _cachedDot(g.phone, channel, 0.3 + 0.2 * std::sin(4 * g.t + g.i), zoom * 0.09, zoom * 0.06,
               QPainter::CompositionMode_Plus);
}

void OfficePainter::_guestRing(double x, double z, const QColor &channel, double r, double t, int i)
{
    _cachedCircle(x, z, QColor::fromRgba(kShadow), 1, 0.42, 0.04);
    _cachedCircle(x, z, channel, 0.5 + 0.3 * std::sin(3 * t + i), r, 0.05, 0.07);
}

void OfficePainter::_guestTags(const QList<GuestTag> &tags, int lod)
{
    // A walking visitor's tag goes along.
    const auto draw = [this](const GuestTag &tag, int detail, int more) {
        const QRectF drawn = _guestTag(tag.at, tag.visitor, detail, more);
        if (tag.walking)
            motion.moveIn(drawn);
    };
    if (cam.zoom >= 45) {
        // Every visitor; the newest ones on top, in full.
        for (const GuestTag &tag : tags)
            if (!tag.last)
                draw(tag, 0, 0);
        for (const GuestTag &tag : tags)
            if (tag.last)
                draw(tag, lod, 0);
        return;
    }
    // One short tag a staff member, at the newest visitor, counting the others.
    for (const GuestTag &tag : tags) {
        if (!tag.last)
            continue;
        int more = 0;
        for (const GuestTag &other : tags)
            if (!other.last && other.visitor.agent == tag.visitor.agent)
                ++more;
        draw(tag, 0, more);
    }
}

QRectF OfficePainter::_guestTag(QPointF at, const Visitor &visitor, int detail, int more)
{
    const QColor colour = channelColour(visitor.ch);
    const bool full = detail != 0;
    const TagText what{visitor.name, visitor.ch, visitor.text, visitor.state, full, full ? 0 : more};
    auto look = m_tagLooks.constFind(what);
    if (look == m_tagLooks.cend()) {
        if (m_tagLooks.size() > 64)
            m_tagLooks.clear();
        look = m_tagLooks.insert(what, _guestTagLook(visitor, colour, full, more));
    }
    const LaidText &laid = *look->title;
    const std::shared_ptr<const LaidText> &first = look->first, &second = look->second;
    const double w = laid.width() + 14, h = laid.height() + 6;
    const double cy = at.y() - (laid.height() / 2 + 4);
    const QRectF pill(at.x() - w / 2, cy - h / 2, w, h);
    sceneState().guestHits.append({pill.adjusted(-4, -4, 4, 4), visitor});

    // The card over the pill: the message (or the state) and the state under it.
    QRectF card;
    if (first) {
        const double cw = std::max(first->width(), second ? second->width() : 0.0) + 16;
        const double ch = first->height() + (second ? second->height() : 0.0) + 10;
        card = QRectF(pill.center().x() - cw / 2, pill.top() - 6 - ch, cw, ch);
    }

    QRectF bounds = pill.united(pill.translated(0, 1.5));
    if (first)
        bounds = bounds.united(card).united(card.translated(0, 2));
    bounds.adjust(-2, -2, 2, 2);
    // The picture lands on whole pixels: up to a pixel off the point.
    const QRectF drawn = bounds.adjusted(-1, -1, 1, 1);
    if (!inArea(drawn))
        return drawn;
    // The tag keeps its look while its visitor walks: a picture of it follows the point.
    _moving(look->key, at, bounds, [&] {
        if (first) {
            fill(QColor::fromRgba(0x30000000u));
            c->drawRoundedRect(card.translated(0, 2), 11, 11);
            fill(Qt::white);
            c->drawRoundedRect(card, 11, 11);
            stroke(colour, 1.8);
            c->drawRoundedRect(card, 11, 11);
            text(*first, QPointF(card.left() + 8, card.top() + 5));
            if (second)
                text(*second, QPointF(card.left() + 8, card.top() + 5 + first->height()));
        }
        fill(QColor::fromRgba(0x26000000u));
        c->drawRoundedRect(pill.translated(0, 1.5), 9, 9);
        fill(shade(colour, 0.8));
        c->drawRoundedRect(pill, 9, 9);
        text(laid, QPointF(pill.left() + 7, pill.top() + 3));
    });
    return drawn;
}

OfficePainter::TagLook OfficePainter::_guestTagLook(const Visitor &visitor, const QColor &colour, bool full, int more)
{
    TagLook look;
    TextStyle titleStyle;
    titleStyle.font = nunito(full ? 11 : 9.5, 800);
    titleStyle.color = Qt::white;
    const QString title = full ? visitor.name + QStringLiteral(" · ") + visitor.ch
                               : visitor.name + (more >= 1 ? QStringLiteral(" +") + QString::number(more) : QString());
    look.title = _tp(title, titleStyle, 1, 150);
    const QString state = stateText(visitor.state);
    if (full && (!visitor.text.isEmpty() || !state.isEmpty())) {
        TextStyle firstStyle;
        firstStyle.font = nunito(10.5, 700);
        firstStyle.color = QColor::fromRgba(0xFF1D1B18u);
        firstStyle.lineHeight = 1.2;
        look.first = _tp(visitor.text.isEmpty() ? state : quoted(visitor.text), firstStyle, 2, 160);
        if (!visitor.text.isEmpty() && !state.isEmpty()) {
            TextStyle secondStyle;
            secondStyle.font = nunito(9.5, 700);
            secondStyle.color = QColor::fromRgba(0xFF6B655Cu);
            look.second = _tp(state, secondStyle, 1, 160);
        }
    }
    look.key = (CacheKey(u"tag:") << title << int(full) << colour.rgba()
                << (look.first ? look.first->text() : QString()) << (look.second ? look.second->text() : QString()))
                   .text();
    return look;
}

} // namespace vek
