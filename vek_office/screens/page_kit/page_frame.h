#pragma once

// The frame of the screens' pages and their layout helpers, shared by every area:
//   - PageFrame and buildPageFrame: the one frame of a page: its colour, a title bar (back,
//     title, room for actions) over one scrolling column; FrameLook holds what sets one
//     page's frame apart from another's;
//   - fillWithPageColour: a page filled with the palette's background;
//   - clearLayout: empties a layout that is built again;
//   - WrapRow: children left to right, wrapped onto further lines.

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace vek {

// What sets one page's frame apart from another's.
struct FrameLook {
    // The title bar: the back button, then the title in the title font (named "title"),
    // then the actions. cutTitle cuts a long title with "…" (margin 12 at the bar's right);
    // wholeTitle keeps it whole (margin 16); none leaves the page without a bar.
    enum class Bar { cutTitle, wholeTitle, none };
    // The scrolling column, at most maxWidth wide (0: as wide as the page):
    //   - list: 20 at the sides, 4 above, 24 below, rows 10 apart; a maxWidth widens the
    //     side margins so that the column stays centred;
    //   - centred: the list's margins and rows inside a column centred between stretches;
    //   - form: centred between stretches, 24 above and below, 20 at the sides (12 on a
    //     page narrower than 480, so that a scroll bar takes its room from the margin),
    //     rows 12 apart;
    //   - none: no scroll area; the page lays its own views under the bar.
    enum class Column { list, centred, form, none };

    Bar bar = Bar::cutTitle;
    Column column = Column::list;
    int maxWidth = 0;

    // A settings-like page: the whole title over a form column.
    static FrameLook form(int maxWidth) { return {Bar::wholeTitle, Column::form, maxWidth}; }
    // A form column alone: a page (or a step of one) without a bar.
    static FrameLook bare(int maxWidth) { return {Bar::none, Column::form, maxWidth}; }
};

// The parts of a page's frame; what the look leaves out is null.
struct PageFrame {
    QVBoxLayout *layout = nullptr;  // the page's own: the bar, then the scroll area
    QLabel *title = nullptr;        // an ElidedLabel (setFullText) when the bar cuts it
    QHBoxLayout *actions = nullptr; // the bar's right end, for the page's buttons
    QScrollArea *scroll = nullptr;  // named "scroll"
    QWidget *body = nullptr;        // the scroll area's widget, named "body"
    QVBoxLayout *column = nullptr;  // where the page's content goes
};
// Builds the frame into page, which gets the layout and the page colour; back pops the
// page's navigator.
PageFrame buildPageFrame(QWidget *page, const QString &title, const FrameLook &look = {});

// Fills page with the palette's background before it paints (a page's own palette does
// not follow the theme's scopes, and pages of the stack are opaque; VekTheme::vek does).
void fillWithPageColour(QWidget *page);

// Removes and deletes (later) every item of a layout.
void clearLayout(QLayout *layout);

// Children left to right, wrapped onto further lines when the width runs out (chips, a row
// of buttons, tiles), gap apart both ways; a child hidden on purpose takes no room. Each
// child is as wide as it asks, at most the row's width, or with a tile width function as
// wide as that gives for the row's width; as tall as it asks for that width. The row keeps
// itself as tall as its lines and lays them out again when a child shows, hides or asks
// for another size.
class WrapRow final : public QWidget {
    Q_OBJECT
public:
    using TileWidth = std::function<qreal(qreal available)>;

    explicit WrapRow(int gap = 8, QWidget *parent = nullptr);
    void setTileWidth(TileWidth tileWidth);
    void add(QWidget *child);
    // Hides and deletes (later) every child.
    void clear();
    QList<QWidget *> items() const { return m_items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;
    void relayout();

    int m_gap;
    TileWidth m_tileWidth;
    QList<QWidget *> m_items;
};

} // namespace vek
