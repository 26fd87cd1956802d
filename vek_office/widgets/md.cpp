#include "vek_office/widgets/md.h"

#include "vek_office/gui/palette.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/copy_box.h"
#include "vek_office/widgets/long_words.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include <md4c.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vek {

namespace {

constexpr int blockGap = 9;
constexpr int listIndent = 20;

// Bounds that keep rendering linear whatever an agent writes (mail and logs quote deeply).
// Qt lays out every quote level as a nested table, at twice the time per level: deeper
// quotes continue at the last level drawn, and past a number of quotes in one text the
// rest show their text without a frame.
constexpr int kQuoteLevels = 3;
constexpr int kQuoteTables = 48;
// Formatting spans nested deeper than this (a run of thousands of emphasis marks) keep
// their text without further formatting.
constexpr int kSpanLevels = 8;
// A table's cells past this column join the last one, separated by " | ".
constexpr int kTableColumns = 16;
// Text past this many characters is shown plainly in a copy box: selectable and
// copyable, laid out without rich text.
constexpr qsizetype kRichChars = 6 * 1024;

QString cssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QString pt(qreal px)
{
    return QString::number(px * 0.75, 'f', 3) + QStringLiteral("pt");
}

// Walks md4c's events and writes rich text for Qt's text document, cutting it into
// segments at every code block so that the block can be a CopyBox of its own.
class Builder {
public:
    explicit Builder(const VekColors &colors) : c(colors) {}

    QList<Md::Segment> run(const QString &markdown)
    {
        const qsizetype cut = richEnd(markdown);
        const QByteArray utf8 = QStringView(markdown).left(cut).toUtf8();
        MD_PARSER parser{};
        parser.abi_version = 0;
        // No raw HTML: agent text that looks like a tag is shown as text.
        parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
        parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
            return static_cast<Builder *>(self)->enterBlock(type, detail);
        };
        parser.leave_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
            return static_cast<Builder *>(self)->leaveBlock(type, detail);
        };
        parser.enter_span = [](MD_SPANTYPE type, void *detail, void *self) {
            return static_cast<Builder *>(self)->enterSpan(type, detail);
        };
        parser.leave_span = [](MD_SPANTYPE type, void *detail, void *self) {
            return static_cast<Builder *>(self)->leaveSpan(type, detail);
        };
        parser.text = [](MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *self) {
            return static_cast<Builder *>(self)->onText(type, QString::fromUtf8(text, qsizetype(size)));
        };
        md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, this);
        flush();
        const QString rest = markdown.mid(cut).trimmed();
        if (!rest.isEmpty())
            segments.append({true, rest, 0});
        return segments;
    }

private:
    // Where the rich part of markdown ends: all of it when short, else the end of the
    // last line that starts within the limit (or the limit itself in one long line).
    static qsizetype richEnd(const QString &markdown)
    {
        if (markdown.size() <= kRichChars)
            return markdown.size();
        const qsizetype lineEnd = markdown.lastIndexOf(QLatin1Char('\n'), kRichChars);
        if (lineEnd > 0)
            return lineEnd;
        qsizetype cut = kRichChars;
        if (markdown.at(cut - 1).isHighSurrogate())
            --cut;
        return cut;
    }

    // An open container (list or quote) that a code block cuts through: closed before the
    // box and opened again after it.
    struct Container {
        QString open;
        QString close;
        bool orderedList = false;
        unsigned next = 1; // the number of the next item of an ordered list
    };

    int enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        wordRun = 0;
        switch (type) {
        case MD_BLOCK_DOC:
            break;
        case MD_BLOCK_P:
            html += QStringLiteral("<p style=\"%1\">").arg(blockMargin());
            break;
        case MD_BLOCK_H: {
            const unsigned level = static_cast<MD_BLOCK_H_DETAIL *>(detail)->level;
            html += QStringLiteral("<p style=\"%1%2\">").arg(blockMargin(headingTop(level)), headingStyle(level));
            break;
        }
        case MD_BLOCK_QUOTE: {
            Container quote;
            if (++quoteLevel > kQuoteLevels || quoteTables >= kQuoteTables) {
                containers.append(quote); // flattened: nothing to open or close
                break;
            }
            ++quoteTables;
            quote.open = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" style=\"%1\"><tr>"
                                        "<td width=\"3\" style=\"background-color: %2;\"></td>"
                                        "<td style=\"padding-left: 10px;\">")
                             .arg(blockMargin(), cssColor(c.accent));
            quote.close = QStringLiteral("</td></tr></table>");
            openContainer(quote);
            break;
        }
        case MD_BLOCK_UL:
        case MD_BLOCK_OL: {
            Container list;
            list.orderedList = type == MD_BLOCK_OL;
            if (list.orderedList)
                list.next = static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start;
            list.close = list.orderedList ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
            list.open = listOpen(list);
            openContainer(list);
            break;
        }
        case MD_BLOCK_LI: {
            const auto *li = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            html += QStringLiteral("<li>");
            if (li->is_task)
                html += (li->task_mark == ' ') ? QStringLiteral("☐ ") : QStringLiteral("☑ ");
            break;
        }
        case MD_BLOCK_HR:
            html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"%1\">"
                                   "<tr><td height=\"1\" style=\"background-color: %2;\"></td></tr></table>")
                        .arg(blockMargin(), cssColor(c.line));
            break;
        case MD_BLOCK_CODE:
            flush();
            inCode = true;
            code.clear();
            break;
        case MD_BLOCK_HTML:
            break; // not produced with raw HTML off
        case MD_BLOCK_TABLE:
            html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\" "
                                   "style=\"border-collapse: collapse; border-style: solid; border-color: %1; %2\">")
                        .arg(cssColor(c.line), blockMargin());
            break;
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
            break;
        case MD_BLOCK_TR:
            html += QStringLiteral("<tr>");
            column = 0;
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            if (++column > kTableColumns) {
                html += QStringLiteral(" | ");
                break;
            }
            const bool head = type == MD_BLOCK_TH;
            html += QStringLiteral("<td style=\"padding: 6px 7px; border: 1px solid %1; font-size: %2; font-weight: %3;%4\"%5>")
                        .arg(cssColor(c.line), pt(13.5), head ? QStringLiteral("800") : QStringLiteral("600"),
                             head ? QString() : QStringLiteral(" line-height: 130%;"),
                             alignOf(static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align));
            break;
        }
        }
        if (type != MD_BLOCK_DOC && type != MD_BLOCK_LI && type != MD_BLOCK_TR && type != MD_BLOCK_TH &&
            type != MD_BLOCK_TD && type != MD_BLOCK_THEAD && type != MD_BLOCK_TBODY)
            ++blocksInSegment;
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type, void *)
    {
        wordRun = 0;
        switch (type) {
        case MD_BLOCK_P:
        case MD_BLOCK_H:
            html += QStringLiteral("</p>");
            break;
        case MD_BLOCK_QUOTE:
            --quoteLevel;
            html += containers.takeLast().close;
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            html += containers.takeLast().close;
            break;
        case MD_BLOCK_LI:
            html += QStringLiteral("</li>");
            if (!containers.isEmpty() && containers.last().orderedList)
                ++containers.last().next;
            break;
        case MD_BLOCK_CODE: {
            inCode = false;
            // The box holds the block's text without its trailing white space.
            qsizetype end = code.size();
            while (end > 0 && code.at(end - 1).isSpace())
                --end;
            const auto drawn = std::count_if(containers.cbegin(), containers.cend(),
                                             [](const Container &open) { return !open.open.isEmpty(); });
            segments.append({true, code.left(end), int(drawn)});
            // What follows continues inside the same lists and quotes.
            for (Container &open : containers) {
                if (open.orderedList)
                    open.open = listOpen(open);
                html += open.open;
            }
            // The view's own spacing separates the box from what follows.
            blocksInSegment = 0;
            break;
        }
        case MD_BLOCK_TABLE:
            html += QStringLiteral("</table>");
            break;
        case MD_BLOCK_TR:
            // The last cell drawn stays open while later cells join it.
            html += column >= kTableColumns ? QStringLiteral("</td></tr>") : QStringLiteral("</tr>");
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            if (column < kTableColumns)
                html += QStringLiteral("</td>");
            break;
        default:
            break;
        }
        return 0;
    }

    int enterSpan(MD_SPANTYPE type, void *detail)
    {
        if (++spanLevel > kSpanLevels)
            return 0;
        switch (type) {
        case MD_SPAN_EM:
            html += QStringLiteral("<i>");
            break;
        case MD_SPAN_STRONG:
            html += QStringLiteral("<span style=\"font-weight: 800;\">");
            break;
        case MD_SPAN_A: {
            const auto *a = static_cast<MD_SPAN_A_DETAIL *>(detail);
            QString href = QString::fromUtf8(a->href.text, qsizetype(a->href.size));
            if (href.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                href.prepend(QStringLiteral("http://"));
            html += QStringLiteral("<a href=\"%1\">").arg(href.toHtmlEscaped());
            break;
        }
        case MD_SPAN_CODE:
            html += QStringLiteral("<span style=\"font-family: 'Menlo', 'monospace'; font-size: %1; "
                                   "background-color: %2;\">")
                        .arg(pt(13), cssColor(c.surface2));
            break;
        case MD_SPAN_DEL:
            html += QStringLiteral("<s>");
            break;
        case MD_SPAN_U:
            html += QStringLiteral("<u>");
            break;
        default:
            break; // pictures show their alternative text; the rest is not enabled
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type, void *)
    {
        if (spanLevel-- > kSpanLevels)
            return 0;
        switch (type) {
        case MD_SPAN_EM:
            html += QStringLiteral("</i>");
            break;
        case MD_SPAN_STRONG:
        case MD_SPAN_CODE:
            html += QStringLiteral("</span>");
            break;
        case MD_SPAN_A:
            html += QStringLiteral("</a>");
            break;
        case MD_SPAN_DEL:
            html += QStringLiteral("</s>");
            break;
        case MD_SPAN_U:
            html += QStringLiteral("</u>");
            break;
        default:
            break;
        }
        return 0;
    }

    int onText(MD_TEXTTYPE type, const QString &text)
    {
        if (inCode) {
            code += type == MD_TEXT_NULLCHAR ? QString(QChar::ReplacementCharacter) : text;
            return 0;
        }
        switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            // A single line break in a paragraph stays a line break.
            html += QStringLiteral("<br/>");
            break;
        case MD_TEXT_NULLCHAR:
            html += QChar(QChar::ReplacementCharacter);
            break;
        case MD_TEXT_ENTITY:
            // A well-formed entity (md4c checked it) cannot open a tag.
            html += text;
            break;
        default:
            // Long words get places where a line may break: the view is never wider than
            // its room, and lays out in time linear in the text.
            html += breakLongWords(text, &wordRun).toHtmlEscaped();
            return 0;
        }
        wordRun = 0;
        return 0;
    }

    void openContainer(const Container &container)
    {
        html += container.open;
        containers.append(container);
    }

    QString listOpen(const Container &list) const
    {
        const QString margin = QStringLiteral("margin-top: %1px; margin-bottom: 0; -qt-list-indent: 1;")
                                   .arg(containers.isEmpty() && blocksInSegment > 0 ? blockGap : 0);
        return list.orderedList ? QStringLiteral("<ol start=\"%1\" style=\"%2\">").arg(list.next).arg(margin)
                                : QStringLiteral("<ul style=\"%1\">").arg(margin);
    }

    // Blocks at the top of a segment sit flush; later ones keep the 9-point gap.
    QString blockMargin(int extraTop = 0) const
    {
        const int top = (blocksInSegment > 0 ? blockGap : 0) + extraTop;
        return QStringLiteral("margin-top: %1px; margin-bottom: 0;").arg(top);
    }

    static int headingTop(unsigned level) { return level <= 2 ? 6 : level == 3 ? 4 : 0; }

    static QString headingStyle(unsigned level)
    {
        static const qreal sizes[] = {19, 17.5, 16, 15.5};
        if (level > 4)
            return QStringLiteral(" font-weight: 800;");
        return QStringLiteral(" font-size: %1; font-weight: 800;%2")
            .arg(pt(sizes[level - 1]), level <= 3 ? QStringLiteral(" line-height: 125%;") : QString());
    }

    static QString alignOf(MD_ALIGN align)
    {
        switch (align) {
        case MD_ALIGN_CENTER:
            return QStringLiteral(" align=\"center\"");
        case MD_ALIGN_RIGHT:
            return QStringLiteral(" align=\"right\"");
        default:
            return {};
        }
    }

    void flush()
    {
        for (auto it = containers.crbegin(); it != containers.crend(); ++it)
            html += it->close;
        if (showsAnything(html))
            segments.append({false, html, 0});
        html.clear();
        blocksInSegment = 0;
    }

    // False for the bare frame of a list or quote that a code block cut before any text
    // (a list item that opens with code): it would show an empty bullet.
    static bool showsAnything(const QString &html)
    {
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        return html.contains(QLatin1String("<table")) || !QString(html).remove(tag).trimmed().isEmpty();
    }

    const VekColors &c;
    QList<Md::Segment> segments;
    QList<Container> containers;
    QString html;
    QString code;
    bool inCode = false;
    int blocksInSegment = 0;
    int quoteLevel = 0;
    int quoteTables = 0; // quote frames opened so far
    int spanLevel = 0;
    int column = 0; // the table cell being written, from 1
    qsizetype wordRun = 0; // letters since the last place a line may break
};

// One rich-text segment: as wide as the view, as tall as its text, links followed on a tap.
class MdText final : public QWidget {
public:
    MdText(const QString &html, QWidget *parent) : QWidget(parent)
    {
        const VekColors &c = VekTheme::vek(parent);
        m_doc.setDocumentMargin(0);
        m_doc.setIndentWidth(listIndent);
        m_doc.setDefaultFont(nunito(15.5, 600));
        m_doc.setDefaultStyleSheet(QStringLiteral("a { color: %1; text-decoration: underline; } "
                                                  "p, li { line-height: 142%; }")
                                       .arg(cssColor(c.blue)));
        m_doc.setHtml(html);
        m_ink = c.ink;
        setMouseTracking(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        // Layouts ask for a few widths over and over while they settle; each new width
        // lays the whole text out again, so the answers are kept.
        for (const auto &[w, h] : m_heights)
            if (w == width)
                return h;
        layOut(width);
        const int height = int(std::ceil(m_doc.size().height()));
        m_heights[m_nextHeight] = {width, height};
        m_nextHeight = (m_nextHeight + 1) % m_heights.size();
        return height;
    }

    // Neither asks for a layout of its own: before the first width the view has no wish,
    // after it the text as laid out then (as wide as its widest line, as tall as it is).
    QSize sizeHint() const override
    {
        if (m_doc.textWidth() < 0)
            return {};
        return {std::max(int(std::ceil(m_doc.idealWidth())), 1), heightForWidth(int(m_doc.textWidth()))};
    }

    QSize minimumSizeHint() const override
    {
        return {40, m_doc.textWidth() < 0 ? 0 : heightForWidth(int(m_doc.textWidth()))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        layOut(width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, m_ink);
        m_doc.documentLayout()->draw(&painter, context);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const bool onLink = !anchorAt(event->position()).isEmpty();
        setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void mousePressEvent(QMouseEvent *event) override { m_pressed = anchorAt(event->position()); }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QString href = anchorAt(event->position());
        if (!href.isEmpty() && href == m_pressed)
            Md::openLink(href);
        m_pressed.clear();
    }

private:
    // Lays the text out for a width, unless it already is: the document itself lays it
    // out again on every change of its width, the same width too.
    void layOut(int width) const
    {
        if (m_doc.textWidth() != width)
            m_doc.setTextWidth(width);
    }

    QString anchorAt(QPointF pos) const
    {
        layOut(width());
        return m_doc.documentLayout()->anchorAt(pos);
    }

    mutable QTextDocument m_doc;
    mutable std::array<std::pair<int, int>, 4> m_heights{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}}; // width, height
    mutable std::size_t m_nextHeight = 0;
    QColor m_ink;
    QString m_pressed;
};

} // namespace

Md::Md(const QString &markdown, QWidget *parent) : QWidget(parent), m_markdown(markdown), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(blockGap);
    VekTheme::follow(this, [this] { rebuild(); });
}

void Md::setMarkdown(const QString &markdown)
{
    if (markdown == m_markdown)
        return;
    m_markdown = markdown;
    rebuild();
}

QList<Md::Segment> Md::render(const QString &markdown, bool dark)
{
    return Builder(VekColors::of(dark)).run(markdown);
}

void Md::rebuild()
{
    const bool dark = VekTheme::vek(this).dark;
    // A theme change while the view is hidden or unchanged is common; rebuild only when
    // the text or the palette differs from what is shown.
    const QString key = m_markdown + (dark ? QStringLiteral("\x01d") : QStringLiteral("\x01l"));
    if (key == m_shown)
        return;
    m_shown = key;

    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    for (const Segment &segment : render(m_markdown, dark)) {
        if (!segment.code) {
            m_layout->addWidget(new MdText(segment.text, this));
            continue;
        }
        auto *box = new CopyBox(segment.text, this);
        if (segment.depth == 0) {
            m_layout->addWidget(box);
            continue;
        }
        // A code block inside a list or a quote keeps its indent.
        auto *row = new QHBoxLayout;
        row->setContentsMargins(segment.depth * listIndent, 0, 0, 0);
        row->addWidget(box);
        m_layout->addLayout(row);
    }
}

QList<CopyBox *> Md::copyBoxes() const
{
    return findChildren<CopyBox *>();
}

QStringList Md::htmlBlocks() const
{
    QStringList out;
    for (const Segment &segment : render(m_markdown, VekTheme::vek(this).dark)) {
        if (!segment.code)
            out << segment.text;
    }
    return out;
}

bool Md::openLink(const QString &href)
{
    if (href.isEmpty())
        return false;
    const QUrl url(href, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto")))
        return false;
    Browser *browser = Browser::get();
    return browser && browser->open(url);
}

} // namespace vek
