#pragma once

// The chat's log: one painted list of rows (messages and step groups), newest at the
// bottom. No widget per row: each row is laid out once into a RowLayout (texts, step
// lines, frame, hit regions) kept under a key made of the width, the palette's brightness,
// the row's key and its fold flags, and its still parts are painted once into a pixmap
// that every frame only copies. Only the parts that move (relative times, the spinner of
// the running group) are drawn on top each frame.
//
// The list opens on its newest rows and stays anchored at the bottom: the rows in view
// are laid out first, the rest are measured in small slices while the app is idle, and a
// change of height above the view never moves what is shown. Pictures and file cards are
// child widgets, made only for rows that come into view and kept with their row's key.
//
// ChatRowBuilder (chat_row_builder.h) lays a row out; chat_log_pointer.cpp holds what the
// pointer and the keys do: clicks, the long press that copies, selecting and copying text.

#include "vek_office/core/records/models.h"
#include "vek_office/screens/chat/chat_rows.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTextDocument;
class QVariantAnimation;

namespace vek {

class Alarm;

// One row laid out at one width and palette: what is painted, where it reacts to the
// pointer, and where its child widgets go. Row-relative coordinates.
struct RowLayout {
    QString key; // the layout key it was made under
    int height = 0;
    qreal opacity = 1; // pending lines are dimmed

    // The still drawing, in order; painted once into a pixmap.
    std::vector<std::function<void(QPainter &)>> ops;

    struct Hit {
        enum class Kind { fold, more, copyCode, link, bubble };
        Kind kind = Kind::bubble;
        QRectF rect;
        QString text; // the code of a copy button
        std::shared_ptr<QTextDocument> doc; // the text whose links to look up
        QPointF origin;
    };
    std::vector<Hit> hits; // front first

    QRectF bubble;
    QString copyText; // what a long press copies; empty for the owner's bubbles

    std::optional<QRectF> picturesRect;
    QStringList picturePaths;
    QList<std::pair<QRectF, QString>> fileRects;
    bool darkFiles = false;

    // Parts drawn each frame.
    qint64 at = 0;     // the relative time under an agent's bubble, when above 0
    QRectF timeRect;
    bool spinner = false;
    QRectF spinnerRect;

    // What the row says, for tests and the accessibility text.
    QString title;
    QStringList lines;
    bool foldable = false;
    bool folded = false;
    QString sender;     // "от: …" label, empty for none
    QString status;     // a pending line's status text
    bool inverted = false;
    QString text;       // the message text as shown (collapsed or whole)

    // The texts the owner can select with the mouse, in reading order.
    struct Text {
        std::shared_ptr<QTextDocument> doc;
        QPointF origin;
        QRectF rect() const;
    };
    std::vector<Text> texts;

    QPixmap pixmap;     // the still drawing, made at first paint
};

class ChatLog final : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What the log asks of the chat around it.
    struct Hooks {
        // The name shown as "от: …" for a sender id.
        std::function<QString(const QString &senderId)> nameOf;
        // The thumbnails of a message's picture markers (a child of parent), and the size
        // they take at most `width` wide.
        std::function<QWidget *(const QStringList &paths, QWidget *parent)> makePictures;
        std::function<QSize(const QStringList &paths, int width)> picturesSize;
        // The card of a file marker (a child of parent) and its height at a width until a
        // card of that file has measured itself (cards grow with a preview or a timeline).
        std::function<QWidget *(const QString &path, bool dark, QWidget *parent)> makeFile;
        std::function<int(int width)> fileHeight;
    };

    static constexpr int sideMargin = 14;
    static constexpr int edgeMargin = 12;
    static constexpr int rowGap = 10;
    static constexpr int foldChars = 320;
    static constexpr int foldLines = 12;

    explicit ChatLog(Hooks hooks, QWidget *parent = nullptr);
    ~ChatLog() override;

    // The lines to show (the store's copy; kept, never changed). running: the newest row,
    // when it is a step group, is the agent's current work.
    void setLines(const QList<LogEntry> &lines, bool running);
    // Queued lines say that they wait in memory only (the disk would not take them); set
    // before the lines it applies to.
    void setQueuedUnsaved(bool unsaved) { m_queuedUnsaved = unsaved; }
    const QList<LogEntry> &lines() const { return m_lines; }
    const QList<ChatRow> &rows() const { return m_rows; }
    bool running() const { return m_running; }

    // Step groups the owner unfolded, by forward row index.
    bool isOpen(int row) const { return m_open.contains(row); }
    void toggleGroup(int row);
    // Long owner texts the owner unfolded, by row key.
    bool isExpanded(const QString &key) const { return m_expanded.contains(key); }
    void toggleExpanded(int row);

    // -- what the list shows (tests, the chat view)
    // The row's rectangle in viewport coordinates (laid out or estimated).
    QRect rowRect(int row) const;
    // The row laid out now (lays it out when needed).
    const RowLayout &layoutOf(int row);
    // The title of a step group row, its step lines as shown, whether it folds.
    QString stepsTitle(int row);
    QStringList stepsShown(int row);
    bool foldable(int row);
    // Rows laid out since the log was made (a measure of the cache's work).
    quint64 layoutsMade() const { return m_layoutsMade; }
    // Rows whose height is measured, not guessed.
    int measured() const;
    bool atBottom() const;
    void scrollToBottom();
    // The text a copy of the row gives (agents' bubbles), empty when it has none.
    QString copyText(int row);
    // Copies the row's text to the clipboard and confirms it with "Скопировано".
    bool copyRow(int row);
    // Clicks the row at a point of the viewport (tests drive hit regions with it).
    void clickAt(QPoint viewportPoint);
    // Child widgets alive now (pictures and file cards).
    QList<QWidget *> children(int row) const;
    // Lays out every row that is still guessed (tests and benchmarks).
    void measureAll();
    // The text selected with the mouse (within one text of one row), empty for none.
    QString selectedText() const;
    void clearSelection();

Q_SIGNALS:
    void pictureTapped(const QStringList &paths, int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        ChatRow row;
        int height = 0;
        bool measuredHeight = false;
        QString heightKey; // the layout key the height was measured under
        std::shared_ptr<RowLayout> layout;
    };
    struct Anchor {
        bool bottom = true;
        QString key;
        int index = 0;
        int offset = 0; // viewport top minus the row's top
    };
    // A selection runs between two positions of one text of one row, kept by the row's key
    // so that it survives new lines and a new layout of the row.
    struct Selection {
        QString rowKey;
        int text = -1;
        int anchor = 0;
        int position = 0;
    };
    struct Children {
        QPointer<QWidget> pictures;
        QList<QPointer<QWidget>> files;
    };

    int contentWidth() const;
    int fileHeight(const QString &path, int width) const;
    void themeChanged();
    void relayoutRow(const QString &key);
    bool dark() const;
    QString layoutKey(int row) const;
    bool volatileRow(int row) const;
    // Lays the row out (chat_row_builder.h).
    std::shared_ptr<RowLayout> build(int row) const;
    int estimate(int row) const;
    void ensureLayout(int row);
    void relayoutAll();
    void retop();
    Anchor anchor() const;
    void restore(const Anchor &anchor);
    // After the rows changed: their tops again, the row under the anchor back in place,
    // the visible rows laid out (the rest measured later when measure is set), the
    // children placed and the view repainted.
    void reflow(const Anchor &before, bool measure);
    void updateRange();
    int rowAt(int contentY) const;
    std::pair<int, int> visibleRows() const;
    void layoutVisible();
    void scheduleMeasure();
    void measureSlice();
    void trimLayouts();
    void placeChildren();
    void dropChildren(const QSet<QString> &alive);
    QPixmap still(int row, RowLayout &layout);
    int hitRow(QPoint viewportPoint, QPointF *inRow) const;
    void startPress(QPoint viewportPoint);
    // The text under a point: its row, its index in the row's texts and the position in it.
    struct TextHit {
        int row = -1;
        int text = -1;
        int position = -1;
    };
    TextHit textAt(QPoint viewportPoint, int onlyRow = -1, int onlyText = -1);
    int rowOfKey(const QString &key) const;
    std::shared_ptr<QTextDocument> selectedDoc() const;
    void paintSelection(QPainter &painter, int row, QPoint rowTop);
    void copySelection();

    Hooks m_hooks;
    QList<LogEntry> m_lines;
    QList<ChatRow> m_rows;
    QList<Item> m_items;
    QList<int> m_tops; // content y of each row's top
    int m_total = 0;
    bool m_running = false;
    bool m_queuedUnsaved = false;
    QSet<int> m_open;
    QSet<QString> m_expanded; // unfolded long texts, until the width or the theme changes
    int m_foldWidth = -1;
    QHash<QString, Children> m_children;
    QHash<QString, int> m_fileHeights; // by path, as the file's card last measured itself
    bool m_measureQueued = false;
    quint64 m_layoutsMade = 0;
    int m_width = -1;
    bool m_dark = false;
    QVariantAnimation *m_spin;
    qreal m_spinAngle = 0;
    QPointer<Alarm> m_longPress;
    QPoint m_pressAt;
    bool m_pressLong = false;
    Selection m_selection;
    bool m_selecting = false;
};

} // namespace vek
