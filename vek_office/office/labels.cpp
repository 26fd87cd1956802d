// Name labels and speech bubbles over the workstations, drawn in screen pixels after the
// item pass from the label entries the workstations queued; and the staff icon (picture or
// letter tile) that the labels and the monitors show.

#include "vek_office/core/base/times.h"
#include "vek_office/core/records/status_word.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/staff_marks.h"

#include <cmath>

namespace vek {

namespace {

constexpr qint64 kDoneShownMs = 2700000; // a finished task's bubble shows for 45 minutes
const QColor kInk = QColor::fromRgba(0xFF1D1B18u);

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

void OfficePainter::_label(const Label &label, int lod)
{
    if (!label.staff)
        return;
    const Staff &staff = *label.staff;
    const bool fired = office.isFired(staff.id);
    const AgentState &state = office.agent(staff.id);
    const QString status = fired ? QStringLiteral("idle") : state.status;
    const std::optional<QColor> statusColour = fired ? std::nullopt : sceneStatusColour(status);
    const bool darkScene = dark();

    QColor pill;
    QColor ink;
    if (fired) {
        pill = QColor::fromRgba(darkScene ? 0xCC2A2723u : 0xCCEFE7DAu);
        ink = colors.muted;
    } else if (statusColour) {
        pill = *statusColour;
        const bool darkText = status == QLatin1String("needs") || status == QLatin1String("queued");
        ink = darkText ? kInk : QColor(Qt::white);
    } else {
        pill = QColor::fromRgba(darkScene ? 0xF21F1D1Au : 0xF5FFFCF6u);
        ink = darkScene ? QColor(Qt::white) : kInk;
    }

    TextStyle first;
    first.font = nunito(compact ? 11 : 12, 800);
    first.color = ink;
    const auto name = _tp(fired ? QStringLiteral("пусто") : staff.name, first);

    std::shared_ptr<const LaidText> second;
    if (lod == 2 && !fired) {
        QString line;
        if (status == QLatin1String("working") && !state.activity.isEmpty())
            line = state.activity;
        else if (status == QLatin1String("idle"))
            line = staff.role;
        else
            line = statusWord(status).value_or(staff.role);
        TextStyle style;
        style.font = nunito(10.5, 700);
        style.color = withOpacity(ink, 0.78);
        second = _tp(line, style, 1, 170);
    }

    const bool withIcon = !fired && !compact;
    const double content = std::max(name->width(), second ? second->width() : 0.0) + (withIcon ? 23 : 0);
    const double width = content + (compact ? 12 : 16);
    const double height = second ? 38 : compact ? 19 : 24;
    const double radius = second ? 13 : 12;
    const QPointF centre(label.at.x(), label.at.y() + cam.zoom * 0.95 + height / 2);
    const QRectF rect(centre.x() - width / 2, centre.y() - height / 2, width, height);

    fill(QColor::fromRgba(0x26000000u));
    c->drawRoundedRect(rect.translated(0, 1.5), radius, radius);
    fill(pill);
    c->drawRoundedRect(rect, radius, radius);

    double textX = rect.left() + (compact ? 6 : 8);
    if (withIcon) {
        _icon(staff, QRectF(rect.left() + 4, rect.center().y() - 9, 18, 18));
        textX = rect.left() + 27;
    }
    if (second) {
        const double nameTop = rect.top() + 4;
        text(*name, QPointF(textX, nameTop));
        text(*second, QPointF(textX, nameTop + name->height() - 1));
    } else {
        text(*name, QPointF(textX, rect.center().y() - name->height() / 2));
    }
}

void OfficePainter::_icon(const Staff &staff, const QRectF &rect, std::optional<QString> iconId, double radius)
{
    const double r = radius * rect.width();
    QPainterPath rounded;
    rounded.addRoundedRect(rect, r, r);
    const QString name = iconId ? *iconId : staff.icon.value_or(QString());
    const QImage image = name.isEmpty() ? QImage() : office.icon(name);
    if (!image.isNull()) {
        c->save();
        c->setRenderHint(QPainter::Antialiasing, true);
        c->setRenderHint(QPainter::SmoothPixmapTransform, true);
        c->setClipPath(rounded, Qt::IntersectClip);
        c->drawImage(rect, pictureFor(image));
        c->restore();
        return;
    }
    const bool kavo = name == QLatin1String("kavo");
    const bool boss = staff.isTavo();
    QColor tile;
    if (boss || kavo) {
        tile = kInk;
    } else {
        const Dept *dept = office.depts().find(staff.dept);
        tile = shade(QColor::fromRgba(dept ? dept->color : 0xFF9E9E9Eu), 0.55);
    }
    fill(tile);
    c->drawPath(rounded);

    const QString letter = kavo ? firstGrapheme(name).toUpper() : staff.badge ? *staff.badge : firstGrapheme(staff.name);
    if (letter.isEmpty())
        return;
    TextStyle style;
    style.font = nunito(0.6 * rect.width(), 800);
    style.color = QColor::fromRgba(boss ? 0xFFFFCC4Du : 0xFFFFFFFFu);
    style.lineHeight = 1.0;
    const auto laid = _tp(letter, style);
    text(*laid, QPointF(rect.center().x() - laid->width() / 2, rect.center().y() - laid->height() / 2));
}

OfficePainter::BubbleLook OfficePainter::_bubbleLook(const Staff &staff) const
{
    // The newest finished task of the agent (the tasks run newest first).
    const VekTask *last = nullptr;
    for (const VekTask &task : office.tasks())
        if (task.status == QLatin1String("done") && task.agentId == staff.id) {
            last = &task;
            break;
        }
    const AgentState &state = office.agent(staff.id);
    BubbleLook look;
    if (state.status == QLatin1String("needs")) {
        const QStringList lines = VekStore::needLines(last ? last->result.value_or(QString()) : QString());
        look.kind = BubbleLook::Kind::needs;
        const QString text = lines.isEmpty() ? QStringLiteral("ждёт твоего «да»") : lines.first();
        if (!text.isEmpty())
            look.text = QStringLiteral("Жду «да»: ") + text;
        look.key = QStringLiteral("needs:") + lines.join(QLatin1Char('|'));
    } else if (state.status == QLatin1String("working") && !state.activity.isEmpty()) {
        look.kind = BubbleLook::Kind::work;
        look.text = state.activity;
    } else if (state.status == QLatin1String("idle") && last && last->outcome == QLatin1String("result")) {
        const QString text = VekStore::oneLine(last->result.value_or(QString()));
        look.kind = BubbleLook::Kind::done;
        if (!text.isEmpty())
            look.text = QStringLiteral("✓ ") + text;
        look.key = QStringLiteral("done:") + last->id;
        look.finishedAt = last->finishedAt.value_or(last->createdAt);
    }
    return look;
}

void OfficePainter::_bubbles(const QList<Label> &labels, int lod)
{
    Q_UNUSED(lod);
    QList<BubbleHit> &hits = sceneState().bubbleHits;
    const qint64 now = office.nowMs();
    const OrderedMap<QString> &closed = office.closedBubbles();
    // What each bubble says is worked out once while the painter keeps its items.
    for (const Label &label : labels) {
        if (!label.staff)
            continue;
        const Staff &staff = *label.staff;
        if (office.isFired(staff.id) || (picked && *picked == staff.id))
            continue;
        auto look = m_bubbleLooks.find(staff.id);
        if (look == m_bubbleLooks.end())
            look = m_bubbleLooks.insert(staff.id, _bubbleLook(staff));
        using Kind = BubbleLook::Kind;
        if (look->kind == Kind::none)
            continue;
        if (look->kind == Kind::work) {
            const QRectF rect = _bubble(label, *look, false, false);
            hits.append({staff.id, QStringLiteral("work"), rect.adjusted(-4, -4, 4, 4)});
            continue;
        }
        if (look->kind == Kind::done) {
            const qint64 since = msSince(look->finishedAt, now);
            if (!(since < kDoneShownMs))
                continue;
            motion.changeAfter(double(kDoneShownMs - since) / 1000);
        }
        if (look->text.isEmpty())
            continue;
        if (const QString *shut = closed.find(staff.id); shut && *shut == look->key)
            continue;
        const QRectF rect = _bubble(label, *look, look->kind == Kind::needs, true);
        hits.append({staff.id, look->key, rect.adjusted(-4, -4, 4, 4), _closeAt(rect)});
    }
}

QRectF OfficePainter::_bubble(const Label &label, const QString &text, bool highlight, bool close)
{
    BubbleLook look;
    look.text = text;
    return _bubble(label, look, highlight, close);
}

QRectF OfficePainter::_bubble(const Label &label, BubbleLook &look, bool highlight, bool close)
{
    if (!look.laid) {
        TextStyle style;
        style.font = nunito(11.5, 800);
        style.color = kInk;
        style.lineHeight = 1.2;
        look.laid = _tp(look.text, style, 2, 170);
        look.picture = (CacheKey(u"bubble|") << look.text << (int(highlight) | int(close) << 1)).text();
    }
    const std::shared_ptr<const LaidText> &laid = look.laid;
    // Over a sticker the bubble clears the picture's head.
    const double lift = label.staff && showsSticker(office, label.staff->id) ? cam.zoom * 0.7 - 14 : 0;
    const QPointF anchor = label.above ? label.at - QPointF(0, 12 + lift + 10) : label.at - QPointF(0, cam.zoom * 1.9);
    const double w = laid->width() + 18, h = laid->height() + 12;
    const double cy = anchor.y() - (laid->height() / 2 + 8);
    const QRectF rect(anchor.x() - w / 2, cy - h / 2, w, h);
    const double bottom = rect.bottom();
    const auto tail = [&](double y) {
        QPolygonF points;
        points << QPointF(anchor.x() - 7, y) << QPointF(anchor.x() - 1, bottom + 9) << QPointF(anchor.x() + 7, y);
        return points;
    };

    // A bubble keeps its look wherever it stands and at every zoom: drawn once into a
    // picture, shown at its anchor. The picture covers the shadow, the tail and the close
    // button.
    const QString &key = look.picture;
    const std::function<void()> draw = [&] {
        // Shadow: body and tail as one shape.
        scratch.clear();
        scratch.setFillRule(Qt::WindingFill);
        scratch.addRoundedRect(rect.translated(0, 2), 12, 12);
        scratch.addPolygon(tail(bottom).translated(0, 2));
        scratch.closeSubpath();
        fill(QColor::fromRgba(0x30000000u));
        c->drawPath(scratch);
        scratch.setFillRule(Qt::OddEvenFill);

        const QColor body = highlight ? QColor::fromRgba(0xFFFFE29Au) : QColor(Qt::white);
        fill(body);
        c->drawRoundedRect(rect, 12, 12);
        stroke(kInk, 1.6);
        QPen outline = c->pen();
        outline.setJoinStyle(Qt::RoundJoin);
        c->setPen(outline);
        c->drawRoundedRect(rect, 12, 12);
        fill(body);
        c->drawPolygon(tail(bottom - 2));
        const QPointF edges[3] = {QPointF(anchor.x() - 7, bottom - 0.8), QPointF(anchor.x() - 1, bottom + 9),
                                  QPointF(anchor.x() + 7, bottom - 0.8)};
        c->setPen(outline);
        c->setBrush(Qt::NoBrush);
        c->drawPolyline(edges, 3);
        this->text(*laid, QPointF(rect.left() + 9, rect.top() + 6));

        if (close) {
            const QPointF at = _closeAt(rect);
            fill(kInk);
            c->drawEllipse(at, 8.5, 8.5);
            stroke(Qt::white, 1.7);
            c->drawLine(at - QPointF(3, 3), at + QPointF(3, 3));
            c->drawLine(at - QPointF(3, -3), at + QPointF(3, -3));
        }
    };
    _moving(key, anchor, rect.adjusted(-4, -10, 10, 14), draw, false);
    return rect;
}

} // namespace vek
