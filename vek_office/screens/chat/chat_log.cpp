#include "vek_office/screens/chat/chat_log.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/times.h"
#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace vek {

namespace {

constexpr int bubblePadX = 14;
constexpr int bubblePadY = 10;
constexpr int segmentGap = 9;
constexpr int headHeight = 28;
constexpr int stepLineHeight = 20;
constexpr int timeHeight = 18;
constexpr int labelHeight = 18;
constexpr int keptLayouts = 300;
constexpr qint64 longPressMs = 500;
constexpr qint64 sliceMs = 4;

QString css(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// A rounded rectangle with its own radius at each corner (top-left, top-right,
// bottom-right, bottom-left).
QPainterPath roundedRect(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

std::shared_ptr<QTextDocument> plainDoc(const QString &text, const QFont &font, qreal width, qreal lineHeight,
                                        bool breakAnywhere = false)
{
    auto doc = std::make_shared<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font);
    if (breakAnywhere) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
    }
    doc->setPlainText(text);
    if (lineHeight > 0) {
        QTextCursor cursor(doc.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(format);
    }
    doc->setTextWidth(width);
    return doc;
}

std::shared_ptr<QTextDocument> richDoc(const QString &html, const VekColors &c, qreal width)
{
    auto doc = std::make_shared<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setIndentWidth(20);
    doc->setDefaultFont(nunito(15.5, 600));
    doc->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; text-decoration: underline; } p, li { line-height: 142%; }").arg(css(c.blue)));
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

void drawDoc(QPainter &painter, const QTextDocument &doc, QPointF at, const QColor &ink)
{
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, ink);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

qreal docHeight(const QTextDocument &doc)
{
    return std::ceil(doc.size().height());
}

// The widest line of a laid-out document.
qreal docWidth(const QTextDocument &doc)
{
    (void)doc.size(); // lays the document out
    qreal widest = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    }
    return std::ceil(widest) + 1;
}

// The text up to the end of its n-th laid-out line, or none when it has no more lines.
std::optional<QString> cutAtLine(const QTextDocument &doc, const QString &text, int n)
{
    (void)doc.size(); // lays the document out
    int lines = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        if (lines + count >= n && (lines + count > n || block.next().isValid())) {
            const QTextLine line = layout->lineAt(n - lines - 1);
            const int end = block.position() + line.textStart() + line.textLength();
            return text.left(end).trimmed();
        }
        lines += count;
    }
    return std::nullopt;
}

QFont monoFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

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
        return headHeight + rowGap;
    const LogEntry &line = m_lines.at(r.first);
    const int perLine = std::max(10, (m_width - 2 * bubblePadX) / 8);
    const int lines = int(shownText(line).size() / perLine) + 1;
    return 2 * bubblePadY + lines * 21 + (line.at > 0 ? timeHeight : 0) + rowGap;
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
    if (r.steps) {
        buildSteps(*out, row, m_running && row == m_items.size() - 1, m_width);
    } else {
        const LogEntry &line = m_lines.at(r.first);
        if (line.kind == QLatin1String("in"))
            buildOwner(*out, r, line, m_width);
        else
            buildAgent(*out, line, m_width);
    }
    out->height += rowGap;
    return out;
}

void ChatLog::buildSteps(RowLayout &out, int forward, bool running, int width) const
{
    const VekColors c = VekColors::of(m_dark);
    const ChatRow &r = m_items.at(forward).row;
    const QList<StepLine> steps = stepLines(m_lines, r.first, r.count);
    out.title = stepTitle(m_lines, r.first, r.count, steps, running);
    out.foldable = steps.size() >= 2;
    const bool open = out.foldable && m_open.contains(forward);
    out.folded = out.foldable && !open;

    const int x = sideMargin;
    const QFont titleFont = nunito(14, 700);
    const QFont smallFont = nunito(13, 600);
    const QFontMetricsF titleMetrics(titleFont);
    const QString count = running && r.count > 1 ? QStringLiteral("  ·  шаг ") + QString::number(r.count) : QString();
    const qreal countWidth = count.isEmpty() ? 0 : QFontMetricsF(smallFont).horizontalAdvance(count) + 2;
    const qreal chevron = out.foldable ? 22 : 0;
    const qreal titleRoom = std::max<qreal>(20, width - 24 - countWidth - chevron);
    const QString title = titleMetrics.elidedText(out.title, Qt::ElideRight, titleRoom);
    const qreal titleWidth = titleMetrics.horizontalAdvance(title);
    const QRectF icon(x, (headHeight - 16) / 2.0, 16, 16);
    if (running) {
        out.spinner = true;
        out.spinnerRect = icon;
    } else {
        out.ops.push_back([icon, color = c.muted](QPainter &p) { paintIcon(p, icons::check, icon, color, 2.2); });
    }
    const QRectF titleRect(x + 24, 0, titleWidth + 1, headHeight);
    out.ops.push_back([titleRect, title, titleFont, color = running ? c.ink : c.muted](QPainter &p) {
        p.setFont(titleFont);
        p.setPen(color);
        p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    });
    qreal right = titleRect.right();
    if (!count.isEmpty()) {
        const QRectF countRect(right, 0, countWidth, headHeight);
        out.ops.push_back([countRect, count, smallFont, color = c.muted](QPainter &p) {
            p.setFont(smallFont);
            p.setPen(color);
            p.drawText(countRect, Qt::AlignVCenter | Qt::AlignLeft, count);
        });
        right = countRect.right();
    }
    if (out.foldable) {
        const QRectF chev(right + 4, (headHeight - 14) / 2.0, 14, 14);
        out.ops.push_back([chev, open, color = c.muted](QPainter &p) {
            paintIcon(p, open ? icons::chevronLeft : icons::chevronRight, chev, color, 2.2);
        });
        out.hits.push_back(RowLayout::Hit{RowLayout::Hit::Kind::fold, QRectF(x, 0, chev.right() - x + 6, headHeight),
                                          {}, {}, {}});
    }
    int y = headHeight;
    if (open) {
        for (const StepLine &step : steps) {
            const QString text = step.n >= 2 ? step.text + QStringLiteral(" ×") + QString::number(step.n) : step.text;
            out.lines.append(text);
            const QString shown = QFontMetricsF(smallFont).elidedText(text, Qt::ElideRight, width - 24);
            const QRectF lineRect(x + 24, y, width - 24, stepLineHeight);
            out.ops.push_back([lineRect, shown, smallFont, color = c.muted](QPainter &p) {
                p.setFont(smallFont);
                p.setPen(color);
                p.drawText(lineRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
            });
            y += stepLineHeight;
        }
    }
    out.height = y;
}

void ChatLog::buildOwner(RowLayout &out, const ChatRow &r, const LogEntry &line, int width) const
{
    const VekColors c = VekColors::of(m_dark);
    const bool own = !line.from || *line.from == QLatin1String("you");
    out.inverted = own;
    const QColor fill = own ? c.ink : c.surface2;
    const QColor ink = own ? c.surface : c.ink;
    const int maxBubble = int(width * 0.82);
    const int inner = maxBubble - 2 * bubblePadX;

    int y = 0;
    if (!own) {
        out.sender = QStringLiteral("от: ") + (m_hooks.nameOf ? m_hooks.nameOf(*line.from) : *line.from);
        const QFont font = nunito(12, 700);
        const QString label = QFontMetricsF(font).elidedText(out.sender, Qt::ElideRight, maxBubble);
        const QRectF labelRect(sideMargin, 0, width, labelHeight - 2);
        out.ops.push_back([labelRect, label, font, color = c.muted](QPainter &p) {
            p.setFont(font);
            p.setPen(color);
            p.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter, label);
        });
        y = labelHeight;
    }

    const Split pics = splitPics(shownText(line));
    const Split files = fileMarks(pics.rest);
    const QString text = files.rest;
    QSize picsSize;
    if (!pics.paths.isEmpty() && m_hooks.picturesSize)
        picsSize = m_hooks.picturesSize(pics.paths, inner);

    // The text, folded when long.
    std::shared_ptr<QTextDocument> doc;
    std::shared_ptr<QTextDocument> link;
    const QFont font = nunito(15.5, 600);
    const bool foldable = text.size() > foldChars;
    const bool expanded = m_expanded.contains(r.key);
    out.foldable = foldable;
    out.folded = foldable && !expanded;
    QString shown = text;
    if (!text.isEmpty()) {
        doc = plainDoc(text, font, inner, 1.38, true);
        if (foldable && !expanded) {
            if (const std::optional<QString> cut = cutAtLine(*doc, text, foldLines)) {
                shown = *cut + QStringLiteral("…");
                doc = plainDoc(shown, font, inner, 1.38, true);
            }
        }
        if (foldable) {
            QFont linkFont = nunito(13, 600);
            linkFont.setUnderline(true);
            link = plainDoc(expanded ? QStringLiteral("Свернуть") : QStringLiteral("Показать целиком"), linkFont, inner, 0);
        }
    }
    out.text = shown;

    int filesH = 0;
    for (const QString &path : files.paths)
        filesH += fileHeight(path, inner);
    int contentW = picsSize.width();
    int contentH = picsSize.height();
    if (doc) {
        contentW = std::max(contentW, int(docWidth(*doc)));
        contentH += (contentH > 0 ? 8 : 0) + int(docHeight(*doc));
        if (link) {
            contentW = std::max(contentW, int(docWidth(*link)));
            contentH += 4 + int(docHeight(*link));
        }
    }
    if (!files.paths.isEmpty()) {
        contentW = inner;
        contentH += (contentH > 0 ? 8 : 0) + filesH + int(files.paths.size() - 1) * 8;
    }
    contentW = std::min(std::max(contentW, 24), inner);
    const QRectF bubble(sideMargin + width - contentW - 2 * bubblePadX, y, contentW + 2 * bubblePadX,
                        contentH + 2 * bubblePadY);
    out.bubble = bubble;
    out.ops.push_back([bubble, fill](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRect(bubble, 18, 18, 6, 18), fill);
    });
    qreal cy = bubble.top() + bubblePadY;
    const qreal cx = bubble.left() + bubblePadX;
    if (!pics.paths.isEmpty()) {
        out.picturesRect = QRectF(cx, cy, picsSize.width(), picsSize.height());
        out.picturePaths = pics.paths;
        cy += picsSize.height() + 8;
    }
    if (doc) {
        const QRectF textRect(cx, cy, contentW, docHeight(*doc));
        out.ops.push_back([doc, at = textRect.topLeft(), ink](QPainter &p) { drawDoc(p, *doc, at, ink); });
        out.texts.push_back({doc, textRect.topLeft()});
        cy += textRect.height();
        if (link) {
            const QRectF linkRect(cx, cy + 4, docWidth(*link), docHeight(*link));
            out.ops.push_back([link, at = linkRect.topLeft(), ink](QPainter &p) { drawDoc(p, *link, at, ink); });
            out.hits.push_back(RowLayout::Hit{RowLayout::Hit::Kind::more, textRect.united(linkRect), {}, {}, {}});
            cy = linkRect.bottom();
        }
        cy += 8;
    }
    for (const QString &path : files.paths) {
        const int fileH = fileHeight(path, inner);
        out.fileRects.append({QRectF(cx, cy, contentW, fileH), path});
        cy += fileH + 8;
    }
    out.darkFiles = own;
    y = int(std::ceil(bubble.bottom()));
    if (line.pending) {
        out.opacity = 0.7;
        out.status = !line.queued      ? QStringLiteral("отправляется…")
                     : m_queuedUnsaved ? QStringLiteral("не сохранено на этом компьютере — не закрывай Vekmora")
                                       : QStringLiteral("ждёт MacBook — отправлю, когда он будет на связи");
        const QFont small = nunito(12, 600);
        const QRectF statusRect(sideMargin, y + 2, width, 16);
        out.ops.push_back([statusRect, status = out.status, small, color = c.muted](QPainter &p) {
            p.setFont(small);
            p.setPen(color);
            p.drawText(statusRect, Qt::AlignRight | Qt::AlignVCenter, status);
        });
        y += 18;
    }
    out.height = y;
}

void ChatLog::buildAgent(RowLayout &out, const LogEntry &line, int width) const
{
    const VekColors c = VekColors::of(m_dark);
    const bool error = line.kind == QLatin1String("error");
    const QString shown = shownText(line);
    const int inner = width - 2 * bubblePadX;
    const qreal cx = sideMargin + bubblePadX;
    qreal cy = bubblePadY + 2;
    out.copyText = shown;
    out.text = shown;

    std::vector<std::function<void(QPainter &)>> content;
    QStringList filePaths;
    if (error) {
        const QFont head = nunito(14, 800);
        const QRectF icon(cx, cy + 1, 16, 16);
        const QRectF label(cx + 22, cy, inner - 22, 18);
        content.push_back([icon, label, head, color = c.red](QPainter &p) {
            paintIcon(p, icons::alert, icon, color, 2);
            p.setFont(head);
            p.setPen(color);
            p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ошибка"));
        });
        cy += 24;
        const auto doc = plainDoc(shown, nunito(15.5, 600), inner, 1.38);
        content.push_back([doc, at = QPointF(cx, cy), ink = c.ink](QPainter &p) { drawDoc(p, *doc, at, ink); });
        out.texts.push_back({doc, QPointF(cx, cy)});
        cy += docHeight(*doc);
    } else {
        const Split files = fileMarks(shown);
        filePaths = files.paths;
        bool first = true;
        for (const Md::Segment &segment : Md::render(files.rest, m_dark)) {
            if (!first)
                cy += segmentGap;
            first = false;
            if (!segment.code) {
                const auto doc = richDoc(segment.text, c, inner);
                const QPointF at(cx, cy);
                content.push_back([doc, at, ink = c.ink](QPainter &p) { drawDoc(p, *doc, at, ink); });
                out.hits.push_back(RowLayout::Hit{RowLayout::Hit::Kind::link, QRectF(at, doc->size()), {}, doc, at});
                out.texts.push_back({doc, at});
                cy += docHeight(*doc);
                continue;
            }
            const qreal indent = segment.depth * 20;
            const QFont mono = monoFont();
            const auto doc = plainDoc(segment.text, mono, inner - indent - 20 - 26, 0, true);
            const QRectF box(cx + indent, cy, inner - indent, docHeight(*doc) + 20);
            const QRectF copy(box.right() - 28, box.top() + 6, 22, 22);
            content.push_back([box, copy, doc, c](QPainter &p) {
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath frame;
                frame.addRoundedRect(box, 10, 10);
                p.fillPath(frame, c.surface2);
                drawDoc(p, *doc, box.topLeft() + QPointF(10, 10), c.ink);
                paintIcon(p, icons::copy, copy.adjusted(3, 3, -3, -3), c.muted, 1.8);
            });
            out.hits.push_back(RowLayout::Hit{RowLayout::Hit::Kind::copyCode, copy, segment.text, {}, {}});
            out.texts.push_back({doc, box.topLeft() + QPointF(10, 10)});
            cy += box.height();
        }
    }
    if (m_hooks.makeFile) {
        for (const QString &path : filePaths) {
            const int fileH = fileHeight(path, inner);
            cy += 8;
            out.fileRects.append({QRectF(cx, cy, inner, fileH), path});
            cy += fileH;
        }
    }
    if (line.at > 0) {
        out.at = line.at;
        out.timeRect = QRectF(cx, cy + 4, inner, timeHeight - 4);
        cy += timeHeight;
    }
    const QRectF bubble(sideMargin, 0, width, std::ceil(cy + bubblePadY));
    out.bubble = bubble;
    const QColor fill = error ? withAlpha(c.red, 0.10) : c.surface;
    const QColor border = error ? withAlpha(c.red, 0.40) : c.line;
    out.ops.push_back([bubble, fill, border](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = roundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18, 18, 6);
        p.fillPath(path, fill);
        p.setPen(QPen(border, 1));
        p.drawPath(path);
    });
    for (auto &op : content)
        out.ops.push_back(std::move(op));
    out.hits.push_back(RowLayout::Hit{RowLayout::Hit::Kind::bubble, bubble, {}, {}, {}});
    out.height = int(bubble.height());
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

// ---------------------------------------------------------------------------------------
// Pointer

int ChatLog::hitRow(QPoint point, QPointF *inRow) const
{
    for (int i = visibleRows().first; i >= 0 && i <= visibleRows().second; ++i) {
        const QRect rect = rowRect(i);
        if (rect.contains(point)) {
            if (inRow)
                *inRow = QPointF(point - rect.topLeft());
            return i;
        }
    }
    return -1;
}

void ChatLog::clickAt(QPoint point)
{
    QPointF at;
    const int row = hitRow(point, &at);
    if (row < 0)
        return;
    ensureLayout(row);
    const RowLayout layout = *m_items.at(row).layout;
    for (const RowLayout::Hit &hit : layout.hits) {
        if (!hit.rect.contains(at))
            continue;
        switch (hit.kind) {
        case RowLayout::Hit::Kind::fold:
            toggleGroup(row);
            return;
        case RowLayout::Hit::Kind::more:
            toggleExpanded(row);
            return;
        case RowLayout::Hit::Kind::copyCode:
            QGuiApplication::clipboard()->setText(hit.text);
            toast(QStringLiteral("Скопировано"), 1000);
            return;
        case RowLayout::Hit::Kind::link: {
            const QString href = hit.doc->documentLayout()->anchorAt(at - hit.origin);
            if (!href.isEmpty()) {
                Md::openLink(href);
                return;
            }
            break;
        }
        case RowLayout::Hit::Kind::bubble:
            break;
        }
    }
}

QString ChatLog::copyText(int row)
{
    return layoutOf(row).copyText;
}

bool ChatLog::copyRow(int row)
{
    const QString text = copyText(row);
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    toast(QStringLiteral("Скопировано"), 1000);
    return true;
}

void ChatLog::startPress(QPoint point)
{
    m_pressAt = point;
    m_pressLong = false;
    delete m_longPress.data();
    m_longPress = Clock::get()->alarm(longPressMs, this);
    connect(m_longPress, &Alarm::rang, this, [this] {
        const int row = hitRow(m_pressAt, nullptr);
        if (row >= 0 && copyRow(row))
            m_pressLong = true;
    });
}

// ---------------------------------------------------------------------------------------
// Selecting text

QRectF RowLayout::Text::rect() const
{
    return QRectF(origin, doc->size());
}

int ChatLog::rowOfKey(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (m_items.at(i).row.key == key)
            return i;
    return -1;
}

ChatLog::TextHit ChatLog::textAt(QPoint point, int onlyRow, int onlyText)
{
    TextHit out;
    QPointF at;
    out.row = onlyRow;
    if (onlyRow < 0) {
        out.row = hitRow(point, &at);
        if (out.row < 0)
            return out;
    } else {
        at = QPointF(point - rowRect(onlyRow).topLeft());
    }
    ensureLayout(out.row);
    const std::vector<RowLayout::Text> &texts = m_items.at(out.row).layout->texts;
    for (int i = 0; i < int(texts.size()); ++i) {
        const RowLayout::Text &text = texts.at(size_t(i));
        // While a selection is dragged the point may leave its text: the nearest position
        // in that text answers.
        if (onlyText >= 0 ? i != onlyText : !text.rect().contains(at))
            continue;
        out.text = i;
        out.position = text.doc->documentLayout()->hitTest(at - text.origin, Qt::FuzzyHit);
        if (out.position < 0)
            out.position = at.y() < text.origin.y() ? 0 : text.doc->characterCount() - 1;
        return out;
    }
    return out;
}

std::shared_ptr<QTextDocument> ChatLog::selectedDoc() const
{
    const int row = rowOfKey(m_selection.rowKey);
    if (row < 0 || !m_items.at(row).layout)
        return {};
    const std::vector<RowLayout::Text> &texts = m_items.at(row).layout->texts;
    if (m_selection.text < 0 || m_selection.text >= int(texts.size()))
        return {};
    return texts.at(size_t(m_selection.text)).doc;
}

QString ChatLog::selectedText() const
{
    const std::shared_ptr<QTextDocument> doc = selectedDoc();
    if (!doc || m_selection.anchor == m_selection.position)
        return {};
    const int last = doc->characterCount() - 1;
    QTextCursor cursor(doc.get());
    cursor.setPosition(std::clamp(m_selection.anchor, 0, last));
    cursor.setPosition(std::clamp(m_selection.position, 0, last), QTextCursor::KeepAnchor);
    return cursor.selection().toPlainText();
}

void ChatLog::clearSelection()
{
    if (m_selection.rowKey.isEmpty())
        return;
    m_selection = {};
    viewport()->update();
}

void ChatLog::paintSelection(QPainter &painter, int row, QPoint rowTop)
{
    const RowLayout &layout = *m_items.at(row).layout;
    if (m_selection.text < 0 || m_selection.text >= int(layout.texts.size()) || m_selection.anchor == m_selection.position)
        return;
    const RowLayout::Text &text = layout.texts.at(size_t(m_selection.text));
    const int last = text.doc->characterCount() - 1;
    const int from = std::clamp(std::min(m_selection.anchor, m_selection.position), 0, last);
    const int to = std::clamp(std::max(m_selection.anchor, m_selection.position), 0, last);
    // The selected stretch of each line, so that only the selected letters are drawn again.
    QRegion region;
    for (QTextBlock block = text.doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const QTextLayout *lines = block.layout();
        const QPointF blockAt = text.doc->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int start = std::max(from - block.position(), line.textStart());
            const int end = std::min(to - block.position(), line.textStart() + line.textLength());
            if (start > end || (start == end && end < line.textStart() + line.textLength()))
                continue;
            const qreal x1 = line.cursorToX(start);
            const qreal x2 = end > start ? line.cursorToX(end) : x1 + 4; // a selected line break
            const QRectF part(QPointF(std::min(x1, x2), line.y()) + blockAt, QPointF(std::max(x1, x2), line.y() + line.height()) + blockAt);
            region += part.translated(text.origin + rowTop).toAlignedRect();
        }
    }
    const QPalette palette = this->palette();
    painter.save();
    painter.setClipRegion(region);
    painter.fillRect(region.boundingRect(), palette.color(QPalette::Highlight));
    painter.translate(text.origin + rowTop);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, palette.color(QPalette::HighlightedText));
    QTextCursor cursor(text.doc.get());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(palette.color(QPalette::HighlightedText));
    context.selections.append({cursor, format});
    text.doc->documentLayout()->draw(&painter, context);
    painter.restore();
}

void ChatLog::copySelection()
{
    const QString text = selectedText();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    toast(QStringLiteral("Скопировано"), 1000);
}

// ---------------------------------------------------------------------------------------
// Pointer and keys

void ChatLog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    startPress(point);
    const TextHit hit = textAt(point);
    if (hit.position < 0) {
        clearSelection();
        return;
    }
    m_selection = {m_items.at(hit.row).row.key, hit.text, hit.position, hit.position};
    m_selecting = true;
    viewport()->update();
}

void ChatLog::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_longPress && (point - m_pressAt).manhattanLength() > 8)
        delete m_longPress.data();
    if (m_selecting && (event->buttons() & Qt::LeftButton) && (point - m_pressAt).manhattanLength() > 8) {
        const int row = rowOfKey(m_selection.rowKey);
        const TextHit hit = row >= 0 ? textAt(point, row, m_selection.text) : TextHit{};
        if (hit.position >= 0 && hit.position != m_selection.position) {
            m_selection.position = hit.position;
            viewport()->update();
        }
        viewport()->setCursor(Qt::IBeamCursor);
        return;
    }
    QPointF at;
    const int row = hitRow(point, &at);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (row >= 0 && m_items.at(row).layout) {
        const RowLayout &layout = *m_items.at(row).layout;
        for (const RowLayout::Hit &hit : layout.hits) {
            if (!hit.rect.contains(at))
                continue;
            if (hit.kind == RowLayout::Hit::Kind::link) {
                if (!hit.doc->documentLayout()->anchorAt(at - hit.origin).isEmpty())
                    shape = Qt::PointingHandCursor;
            } else if (hit.kind != RowLayout::Hit::Kind::bubble) {
                shape = Qt::PointingHandCursor;
            }
            break;
        }
        if (shape == Qt::ArrowCursor)
            for (const RowLayout::Text &text : layout.texts)
                if (text.rect().contains(at))
                    shape = Qt::IBeamCursor;
    }
    viewport()->setCursor(shape);
}

void ChatLog::mouseReleaseEvent(QMouseEvent *event)
{
    delete m_longPress.data();
    m_selecting = false;
    if (event->button() != Qt::LeftButton || m_pressLong) {
        m_pressLong = false;
        return;
    }
    const QString selected = selectedText();
    if (!selected.isEmpty()) {
        // The log takes the keys so that Ctrl+C copies; the desktop's middle-click copy too.
        setFocus(Qt::MouseFocusReason);
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->setText(selected, QClipboard::Selection);
        return;
    }
    if ((event->position().toPoint() - m_pressAt).manhattanLength() <= 8)
        clickAt(event->position().toPoint());
}

void ChatLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects the word under the pointer.
    const TextHit hit = textAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || hit.position < 0)
        return;
    QTextCursor cursor(m_items.at(hit.row).layout->texts.at(size_t(hit.text)).doc.get());
    cursor.setPosition(hit.position);
    cursor.select(QTextCursor::WordUnderCursor);
    m_selection = {m_items.at(hit.row).row.key, hit.text, cursor.anchor(), cursor.position()};
    setFocus(Qt::MouseFocusReason);
    viewport()->update();
}

void ChatLog::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy && !selectedText().isEmpty()) {
        copySelection();
        return;
    }
    if (event->key() == Qt::Key_Escape && !m_selection.rowKey.isEmpty()) {
        clearSelection();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ChatLog::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = hitRow(event->pos(), nullptr);
    const bool selected = !selectedText().isEmpty();
    if (!selected && (row < 0 || copyText(row).isEmpty()))
        return;
    QMenu menu(this);
    if (selected)
        menu.addAction(QStringLiteral("Копировать выделенное"), this, [this] { copySelection(); });
    if (row >= 0 && !copyText(row).isEmpty())
        menu.addAction(QStringLiteral("Копировать"), this, [this, row] { copyRow(row); });
    menu.exec(event->globalPos());
}

} // namespace vek
