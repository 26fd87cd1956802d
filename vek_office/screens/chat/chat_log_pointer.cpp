// The chat log's pointer and keys: a click on a row's hit regions (fold, more, copy code,
// link), the long press that copies a bubble, selecting a text with the mouse or a double
// click, and copying the selection (Ctrl+C, the context menu, the desktop's selection).

#include "vek_office/screens/chat/chat_log.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/toast.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

namespace vek {

namespace {

constexpr qint64 longPressMs = 500;

} // namespace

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
