#include "vek_office/screens/chat/chat_log.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/times.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/chat/chat_row_builder.h"
#include "vek_office/widgets/theme.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

namespace vek {

namespace {

constexpr int keptLayouts = 300;
constexpr qint64 sliceMs = 4;

} // namespace

ChatLog::ChatLog(Hooks hooks, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_hooks(std::move(hooks))
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ChatLog"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    VekTheme::follow(this, [this] { themeChanged(); });
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spinAngle = value.toReal();
        if (!m_items.isEmpty() && m_running)
            viewport()->update(rowRect(int(m_items.size()) - 1));
    });
}

ChatLog::~ChatLog() = default;

int ChatLog::contentWidth() const
{
    return std::max(120, viewport()->width() - 2 * sideMargin);
}

bool ChatLog::dark() const
{
    return VekTheme::vek(this).dark;
}

QString ChatLog::layoutKey(int row) const
{
    const ChatRow &r = m_items.at(row).row;
    QString key = QString::number(m_width) + (m_dark ? QStringLiteral("|d|") : QStringLiteral("|l|")) + r.key
                  + QLatin1Char('|') + QString::number(r.count);
    if (r.steps) {
        key += m_open.contains(row) ? QStringLiteral("|o") : QStringLiteral("|c");
        if (m_running && row == m_items.size() - 1)
            key += QStringLiteral("|r");
    } else if (m_expanded.contains(r.key)) {
        key += QStringLiteral("|x");
    }
    return key;
}

bool ChatLog::volatileRow(int row) const
{
    const ChatRow &r = m_items.at(row).row;
    if (r.steps)
        return m_running && row == m_items.size() - 1;
    return m_lines.at(r.first).pending;
}

// ---------------------------------------------------------------------------------------
// Rows

void ChatLog::setLines(const QList<LogEntry> &lines, bool running)
{
    if (m_width < 0) {
        m_width = contentWidth();
        m_dark = dark();
    }
    const Anchor before = anchor();
    const QList<ChatRow> rows = m_rows.isEmpty() ? chatRows(lines) : updateRows(m_lines, m_rows, lines);

    // Keep the items of unchanged rows: the beginning and the end match in order, the
    // middle by key.
    QList<Item> items;
    items.reserve(rows.size());
    qsizetype head = 0;
    while (head < rows.size() && head < m_items.size() && m_items.at(head).row.key == rows.at(head).key)
        ++head;
    qsizetype tail = 0;
    while (tail < rows.size() - head && tail < m_items.size() - head
           && m_items.at(m_items.size() - 1 - tail).row.key == rows.at(rows.size() - 1 - tail).key)
        ++tail;
    QHash<QString, qsizetype> middle;
    for (qsizetype i = head; i < m_items.size() - tail; ++i)
        middle.insert(m_items.at(i).row.key, i);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        qsizetype old = -1;
        if (i < head)
            old = i;
        else if (i >= rows.size() - tail)
            old = m_items.size() - (rows.size() - i);
        else
            old = middle.value(rows.at(i).key, -1);
        Item item;
        if (old >= 0)
            item = m_items.at(old);
        item.row = rows.at(i);
        items.append(std::move(item));
    }
    m_lines = lines;
    m_rows = rows;
    m_items = std::move(items);
    m_running = running;
    for (int i = 0; i < m_items.size(); ++i)
        if (volatileRow(i))
            m_items[i].layout.reset();
    if (m_running && !m_items.isEmpty() && m_items.last().row.steps)
        m_spin->start();
    else
        m_spin->stop();

    QSet<QString> alive;
    for (const Item &item : std::as_const(m_items))
        if (m_children.contains(item.row.key))
            alive.insert(item.row.key);
    dropChildren(alive);

    reflow(before, true);
}

void ChatLog::toggleGroup(int row)
{
    const Anchor before = anchor();
    if (!m_open.remove(row))
        m_open.insert(row);
    ensureLayout(row);
    reflow(before, false);
}

void ChatLog::toggleExpanded(int row)
{
    const Anchor before = anchor();
    const QString &key = m_items.at(row).row.key;
    if (!m_expanded.remove(key))
        m_expanded.insert(key);
    ensureLayout(row);
    reflow(before, false);
}

int ChatLog::estimate(int row) const
{
    const ChatRow &r = m_items.at(row).row;
    if (r.steps)
        return ChatRowBuilder::headHeight + rowGap;
    const LogEntry &line = m_lines.at(r.first);
    const int perLine = std::max(10, (m_width - 2 * ChatRowBuilder::bubblePadX) / 8);
    const int lines = int(shownText(line).size() / perLine) + 1;
    return 2 * ChatRowBuilder::bubblePadY + lines * 21 + (line.at > 0 ? ChatRowBuilder::timeHeight : 0) + rowGap;
}

void ChatLog::ensureLayout(int row)
{
    Item &item = m_items[row];
    const QString key = layoutKey(row);
    if (item.layout && item.layout->key == key)
        return;
    item.layout = build(row);
    item.layout->key = key;
    ++m_layoutsMade;
    item.height = item.layout->height;
    item.heightKey = key;
    item.measuredHeight = true;
}

const RowLayout &ChatLog::layoutOf(int row)
{
    ensureLayout(row);
    return *m_items.at(row).layout;
}

QString ChatLog::stepsTitle(int row)
{
    return layoutOf(row).title;
}

QStringList ChatLog::stepsShown(int row)
{
    return layoutOf(row).lines;
}

bool ChatLog::foldable(int row)
{
    return layoutOf(row).foldable;
}

int ChatLog::measured() const
{
    int n = 0;
    for (int i = 0; i < m_items.size(); ++i)
        n += m_items.at(i).measuredHeight && m_items.at(i).heightKey == layoutKey(i);
    return n;
}

void ChatLog::measureAll()
{
    const Anchor before = anchor();
    for (int i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        if (item.heightKey == layoutKey(i))
            continue;
        ensureLayout(i);
    }
    retop();
    restore(before);
    trimLayouts();
    placeChildren();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Geometry and the anchor

void ChatLog::retop()
{
    m_tops.resize(m_items.size());
    int y = edgeMargin;
    for (int i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        if (!item.measuredHeight)
            item.height = estimate(i);
        m_tops[i] = y;
        y += item.height;
    }
    m_total = y + edgeMargin - (m_items.isEmpty() ? 0 : rowGap);
    updateRange();
}

void ChatLog::updateRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int h = viewport()->height();
    bar->setPageStep(std::max(1, h));
    bar->setRange(0, std::max(0, m_total - h));
}

ChatLog::Anchor ChatLog::anchor() const
{
    Anchor a;
    if (m_items.isEmpty() || atBottom())
        return a;
    const int top = verticalScrollBar()->value();
    const int row = rowAt(top);
    a.bottom = false;
    a.index = row;
    a.key = m_items.at(row).row.key;
    a.offset = top - m_tops.at(row);
    return a;
}

void ChatLog::restore(const Anchor &a)
{
    QScrollBar *bar = verticalScrollBar();
    if (a.bottom) {
        bar->setValue(bar->maximum());
        return;
    }
    // The anchored row: at its old place, moved by the rows added or dropped before it,
    // or found by its key.
    int found = -1;
    const auto at = [&](int i) { return i >= 0 && i < m_items.size() && m_items.at(i).row.key == a.key; };
    if (at(a.index))
        found = a.index;
    for (int i = 0; found < 0 && i < m_items.size(); ++i)
        if (at(i))
            found = i;
    if (found < 0) {
        bar->setValue(std::min(bar->value(), bar->maximum()));
        return;
    }
    bar->setValue(m_tops.at(found) + a.offset);
}

void ChatLog::reflow(const Anchor &before, bool measure)
{
    retop();
    restore(before);
    layoutVisible();
    if (measure)
        scheduleMeasure();
    placeChildren();
    viewport()->update();
}

bool ChatLog::atBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum() - 2;
}

void ChatLog::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

int ChatLog::rowAt(int contentY) const
{
    if (m_tops.isEmpty())
        return -1;
    const auto it = std::upper_bound(m_tops.cbegin(), m_tops.cend(), contentY);
    return std::max(0, int(it - m_tops.cbegin()) - 1);
}

QRect ChatLog::rowRect(int row) const
{
    const int lift = std::max(0, viewport()->height() - m_total); // short logs sit at the bottom
    return QRect(0, m_tops.value(row) - verticalScrollBar()->value() + lift, viewport()->width(),
                 m_items.at(row).height - rowGap);
}

std::pair<int, int> ChatLog::visibleRows() const
{
    if (m_items.isEmpty())
        return {0, -1};
    const int top = verticalScrollBar()->value();
    const int first = rowAt(top);
    const int last = rowAt(top + viewport()->height());
    return {first, last};
}

void ChatLog::layoutVisible()
{
    // Laying rows out can change their heights, and so what is in view: a few rounds.
    for (int round = 0; round < 4; ++round) {
        const Anchor before = anchor();
        const auto [first, last] = visibleRows();
        bool moved = false;
        for (int i = first; i <= last; ++i) {
            const int height = m_items.at(i).height;
            const bool was = m_items.at(i).measuredHeight;
            ensureLayout(i);
            moved |= !was || height != m_items.at(i).height;
        }
        if (!moved)
            return;
        retop();
        restore(before);
    }
}

void ChatLog::scheduleMeasure()
{
    if (m_measureQueued)
        return;
    m_measureQueued = true;
    QMetaObject::invokeMethod(this, [this] { measureSlice(); }, Qt::QueuedConnection);
}

void ChatLog::measureSlice()
{
    m_measureQueued = false;
    QElapsedTimer spent;
    spent.start();
    const Anchor before = anchor();
    bool changed = false;
    bool more = false;
    const auto [first, last] = visibleRows();
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        Item &item = m_items[i];
        if (item.measuredHeight && item.heightKey == layoutKey(i))
            continue;
        if (spent.elapsed() >= sliceMs) {
            more = true;
            break;
        }
        const int height = item.height;
        ensureLayout(i);
        changed |= height != item.height;
        if (i < first - 20 || i > last + 20)
            item.layout.reset(); // measured only: the height stays, the drawing goes
    }
    if (changed) {
        retop();
        restore(before);
        placeChildren();
        viewport()->update();
    }
    trimLayouts();
    if (more)
        scheduleMeasure();
}

void ChatLog::trimLayouts()
{
    int live = 0;
    for (const Item &item : std::as_const(m_items))
        live += item.layout != nullptr;
    if (live <= keptLayouts)
        return;
    const auto [first, last] = visibleRows();
    const int keepFrom = first - keptLayouts / 3;
    const int keepTo = last + keptLayouts / 3;
    for (int i = 0; i < m_items.size(); ++i)
        if (i < keepFrom || i > keepTo)
            m_items[i].layout.reset();
}

// ---------------------------------------------------------------------------------------
// Building rows

std::shared_ptr<RowLayout> ChatLog::build(int row) const
{
    auto out = std::make_shared<RowLayout>();
    const ChatRow &r = m_items.at(row).row;
    const ChatRowBuilder builder(
        m_lines, m_hooks, [this](const QString &path, int width) { return fileHeight(path, width); }, m_dark,
        m_queuedUnsaved);
    if (r.steps) {
        builder.buildSteps(*out, r, m_open.contains(row), m_running && row == m_items.size() - 1, m_width);
    } else {
        const LogEntry &line = m_lines.at(r.first);
        if (line.kind == QLatin1String("in"))
            builder.buildOwner(*out, line, m_expanded.contains(r.key), m_width);
        else
            builder.buildAgent(*out, line, m_width);
    }
    out->height += rowGap;
    return out;
}

// ---------------------------------------------------------------------------------------
// Painting

QPixmap ChatLog::still(int row, RowLayout &layout)
{
    const qreal dpr = devicePixelRatioF();
    if (!layout.pixmap.isNull() && qFuzzyCompare(layout.pixmap.devicePixelRatio(), dpr))
        return layout.pixmap;
    const QSize size(viewport()->width(), std::max(1, layout.height - rowGap));
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto &op : layout.ops) {
        painter.save();
        op(painter);
        painter.restore();
    }
    painter.end();
    Q_UNUSED(row)
    layout.pixmap = pixmap;
    return pixmap;
}

void ChatLog::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const VekColors &c = VekTheme::vek(this);
    painter.fillRect(event->rect(), c.bg);
    if (m_items.isEmpty())
        return;
    const auto [first, last] = visibleRows();
    const qint64 now = Clock::get()->nowMs();
    for (int i = first; i <= last; ++i) {
        ensureLayout(i);
        RowLayout &layout = *m_items[i].layout;
        const QRect rect = rowRect(i);
        if (!rect.intersects(event->rect()))
            continue;
        painter.setOpacity(layout.opacity);
        painter.drawPixmap(rect.topLeft(), still(i, layout));
        if (m_items.at(i).row.key == m_selection.rowKey)
            paintSelection(painter, i, rect.topLeft());
        if (layout.at > 0) {
            painter.setFont(nunito(12, 600));
            painter.setPen(c.muted);
            painter.drawText(layout.timeRect.translated(rect.topLeft()), Qt::AlignLeft | Qt::AlignVCenter,
                             ago(layout.at, now));
        }
        if (layout.spinner) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF spin = layout.spinnerRect.translated(rect.topLeft()).adjusted(1.5, 1.5, -1.5, -1.5);
            painter.setPen(QPen(c.accent, 2.2, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(spin, int(-m_spinAngle * 16), 270 * 16);
            painter.restore();
        }
        painter.setOpacity(1);
    }
}

void ChatLog::resizeEvent(QResizeEvent *event)
{
    const Anchor before = anchor();
    QAbstractScrollArea::resizeEvent(event);
    const int width = contentWidth();
    if (width != m_width)
        m_width = width;
    // Rows laid out for another window width start folded again. The log's own width, not
    // the viewport's: a scroll bar that comes with an unfolded text must not fold it back.
    if (this->width() != m_foldWidth) {
        m_foldWidth = this->width();
        m_expanded.clear();
    }
    reflow(before, true);
}

void ChatLog::themeChanged()
{
    const bool nowDark = dark();
    if (nowDark == m_dark)
        return;
    const Anchor before = anchor();
    m_dark = nowDark;
    m_expanded.clear();
    reflow(before, true);
}

void ChatLog::relayoutRow(const QString &key)
{
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        if (m_items.at(i).row.key != key)
            continue;
        const Anchor before = anchor();
        m_items[i].layout.reset();
        m_items[i].heightKey.clear();
        ensureLayout(i);
        retop();
        restore(before);
        placeChildren();
        viewport()->update();
        return;
    }
}

void ChatLog::scrollContentsBy(int, int)
{
    layoutVisible();
    placeChildren();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Child widgets

void ChatLog::placeChildren()
{
    const auto [first, last] = visibleRows();
    QSet<QString> shown;
    for (int i = first; i <= last && i >= 0; ++i) {
        Item &item = m_items[i];
        if (!item.layout)
            continue;
        const RowLayout &layout = *item.layout;
        if (!layout.picturesRect && layout.fileRects.isEmpty())
            continue;
        const QPoint origin = rowRect(i).topLeft();
        Children &kids = m_children[item.row.key];
        if (layout.picturesRect && m_hooks.makePictures) {
            if (!kids.pictures) {
                kids.pictures = m_hooks.makePictures(layout.picturePaths, viewport());
                if (auto *pics = qobject_cast<BubblePics *>(kids.pictures.data()))
                    connect(pics, &BubblePics::resized, this, [this, key = item.row.key] { relayoutRow(key); });
            }
            kids.pictures->setGeometry(layout.picturesRect->translated(origin).toRect());
            kids.pictures->show();
        }
        while (kids.files.size() < layout.fileRects.size() && m_hooks.makeFile) {
            const QString &path = layout.fileRects.at(kids.files.size()).second;
            QWidget *card = m_hooks.makeFile(path, layout.darkFiles, viewport());
            card->setProperty("vekFilePath", path);
            card->setProperty("vekRowKey", item.row.key);
            card->installEventFilter(this);
            kids.files.append(card);
        }
        for (int f = 0; f < kids.files.size() && f < layout.fileRects.size(); ++f) {
            if (!kids.files.at(f))
                continue;
            kids.files.at(f)->setGeometry(layout.fileRects.at(f).first.translated(origin).toRect());
            kids.files.at(f)->show();
        }
        shown.insert(item.row.key);
    }
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (shown.contains(it.key()))
            continue;
        if (it->pictures)
            it->pictures->hide();
        for (const auto &file : std::as_const(it->files))
            if (file)
                file->hide();
    }
}

int ChatLog::fileHeight(const QString &path, int width) const
{
    const auto it = m_fileHeights.constFind(path);
    if (it != m_fileHeights.cend())
        return *it;
    return m_hooks.fileHeight ? m_hooks.fileHeight(width) : 0;
}

// A file's card asks for another height (its preview came, its timeline opened): its row
// is laid out again around the card's new height.
bool ChatLog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        auto *card = qobject_cast<QWidget *>(watched);
        const QString path = watched->property("vekFilePath").toString();
        if (card && !path.isEmpty() && card->width() > 0) {
            const int h = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
            if (h > 0 && m_fileHeights.value(path, -1) != h) {
                m_fileHeights.insert(path, h);
                relayoutRow(watched->property("vekRowKey").toString());
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ChatLog::dropChildren(const QSet<QString> &alive)
{
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (alive.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->pictures)
            it->pictures->deleteLater();
        for (const auto &file : std::as_const(it->files))
            if (file)
                file->deleteLater();
        it = m_children.erase(it);
    }
}

QList<QWidget *> ChatLog::children(int row) const
{
    QList<QWidget *> out;
    const auto it = m_children.constFind(m_items.at(row).row.key);
    if (it == m_children.cend())
        return out;
    if (it->pictures)
        out.append(it->pictures);
    for (const auto &file : it->files)
        if (file)
            out.append(file);
    return out;
}

} // namespace vek
