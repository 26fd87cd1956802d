#include "vek_office/screens/office/furnish_items.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/office/furniture.h"
#include "vek_office/screens/office/furnish_card.h"
#include "vek_office/screens/office/furnish_screen.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace vek {

namespace furnish {

namespace {

const QString rugPrefix = QStringLiteral("rug_");

// A picture scaled to fit the tile's box, made once per picture.
QPixmap fitted(const QPixmap &picture)
{
    static QHash<qint64, QPixmap> made;
    if (picture.isNull())
        return picture;
    if (const auto it = made.constFind(picture.cacheKey()); it != made.cend())
        return *it;
    const qreal ratio = picture.devicePixelRatio();
    const QSize box = (QSizeF(PlacedTile::boxSize) - QSizeF(10, 10)).toSize() * ratio;
    QPixmap out = picture.size().width() <= box.width() && picture.size().height() <= box.height()
        ? picture
        : picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    made.insert(picture.cacheKey(), out);
    return out;
}

} // namespace

QString nameOf(const QString &kind)
{
    if (kind.startsWith(rugPrefix)) {
        const std::optional<Furn::FurnItem> rug = Furn::find(kind.mid(rugPrefix.size()));
        return rug ? rug->label : QStringLiteral("Ковёр");
    }
    const std::optional<Furn::FurnItem> item = Furn::decorItem(kind);
    return item ? item->label : kind;
}

QPixmap artOf(const QString &kind, const VekColors &colors)
{
    if (kind.startsWith(rugPrefix))
        return fitted(rugPicture(kind.mid(rugPrefix.size())));
    const std::optional<Furn::FurnItem> item = Furn::decorItem(kind);
    return fitted(item ? catalogueItemPicture(*item, false, colors) : furnishPicture(std::nullopt, false, colors.muted));
}

NewItem rugItem(const QString &rugId)
{
    const QSizeF size = Furn::rugSize(rugId, false);
    return {rugPrefix + rugId, size.width(), size.height()};
}

NewItem decorNewItem(const QString &decorId)
{
    const std::optional<Furn::FurnItem> item = Furn::decorItem(decorId);
    return item ? NewItem{decorId, item->width, item->depth} : NewItem{decorId, 1, 1};
}

} // namespace furnish

// ---------------------------------------------------------------------------------------
// PlacedTile

namespace {

constexpr int badgeSide = 20;
constexpr int nameGap = 4;

} // namespace

PlacedTile::PlacedTile(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize PlacedTile::sizeHint() const
{
    return {tileWidth, boxSize.height() + badgeSide / 2 + nameGap + 18};
}

void PlacedTile::set(const QString &name, const QPixmap &picture)
{
    if (name == m_name && picture.cacheKey() == m_picture.cacheKey())
        return;
    m_name = name;
    m_picture = picture;
    setAccessibleName(QStringLiteral("Переставить: ") + name);
    setToolTip(name);
    update();
}

void PlacedTile::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF((width() - boxSize.width()) / 2.0, 1), QSizeF(boxSize));
    QPainterPath frame;
    frame.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    p.fillPath(frame, withAlpha(c.accent, 0.08));
    p.setPen(QPen(withAlpha(c.accent, 0.55), 1.5));
    p.drawPath(frame);
    if (!m_picture.isNull()) {
        const QSizeF size = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
        p.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), m_picture,
                     QRectF(m_picture.rect()));
    }
    // The move badge on the box's lower right corner, partly outside it.
    const QRectF badge(box.right() - badgeSide + 6, box.bottom() - badgeSide + 6, badgeSide, badgeSide);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawEllipse(badge);
    paintIcon(p, icons::move, badge.adjusted(4, 4, -4, -4), c.onAccent, 1.6);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.ink, 1.5, Qt::DotLine));
        p.drawPath(frame);
    }
    p.setPen(c.ink);
    p.setFont(nunito(11, 700));
    const QRectF text(0, box.bottom() + badgeSide / 2 + nameGap - 6, width(), 18);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, p.fontMetrics().elidedText(m_name, Qt::ElideRight, width()));
}

// ---------------------------------------------------------------------------------------
// FurnishItemsTab

namespace {

// The sideways strip of placed tiles: a vertical wheel scrolls it sideways.
class SidewaysArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        const int step = std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
        QScrollBar *bar = horizontalScrollBar();
        if (bar->maximum() == 0) {
            event->ignore();
            return;
        }
        bar->setValue(bar->value() - step);
        event->accept();
    }
};

} // namespace

FurnishItemsTab::FurnishItemsTab(FurnishSheet &sheet)
    : FurnishTab(sheet)
    , m_column(new QVBoxLayout(this))
    , m_placed(new SidewaysArea(this))
    , m_tiles(nullptr)
    , m_hint(new QWidget(this))
    , m_empty(new QLabel(QStringLiteral("Пока пусто. Выбери вещь ниже — она встанет в комнату."), this))
    , m_divider(new QWidget(this))
    , m_row(new FurnishRow(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    placedHeader(0);

    auto *strip = new QWidget;
    m_tiles = new QHBoxLayout(strip);
    m_tiles->setContentsMargins(16, 0, 16, 0);
    m_tiles->setSpacing(8);
    m_tiles->addStretch(1);
    m_placed->setWidget(strip);
    m_placed->setWidgetResizable(true);
    m_placed->setFrameShape(QFrame::NoFrame);
    // The sheet shows through the strip.
    m_placed->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_placed->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    strip->setAttribute(Qt::WA_TranslucentBackground);
    m_placed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_placed->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_placed->setFixedHeight(PlacedTile(nullptr).sizeHint().height() + 14);
    m_column->addWidget(m_placed);

    auto *hintLine = new QHBoxLayout(m_hint);
    hintLine->setContentsMargins(16, 0, 16, 0);
    hintLine->setSpacing(6);
    auto *moveIcon = new QLabel(m_hint);
    auto *hintText = new QLabel(QStringLiteral("Или просто нажми на вещь в офисе и тяни"), m_hint);
    hintText->setFont(nunito(12, 600));
    hintLine->addWidget(moveIcon);
    hintLine->addWidget(hintText, 1);
    m_column->addWidget(m_hint);

    auto *emptyLine = new QHBoxLayout;
    emptyLine->setContentsMargins(16, 0, 16, 0);
    emptyLine->addWidget(m_empty);
    m_empty->setWordWrap(true);
    m_empty->setFont(nunito(13, 600));
    m_empty->setContentsMargins(12, 10, 12, 10);
    m_column->addLayout(emptyLine);

    m_divider->setFixedHeight(1);
    m_column->addWidget(m_divider);
    m_column->addWidget(FurnishSheet::section(QStringLiteral("Добавить в отдел"), QStringLiteral("встанет на свободное место")));
    m_column->addWidget(m_row);

    VekTheme::follow(this, [this, moveIcon, hintText] {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(hintText, c.muted);
        moveIcon->setPixmap(iconPicture(icons::move, c.muted, 16));
        m_empty->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 12px;")
                                   .arg(c.muted.name(QColor::HexArgb), c.line.name(QColor::HexArgb)));
        m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.line.name(QColor::HexArgb)));
    });
}

void FurnishItemsTab::placedHeader(int count)
{
    // The header is remade only when its count changes.
    if (count == m_headerCount)
        return;
    m_headerCount = count;
    QWidget *next = FurnishSheet::section(QStringLiteral("Уже в отделе"),
                                          count > 0 ? QStringLiteral("нажми, чтобы переставить") : QString(), count);
    next->setObjectName(QStringLiteral("placedHeader"));
    if (m_placedHeader) {
        delete m_column->replaceWidget(m_placedHeader, next);
        delete m_placedHeader;
    } else {
        m_column->insertWidget(0, next);
    }
    m_placedHeader = next;
}

PlacedTile *FurnishItemsTab::tile(int i) const
{
    return i >= 0 && i < m_placedShown ? m_tileList.at(i) : nullptr;
}

void FurnishItemsTab::refresh()
{
    FurnishSheet &host = sheet();
    const Json style = host.deptStyle();
    const QList<Json> entries = furnish::itemEntries(style);
    QPointer<FurnishItemsTab> self(this);

    // The placed list, tiles reused in place.
    const int count = int(entries.size());
    const VekColors &colors = VekTheme::vek(this);
    placedHeader(count);
    while (m_tileList.size() < count) {
        auto *tile = new PlacedTile;
        const int at = int(m_tileList.size());
        connect(tile, &QAbstractButton::clicked, this, [this, at] { hand(at); });
        m_tiles->insertWidget(at, tile);
        m_tileList.append(tile);
    }
    for (int i = 0; i < m_tileList.size(); ++i) {
        PlacedTile *tile = m_tileList.at(i);
        if (i < count) {
            const QString kind = furnish::kindOf(entries.at(i));
            tile->set(furnish::nameOf(kind), furnish::artOf(kind, colors));
        }
        tile->setVisible(i < count);
    }
    m_placedShown = count;
    m_placed->setVisible(count > 0);
    m_hint->setVisible(count > 0);
    m_empty->setVisible(count == 0);

    // The cards: every rug, then every decor item, each with how many already stand.
    const QHash<QString, int> counts = furnish::kindCounts(entries);
    QList<FurnishCardSpec> cards;
    const auto card = [&](const QString &id, const Furn::FurnItem &item, const QPixmap &picture, furnish::NewItem added) {
        FurnishCardSpec spec = host.card(id, item.label, picture, false, item.tier, [self, added = std::move(added)] {
            if (self)
                self->add(added);
        });
        spec.addMode = true;
        spec.count = counts.value(item.id, counts.value(id));
        cards.append(spec);
    };
    for (const Furn::FurnItem &rug : Furn::rugs())
        card(QStringLiteral("rug_") + rug.id, rug, rugPicture(rug.id), furnish::rugItem(rug.id));
    for (const Furn::FurnItem &item : Furn::decor())
        card(item.id, item, catalogueItemPicture(item, false, colors), furnish::decorNewItem(item.id));
    m_row->setCards(cards);
}

QCoro::Task<> FurnishItemsTab::add(furnish::NewItem item)
{
    FurnishSheet &host = sheet();
    VekStore &store = host.store();
    const std::optional<QString> deptId = host.deptId();
    const Dept *dept = deptId ? store.depts.find(*deptId) : nullptr;
    if (!dept)
        co_return;
    const furnish::AddPlan plan = furnish::planAdd(store, *dept, item);
    if (plan.error) {
        host.err(plan.error);
        co_return;
    }
    QPointer<FurnishItemsTab> self(this);
    // The sheet shows a refusal in its error line itself.
    QString key = QStringLiteral("items");
    Json items = *plan.items;
    const std::optional<QString> error = co_await host.setDept(std::move(key), std::move(items));
    // A result for a closed sheet is dropped: no hand-off.
    if (!self || !sheet().isOpen() || error)
        co_return;
    // An earlier error still showing keeps the sheet open.
    if (!sheet().errorText())
        hand(plan.number);
}

void FurnishItemsTab::hand(int n)
{
    FurnishSheet &host = sheet();
    const std::optional<QString> deptId = host.deptId();
    if (!deptId)
        return;
    // The sheet goes last: closing it may take this tab with it.
    host.store().setArrange(*deptId, n);
    if (host.hasFocusCallback())
        host.focusDept(*deptId);
    host.close();
}

void registerFurnishTabs()
{
    static const bool once = [] {
        setFurnishTabMaker(QStringLiteral("Вещи"), [](FurnishSheet &sheet) -> FurnishTab * { return new FurnishItemsTab(sheet); });
        setFurnishTabMaker(QStringLiteral("Экран"), [](FurnishSheet &sheet) -> FurnishTab * { return new FurnishScreenTab(sheet); });
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace vek
