// Visitors at the staff members' desks (still to come) and their name tags: a pill in the
// channel's colour, with a card of the visitor's words for the newest one up close.

#include "vek_office/office/painter.h"

namespace vek {

namespace {

QColor channelColour(const QString &channel)
{
    if (channel == QLatin1String("Telegram"))
        return QColor::fromRgba(0xFF2AABEEu);
    if (channel == u"Партнёр")
        return QColor::fromRgba(0xFFFF6A2Bu);
    return QColor::fromRgba(0xFF25D366u); // WhatsApp and any other
}

QString stateText(const QString &state)
{
    if (state == QLatin1String("talking"))
        return QStringLiteral("менеджер отвечает…");
    if (state == QLatin1String("waiting"))
        return QStringLiteral("ответ ждёт твоего «да»");
    return {};
}

} // namespace

void OfficePainter::_guests(const Staff &staff, QPointF seat, Items &items, QList<GuestTag> &tags, double t)
{
    Q_UNUSED(staff);
    Q_UNUSED(seat);
    Q_UNUSED(items);
    Q_UNUSED(tags);
    Q_UNUSED(t);
}

void OfficePainter::_guestTags(const QList<GuestTag> &tags, int lod)
{
    if (cam.zoom >= 45) {
        // Every visitor; the newest ones on top, in full.
        for (const GuestTag &tag : tags)
            if (!tag.last)
                _guestTag(tag.at, tag.visitor, 0);
        for (const GuestTag &tag : tags)
            if (tag.last)
                _guestTag(tag.at, tag.visitor, lod);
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
        _guestTag(tag.at, tag.visitor, 0, more);
    }
}

void OfficePainter::_guestTag(QPointF at, const Visitor &visitor, int detail, int more)
{
    const QColor colour = channelColour(visitor.ch);
    const bool full = detail != 0;
    TextStyle titleStyle;
    titleStyle.font = nunito(full ? 11 : 9.5, 800);
    titleStyle.color = Qt::white;
    const QString title = full ? visitor.name + QStringLiteral(" · ") + visitor.ch
                               : visitor.name + (more >= 1 ? QStringLiteral(" +") + QString::number(more) : QString());
    const auto laid = _tp(title, titleStyle, 1, 150);
    const double w = laid->width() + 14, h = laid->height() + 6;
    const double cy = at.y() - (laid->height() / 2 + 4);
    const QRectF pill(at.x() - w / 2, cy - h / 2, w, h);

    const QString state = stateText(visitor.state);
    if (full && (!visitor.text.isEmpty() || !state.isEmpty())) {
        TextStyle firstStyle;
        firstStyle.font = nunito(10.5, 700);
        firstStyle.color = QColor::fromRgba(0xFF1D1B18u);
        firstStyle.lineHeight = 1.2;
        const auto first = _tp(visitor.text.isEmpty() ? state : QStringLiteral("«") + visitor.text + QStringLiteral("»"),
                               firstStyle, 2, 160);
        std::shared_ptr<const LaidText> second;
        if (!visitor.text.isEmpty() && !state.isEmpty()) {
            TextStyle secondStyle;
            secondStyle.font = nunito(9.5, 700);
            secondStyle.color = QColor::fromRgba(0xFF6B655Cu);
            second = _tp(state, secondStyle, 1, 160);
        }
        const double cw = std::max(first->width(), second ? second->width() : 0.0) + 16;
        const double ch = first->height() + (second ? second->height() : 0.0) + 10;
        const QRectF card(pill.center().x() - cw / 2, pill.top() - 6 - ch, cw, ch);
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
    text(*laid, QPointF(pill.left() + 7, pill.top() + 3));
    sceneState().guestHits.append({pill.adjusted(-4, -4, 4, 4), visitor});
}

} // namespace vek
