#include "vek_office/screens/office/desk_scene_view.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/api_image.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace vek {

namespace {

constexpr qreal twoPi = 2 * std::numbers::pi;

QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

void rounded(QPainter &p, const QRectF &r, qreal radius, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

std::optional<int> DeskLook::litKey() const
{
    if (!working)
        return std::nullopt;
    return int(std::floor(std::fmod(4 * phase, 24.0)));
}

qreal DeskLook::bob() const
{
    return working ? std::sin(6 * phase) * 2.2 : std::sin(phase) * 1.2;
}

void paintRoom(QPainter &p, const QColor &wall, bool dark, QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QColor c0 = dark ? lerp(wall, Qt::black, 0.55) : lerp(wall, Qt::white, 0.25);
    const QColor c1 = lerp(c0, Qt::black, 0.08);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, c0);
    fill.setColorAt(1, c1);
    p.fillRect(QRectF(0, 0, w, h), fill);

    const QRectF window(0.72 * w, 0.1 * h, 0.2 * w, 0.36 * h);
    rounded(p, window, 6, argb(dark ? 0xFF22304Fu : 0xFFCFE9FFu));
    p.setPen(QPen(withAlpha(Qt::white, dark ? 0.25 : 0.9), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(window, 6, 6);
    p.drawLine(QPointF(window.center().x(), window.top()), QPointF(window.center().x(), window.bottom()));

    const qreal s = 0.32 * h;
    rounded(p, QRectF(0.07 * w, s, 0.22 * w, 5), 2, argb(0xFF8B5E3Cu));
    const quint32 books[] = {0xFFE23B3Bu, 0xFF2F6FEDu, 0xFFFFD23Fu, 0xFF21A67Au, 0xFF7B4AE2u};
    qreal x = 0.07 * w + 6;
    for (int i = 0; i < 5; ++i) {
        const qreal bw = 8 + 3 * (i % 2);
        const qreal bh = 20 + (7 * i % 11);
        rounded(p, QRectF(x, s - bh, bw, bh), 2, argb(books[i]));
        x += bw + 2;
    }
    rounded(p, QRectF(x + 8, s - 14, 16, 14), 3, argb(0xFFB5643Cu));
    p.setBrush(argb(0xFF3FA55Bu));
    for (const QPointF d : {QPointF(0, -26), QPointF(-8, -20), QPointF(8, -21)})
        p.drawEllipse(QPointF(x + 16 + d.x(), s - 6 + d.y()), 7, 11);
}

void paintDesk(QPainter &p, const DeskLook &look, QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal a = 0.7 * h;
    const QColor desk = argb(look.dark ? 0xFF6B4E34u : 0xFFD7B48Au);
    p.fillRect(QRectF(0, a, w, h - a), desk);
    p.fillRect(QRectF(0, a, w, 4), lerp(desk, Qt::white, 0.18));
    p.fillRect(QRectF(0, a + 4, w, 6), QColor(0, 0, 0, qRound(0.08 * 255)));

    const qreal k = std::min(w / 2, 220.0);
    const QRectF keyboard(w / 2 - k / 2, a + 26 - 15, k, 30);
    rounded(p, keyboard, 7, argb(0xFF2B2F36u));
    const qreal pitch = (k - 20) / 12;
    const std::optional<int> lit = look.litKey();
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 12; ++j)
            rounded(p, QRectF(keyboard.left() + 10 + j * pitch, keyboard.top() + 6 + 10 * r, pitch - 2.5, 7), 2,
                    argb(lit == 12 * r + j ? 0xFFFF7A2Fu : 0xFF4A505Cu));

    p.save();
    p.translate(0.16 * w, a + 34);
    p.rotate(-0.18 * 180 / std::numbers::pi);
    rounded(p, QRectF(QPointF(-38, -24), QPointF(38, 28)), 5, argb(0xFF2F6FEDu));
    rounded(p, QRectF(QPointF(-33, -20), QPointF(33, 24)), 3, argb(0xFFFBFBF7u));
    for (const qreal y : {-12.0, -3.0, 6.0, 15.0})
        p.fillRect(QRectF(-27, y, 54, 1.6), argb(0xFFB8C7E0u));
    p.rotate(0.75 * 180 / std::numbers::pi);
    rounded(p, QRectF(QPointF(-6, -40), QPointF(1, 20)), 3, argb(0xFFFF6A2Bu));
    p.setBrush(argb(0xFF2B2F36u));
    p.drawPolygon(QPolygonF({QPointF(-6, 20), QPointF(1, 20), QPointF(-2.5, 28)}));
    p.restore();

    const QPointF m(0.82 * w, a + 20);
    const QColor mug = argb(look.dark ? 0xFFE8E2D6u : 0xFFFFFFFFu);
    rounded(p, QRectF(m.x() - 17, m.y() - 19, 34, 38), 7, mug);
    p.setPen(QPen(mug, 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(m.x() + 19 - 8, m.y() - 9, 16, 18), 90 * 16, -180 * 16);
    rounded(p, QRectF(m.x() - 17, m.y() + 2 - 4, 34, 8), 0, lerp(look.wall, Qt::black, 0.35));

    if (look.working) {
        for (int k = 0; k < 2; ++k) {
            const qreal opacity = (std::sin(std::fmod(2.1 * k + 1.5 * look.phase, twoPi)) * 0.5 + 0.5) * 0.65;
            QPen pen(withAlpha(Qt::white, opacity), 2.4);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            const qreal x0 = 0.82 * w - 6 + 11 * k;
            const qreal y0 = a - 4;
            QPainterPath strand(QPointF(x0, y0));
            strand.quadTo(QPointF(x0 - 6, y0 - 9), QPointF(x0, y0 - 18));
            strand.quadTo(QPointF(x0 + 6, y0 - 26), QPointF(x0, y0 - 34));
            p.drawPath(strand);
        }
    }

    const struct {
        qreal x;
        quint32 colour;
        qreal turn;
    } notes[] = {{0.62 * w, 0xFFFFE066u, 0.1}, {0.68 * w, 0xFFFF9FC0u, -0.12}};
    for (const auto &note : notes) {
        p.save();
        p.translate(note.x, a + 46);
        p.rotate(note.turn * 180 / std::numbers::pi);
        p.fillRect(QRectF(-12, -12, 24, 24), argb(note.colour));
        p.restore();
    }
}

DeskScene::DeskScene(VekStore &store, const QString &staffId, int height, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_id(staffId)
    , m_startMs(Clock::get()->nowMs())
    , m_wall(argb(0xFFE9D8B4u))
{
    setObjectName(QStringLiteral("DeskScene"));
    setFixedHeight(height);
    setMinimumWidth(120);
    followStore(this);
}

void DeskScene::refresh()
{
    VekStore &s = store();
    const Staff *staff = s.staffById(m_id);
    m_known = staff != nullptr;
    m_fired = s.isFired(m_id);
    // A member that has left the office shows the room and the desk only.
    m_status = !m_known || m_fired ? QStringLiteral("idle") : s.agent(m_id).status;
    const Dept *dept = staff ? s.depts.find(staff->dept) : nullptr;
    m_wall = dept ? argb(dept->color) : argb(0xFFE9D8B4u);
    const std::optional<QString> url = m_known ? s.deskUrl(m_id) : std::nullopt;
    if (url != m_url) {
        m_url = url;
        if (url)
            loadFigure(*url);
        else
            m_figure = QImage();
    }
    update();
}

QCoro::Task<> DeskScene::loadFigure(QString url)
{
    QPointer<DeskScene> self(this);
    const EngineImage source = image(store().api, url);
    // A picture that does not come leaves the space empty.
    const QImage loaded = co_await source.loadOrNull();
    if (!self || self->m_url != url)
        co_return;
    // The previous picture stays until the new one is there.
    if (!loaded.isNull() || m_figure.isNull())
        m_figure = loaded;
    update();
}

bool DeskScene::showsFigure() const
{
    return m_known && !m_fired && m_url.has_value() && !m_figure.isNull();
}

qreal DeskScene::t() const
{
    const qint64 elapsed = Clock::get()->nowMs() - m_startMs;
    return qreal(((elapsed % loopMs) + loopMs) % loopMs) / loopMs;
}

void DeskScene::paintEvent(QPaintEvent *)
{
    ++m_paints;
    const bool dark = VekTheme::vek(this).dark;
    const QSizeF area = size();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 22, 22);
    p.setClipPath(clip);

    // The wall changes only with its colour, the palette or the size: kept as a picture.
    const QString key = QStringLiteral("%1/%2/%3x%4").arg(m_wall.rgba()).arg(dark).arg(width()).arg(height());
    if (key != m_roomKey) {
        const qreal dpr = devicePixelRatioF();
        m_room = QImage((area * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_room.setDevicePixelRatio(dpr);
        m_room.fill(Qt::transparent);
        QPainter room(&m_room);
        room.setRenderHint(QPainter::Antialiasing);
        paintRoom(room, m_wall, dark, area);
        m_roomKey = key;
    }
    p.drawImage(QPointF(0, 0), m_room);

    DeskLook look;
    look.phase = t() * twoPi;
    look.working = m_status == u"working";
    look.dark = dark;
    look.wall = m_wall;
    if (showsFigure()) {
        const qreal boxH = 0.8 * area.height();
        const QRectF box(area.width() / 2 - boxH * 400 / 440 / 2, 0.015 * area.height() + look.bob(), boxH * 400 / 440,
                         boxH);
        const QSizeF fitted = QSizeF(m_figure.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_figure);
    }
    paintDesk(p, look, area);

    if (showsLabel()) {
        const QString text = QStringLiteral("Жду «да»");
        const QFont font = nunito(13, 800);
        const QFontMetricsF m(font);
        const QSizeF label(m.horizontalAdvance(text) + 24, m.height() + 14);
        const QRectF r(area.width() - 14 - label.width(), 12, label.width(), label.height());
        rounded(p, r.translated(0, 2).adjusted(-1, -1, 1, 2), 14, QColor(0, 0, 0, 0x22));
        rounded(p, r, 14, argb(0xFFFFD54Au));
        p.setPen(argb(0xFF1D1B18u));
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, text);
    }
    schedule();
}

void DeskScene::schedule()
{
    // One repaint a frame at most, and none while the scene is hidden.
    if (m_alarm || !isVisible())
        return;
    m_alarm = Clock::get()->alarm(frameMs, this);
    connect(m_alarm, &Alarm::rang, this, [this] {
        if (Alarm *rung = m_alarm.data()) {
            m_alarm = nullptr;
            rung->deleteLater();
        }
        if (isVisible())
            update();
    });
}

void DeskScene::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void DeskScene::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    delete m_alarm.data();
}

} // namespace vek
