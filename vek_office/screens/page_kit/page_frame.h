#pragma once

// The frames and layout helpers of the screens' pages, shared by every area:
//   - titleBar: a pushed page's bar, back and the title;
//   - PageFrame and buildPageFrame: a pushed page's title bar (back, title cut with "…",
//     room for actions) over one scrolling column; capColumn keeps that column centred;
//   - settingsFrame: a pushed page's bar over a centred scrolling column of set width;
//   - setupColumn: a scroll area holding one centred column;
//   - fillWithPageColour: a page filled with the palette's background;
//   - clearLayout: empties a layout that is built again;
//   - WrapRow: children left to right, wrapped onto further lines.

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace vek {

// The title bar of a pushed page: the back button, then title (in the title font, named
// "title") taking the rest of the row; rightMargin is the bar's margin at its right.
QHBoxLayout *titleBar(QWidget *page, QLabel *title, int rightMargin = 16);

// The frame of a pushed page: a title bar (back button, title cut with an ellipsis, room
// for actions at the right) over one scrolling column.
struct PageFrame {
    QLabel *title = nullptr;
    QHBoxLayout *actions = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr; // inside the scroll area
    QWidget *body = nullptr;       // the scroll area's widget
};
// Builds the frame into page (which gets the layout); back pops the page's navigator.
PageFrame buildPageFrame(QWidget *page, const QString &title);
// Keeps a page's scrolling column at most maxWidth wide, centred.
void capColumn(const PageFrame &frame, int maxWidth = 720);

// Makes page a pushed page titled title and gives the column its content goes into; bar,
// when given, receives the title bar's row (for buttons at its right end).
QVBoxLayout *settingsFrame(QWidget *page, const QString &title, int maxWidth = 680, QHBoxLayout **bar = nullptr);

// A scroll area holding one column at most maxWidth wide, centred, with margins; the
// caller fills the returned layout.
struct SetupColumn {
    QScrollArea *scroll;
    QVBoxLayout *column;
};
SetupColumn setupColumn(int maxWidth, QWidget *parent = nullptr);

// Fills page with the palette's background before it paints (a page's own palette does
// not follow the theme's scopes, and pages of the stack are opaque; VekTheme::vek does).
void fillWithPageColour(QWidget *page);

// Removes and deletes (later) every item of a layout.
void clearLayout(QLayout *layout);

// Children left to right, wrapped onto further lines when the width runs out (chips, a row
// of buttons); the row keeps itself as tall as its lines.
class WrapRow final : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(int gap = 8, QWidget *parent = nullptr);
    void add(QWidget *child);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    int m_gap;
    QList<QWidget *> m_children;
};

} // namespace vek
