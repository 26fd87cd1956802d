#include "vek_office/screens/chat/chat_row_builder.h"

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace vek {

namespace {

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

ChatRowBuilder::ChatRowBuilder(const QList<LogEntry> &lines, const ChatLog::Hooks &hooks,
                               std::function<int(const QString &path, int width)> fileHeight, bool dark,
                               bool queuedUnsaved)
    : m_lines(lines), m_hooks(hooks), m_fileHeight(std::move(fileHeight)), m_dark(dark), m_queuedUnsaved(queuedUnsaved)
{
}

void ChatRowBuilder::buildSteps(RowLayout &out, const ChatRow &r, bool opened, bool running, int width) const
{
    const VekColors c = VekColors::of(m_dark);
    const QList<StepLine> steps = stepLines(m_lines, r.first, r.count);
    out.title = stepTitle(m_lines, r.first, r.count, steps, running);
    out.foldable = steps.size() >= 2;
    const bool open = out.foldable && opened;
    out.folded = out.foldable && !open;

    const int x = ChatLog::sideMargin;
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

void ChatRowBuilder::buildOwner(RowLayout &out, const LogEntry &line, bool expanded, int width) const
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
        const QRectF labelRect(ChatLog::sideMargin, 0, width, labelHeight - 2);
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
    const bool foldable = text.size() > ChatLog::foldChars;
    out.foldable = foldable;
    out.folded = foldable && !expanded;
    QString shown = text;
    if (!text.isEmpty()) {
        doc = plainDoc(text, font, inner, 1.38, true);
        if (foldable && !expanded) {
            if (const std::optional<QString> cut = cutAtLine(*doc, text, ChatLog::foldLines)) {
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
    const QRectF bubble(ChatLog::sideMargin + width - contentW - 2 * bubblePadX, y, contentW + 2 * bubblePadX,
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
        const QRectF statusRect(ChatLog::sideMargin, y + 2, width, 16);
        out.ops.push_back([statusRect, status = out.status, small, color = c.muted](QPainter &p) {
            p.setFont(small);
            p.setPen(color);
            p.drawText(statusRect, Qt::AlignRight | Qt::AlignVCenter, status);
        });
        y += 18;
    }
    out.height = y;
}

void ChatRowBuilder::buildAgent(RowLayout &out, const LogEntry &line, int width) const
{
    const VekColors c = VekColors::of(m_dark);
    const bool error = line.kind == QLatin1String("error");
    const QString shown = shownText(line);
    const int inner = width - 2 * bubblePadX;
    const qreal cx = ChatLog::sideMargin + bubblePadX;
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
    const QRectF bubble(ChatLog::sideMargin, 0, width, std::ceil(cy + bubblePadY));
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

} // namespace vek
