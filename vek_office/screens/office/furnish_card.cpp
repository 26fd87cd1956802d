#include "vek_office/screens/office/furnish_card.h"

#include "vek_office/gui/icons.h"
#include "vek_office/office/furn_preview.h"
#include "vek_office/office/furniture.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace vek {

namespace {

constexpr int pad = 8;
constexpr int labelTop = pad + FurnishCard::pictureSize.height() + 6;

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return a.cacheKey() == b.cacheKey() || (a.isNull() && b.isNull());
}

// The process's card pictures by kind; emptied when the scene images load again.
QHash<QString, QPixmap> &pictureCache()
{
    static QHash<QString, QPixmap> cache;
    static int generation = -1;
    if (generation != Furn::ready().value()) {
        generation = Furn::ready().value();
        cache.clear();
    }
    return cache;
}

template <typename Make>
QPixmap cached(const QString &key, Make make)
{
    const qreal ratio = qApp->devicePixelRatio();
    const QString full = key + u'@' + QString::number(ratio);
    QHash<QString, QPixmap> &cache = pictureCache();
    if (const auto it = cache.constFind(full); it != cache.cend())
        return *it;
    QPixmap made = make(ratio);
    cache.insert(full, made);
    return made;
}

// A blank pixmap of logical size at ratio, ready to paint on.
QPixmap canvas(QSizeF size, qreal ratio)
{
    QPixmap out((size * ratio).toSize());
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    return out;
}

// image scaled once to fit inside box (logical), mirrored when asked.
QPixmap fitted(const QImage &image, QSizeF box, qreal ratio, bool mirror)
{
    if (image.isNull())
        return {};
    const QSizeF size = QSizeF(image.size()).scaled(box, Qt::KeepAspectRatio);
    QImage scaled = image.scaled((size * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (mirror)
        scaled = scaled.mirrored(true, false);
    QPixmap out = QPixmap::fromImage(scaled);
    out.setDevicePixelRatio(ratio);
    return out;
}

// The scene's picture for drawing width device pixels wide.
QImage sceneImage(const QString &key, double width)
{
    return Furn::picture(key, width);
}

} // namespace

QPixmap iconPicture(IconData icon, const QColor &color, int side)
{
    return cached(QStringLiteral("icon:%1:%2:%3").arg(quintptr(icon.data())).arg(color.name(QColor::HexArgb)).arg(side),
                  [&](qreal ratio) {
                      QPixmap out = canvas(QSizeF(side, side), ratio);
                      QPainter p(&out);
                      p.setRenderHint(QPainter::Antialiasing);
                      paintIcon(p, icon, QRectF(0, 0, side, side), color, 1.6);
                      return out;
                  });
}

QPixmap furnishPicture(const std::optional<QString> &key, bool floorForm, const QColor &iconColor)
{
    if (!key)
        return iconPicture(icons::close, iconColor);
    if (*key == u"reception")
        return iconPicture(icons::people, iconColor);
    const QString name = *key == u"bookcase" ? QStringLiteral("shelf") : *key;
    return cached(QStringLiteral("img:%1:%2").arg(name).arg(floorForm), [&](qreal ratio) -> QPixmap {
        const QImage image = sceneImage(name, (floorForm ? 70 : FurnishCard::pictureSize.width()) * ratio);
        if (image.isNull())
            return {};
        if (!floorForm) {
            const bool mirror = name == u"desk_basic" || name == u"desk_wood" || name == u"desk_gamer";
            return fitted(image, FurnishCard::pictureSize, ratio, mirror);
        }
        // 70 x 70, covered, corners of 10.
        QPixmap out = canvas(QSizeF(70, 70), ratio);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 70, 70), 10, 10);
        p.setClipPath(clip);
        const QSizeF size = QSizeF(image.size()).scaled(QSizeF(70, 70), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((70 - size.width()) / 2, (70 - size.height()) / 2, size.width(), size.height()), image);
        return out;
    });
}

QPixmap catalogueItemPicture(const Furn::FurnItem &item, bool floorForm, const VekColors &colors)
{
    QPixmap picture = furnishPicture(item.asset(), floorForm, colors.muted);
    if (!picture.isNull() || item.kind == Furn::FurnKind::rug || item.kind == Furn::FurnKind::floor || !item.asset())
        return picture;
    return cached(QStringLiteral("vector:%1:%2:%3").arg(Furn::kindText(item.kind), item.id).arg(colors.dark),
                  [&](qreal ratio) {
                      return QPixmap::fromImage(furnVectorPicture(item, FurnishCard::pictureSize, ratio, colors));
                  });
}

QPixmap artPicture(const QString &artId)
{
    return cached(QStringLiteral("art:") + artId, [&](qreal ratio) {
        return fitted(sceneImage(QStringLiteral("art_") + artId, FurnishCard::pictureSize.width() * ratio),
                      FurnishCard::pictureSize, ratio, false);
    });
}

QPixmap rugPicture(const QString &rugId)
{
    const QString kind = QStringList{QStringLiteral("boss"), QStringLiteral("round"), QStringLiteral("stripe"),
                                     QStringLiteral("shag")}
                                 .contains(rugId)
                             ? rugId
                             : QStringLiteral("persian");
    return cached(QStringLiteral("rug:") + kind, [&](qreal ratio) {
        QPixmap out = canvas(QSizeF(76, 66), ratio);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF centre(38, 33);
        const auto disc = [&](qreal diameter, QRgb colour) {
            p.setBrush(QColor::fromRgba(colour));
            p.drawEllipse(centre, diameter / 2, diameter / 2);
        };
        const QRectF flat(centre.x() - 36, centre.y() - 27, 72, 54);
        if (kind == u"boss") {
            disc(64, 0xFFE0B470);
            disc(58, 0xFFC94F3D);
        } else if (kind == u"round") {
            disc(64, 0xFFF6D7A8);
            disc(54, 0xFFE7A65A);
            disc(26, 0xFFD9824A);
        } else if (kind == u"stripe") {
            QPainterPath shape;
            shape.addRoundedRect(flat, 6, 6);
            p.setClipPath(shape);
            const QRgb bands[] = {0xFF3E6E8E, 0xFFF2EBDD, 0xFF3E6E8E, 0xFFE2B34A, 0xFF3E6E8E};
            for (int i = 0; i < 5; ++i)
                p.fillRect(QRectF(flat.left(), flat.top() + i * flat.height() / 5, flat.width(), flat.height() / 5 + 0.5),
                           QColor::fromRgba(bands[i]));
        } else if (kind == u"shag") {
            p.setBrush(QColor::fromRgba(0xFFE5D5B8));
            p.drawRoundedRect(flat, 14, 14);
            p.setBrush(QColor::fromRgba(0xFFF2E6D0));
            p.drawRoundedRect(flat.adjusted(4, 4, -4, -4), 10, 10);
        } else {
            p.setBrush(QColor::fromRgba(0xFFD9B25A));
            p.drawRoundedRect(flat, 4, 4);
            p.setBrush(QColor::fromRgba(0xFF9B2F2F));
            p.drawRect(flat.adjusted(5, 5, -5, -5));
            p.setBrush(QColor::fromRgba(0xFF1F3B5C));
            p.drawRect(QRectF(centre.x() - 15, centre.y() - 10, 30, 20));
        }
        return out;
    });
}

FurnishCard::FurnishCard(QWidget *parent)
    : QAbstractButton(parent)
    , m_spinner(new Spinner(14, 2, std::nullopt, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(cardWidth, cardHeight);
    m_spinner->move(cardWidth - 14 - 7, 7);
    m_spinner->hide();
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may refresh the row, which replaces this card's spec.
        const std::function<void()> action = m_spec.action;
        if (action)
            action();
    });
}

void FurnishCard::set(const FurnishCardSpec &spec)
{
    const bool looks = spec.label != m_spec.label || !samePicture(spec.picture, m_spec.picture)
                       || spec.selected != m_spec.selected || spec.locked != m_spec.locked || spec.tier != m_spec.tier
                       || spec.addMode != m_spec.addMode || spec.count != m_spec.count;
    m_spinner->setVisible(spec.pending);
    m_spec = spec;
    if (looks) {
        setAccessibleName(spec.label);
        setToolTip(spec.label);
        update();
    }
}

void FurnishCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FurnishCard::paintEvent(QPaintEvent *)
{
    ++m_paints;
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_spec.selected) {
        p.setPen(QPen(c.accent, 2));
        p.setBrush(lerp(c.surface, c.accent, 0.12));
    } else {
        p.setPen(QPen(c.line, 1));
        p.setBrush(c.surface);
    }
    p.drawRoundedRect(box, 14, 14);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(c.accent, 0.6), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 11, 11);
    }

    // The picture, centred in its area (pictures come at card size already).
    const QRectF area((width() - pictureSize.width()) / 2.0, pad, pictureSize.width(), pictureSize.height());
    if (!m_spec.picture.isNull()) {
        const QSizeF size = m_spec.picture.deviceIndependentSize();
        const QRectF at(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                        size.height());
        p.setOpacity(m_spec.locked ? 0.35 : 1);
        p.drawPixmap(at, m_spec.picture, QRectF(m_spec.picture.rect()));
        p.setOpacity(1);
    }

    // The label, two lines at most, centred.
    const QFont font = nunito(12, 700);
    p.setFont(font);
    p.setPen(m_spec.locked ? c.muted : c.ink);
    const QFontMetricsF metrics(font);
    const qreal lineWidth = width() - 2 * pad;
    QString first = m_spec.label;
    QString second;
    if (metrics.horizontalAdvance(first) > lineWidth) {
        // Break at the last space that fits, else cut the first line.
        int cut = -1;
        for (int i = 0; i < m_spec.label.size(); ++i)
            if (m_spec.label.at(i) == u' ' && metrics.horizontalAdvance(m_spec.label.left(i)) <= lineWidth)
                cut = i;
        if (cut > 0) {
            first = m_spec.label.left(cut);
            second = metrics.elidedText(m_spec.label.mid(cut + 1), Qt::ElideRight, lineWidth);
        } else {
            first = metrics.elidedText(m_spec.label, Qt::ElideRight, lineWidth);
        }
    }
    const qreal lineHeight = metrics.height();
    p.drawText(QRectF(pad, labelTop, lineWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, first);
    if (!second.isEmpty())
        p.drawText(QRectF(pad, labelTop + lineHeight, lineWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, second);

    const QFont small = nunito(10, 800);
    const QFontMetricsF smallMetrics(small);
    p.setFont(small);
    if (m_spec.locked) {
        // A pill over the picture: a lock and "ур. N".
        const QString text = QStringLiteral("ур. %1").arg(m_spec.tier);
        const qreal w = 14 + 4 + smallMetrics.horizontalAdvance(text) + 16;
        const QRectF pill(area.center().x() - w / 2, area.center().y() - 11, w, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.ink, 0.82));
        p.drawRoundedRect(pill, 11, 11);
        paintIcon(p, icons::lock, QRectF(pill.left() + 8, pill.top() + 4, 14, 14), c.surface, 2);
        p.setPen(c.surface);
        p.drawText(pill.adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    } else if (m_spec.addMode) {
        // A plus disc at the top right corner.
        const QRectF disc(width() - 8 - 20, 8, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(disc);
        paintIcon(p, icons::plus, disc.adjusted(3, 3, -3, -3), c.onAccent, 2.4);
    }
    if (m_spec.count > 0) {
        const QString text = QStringLiteral("стоит ×%1").arg(m_spec.count);
        const QRectF pill(7, 7, smallMetrics.horizontalAdvance(text) + 12, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.ink, 0.75));
        p.drawRoundedRect(pill, 9, 9);
        p.setPen(c.surface);
        p.drawText(pill, Qt::AlignCenter, text);
    }
}

// ---------------------------------------------------------------------------------------

FurnishRow::FurnishRow(QWidget *parent)
    : QScrollArea(parent)
    , m_strip(new QWidget)
    , m_layout(new QHBoxLayout(m_strip))
{
    setObjectName(QStringLiteral("furnishRow"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(rowHeight);
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    setWidget(m_strip);
    m_strip->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

FurnishCard *FurnishRow::card(int i) const
{
    return i >= 0 && i < m_shown ? m_cards.at(i) : nullptr;
}

FurnishCard *FurnishRow::cardOf(const QString &id) const
{
    for (int i = 0; i < m_shown; ++i)
        if (m_cards.at(i)->spec().id == id)
            return m_cards.at(i);
    return nullptr;
}

void FurnishRow::setCards(const QList<FurnishCardSpec> &cards)
{
    while (m_cards.size() < cards.size()) {
        auto *card = new FurnishCard(m_strip);
        card->installEventFilter(this);
        m_layout->insertWidget(m_cards.size(), card);
        m_cards.append(card);
    }
    for (int i = 0; i < m_cards.size(); ++i) {
        FurnishCard *card = m_cards.at(i);
        if (i < cards.size()) {
            card->set(cards.at(i));
            card->setVisible(true);
        } else {
            card->setVisible(false);
        }
    }
    m_shown = int(cards.size());
}

void FurnishRow::wheelEvent(QWheelEvent *event)
{
    // A vertical wheel scrolls the row sideways.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step / 2);
    event->setAccepted(bar->value() != before);
}

bool FurnishRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int at = int(m_cards.indexOf(static_cast<FurnishCard *>(watched)));
        if (at >= 0 && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            const int next = std::clamp(at + (key == Qt::Key_Right ? 1 : -1), 0, m_shown - 1);
            if (FurnishCard *card = this->card(next)) {
                card->setFocus(Qt::TabFocusReason);
                ensureWidgetVisible(card, 8, 0);
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn)
        if (auto *card = qobject_cast<FurnishCard *>(watched))
            ensureWidgetVisible(card, 8, 0);
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vek
