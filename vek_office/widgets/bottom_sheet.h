#pragma once

// The app's one bottom sheet. Every sheet of the app (model picker, limits, furnishing,
// partners, settings, guests) is this widget around a content widget of its own:
//
//     auto *sheet = BottomSheet::open(this, new LimitsCard(store), {.title = "Лимиты Claude"});
//     const QVariant value = co_await sheet->result(); // after it closed; none when dismissed
//
// The sheet rises from the bottom edge of the window over a transparent barrier: the
// window stays visible and a press on it closes the sheet. It is as tall as its content
// needs, at most maxShare of the window's height (the content scrolls beyond that), and
// at most 640 wide, centred. It closes with a press outside, a downward drag of the sheet
// (from its handle or any part of it that does not take the press itself), Esc, or
// finish(value) from its content. It looks like the theme says: page colour, top
// corners of radius 26, a drag handle in the line colour.

#include "vek_office/widgets/modal_layer.h"

#include <QMargins>
#include <QString>

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace vek {

class BottomSheet final : public ModalLayer {
    Q_OBJECT
public:
    struct Options {
        QString title;         // none when empty; setTitle changes it later
        qreal maxShare = 0.9;  // of the window's height
        QMargins padding{20, 0, 20, 20}; // around the content, below the handle and title
    };

    static constexpr int maxWidth = 640;
    static constexpr qreal radius = 26;

    // Opens a sheet over context's window with content (the sheet takes it).
    static BottomSheet *open(QWidget *context, QWidget *content, const Options &options);
    static BottomSheet *open(QWidget *context, QWidget *content) { return open(context, content, Options()); }

    QString title() const;
    void setTitle(const QString &title);
    QWidget *content() const { return m_content; }
    QWidget *panel() const override;

    // The open sheet on top of context's window, or nullptr.
    static BottomSheet *topmost(const QWidget *context);

    // Moves the sheet down by share of its own height (0: in place), as while the window
    // above it is being dragged in; it stays open.
    void setLowered(qreal share);
    qreal lowered() const { return m_lowered; }

    // How far the sheet has been dragged down (0 at rest); for the drag and its tests.
    int dragOffset() const { return m_drag; }
    // A drag that ends further down than this closes the sheet.
    int closeDistance() const;

protected:
    void placePanel() override;
    void leave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BottomSheet(QWidget *context, QWidget *content, const Options &options);
    friend class SheetPanel;

    // Height of the sheet at rest for the layer's size.
    int restHeight(int width) const;
    void dragBy(int dy);
    void dragEnd();

    Options m_options;
    QWidget *m_panel;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVariantAnimation *m_motion;
    qreal m_shown = 0; // 0 below the window, 1 in place
    int m_drag = 0;
    qreal m_lowered = 0;
};

} // namespace vek
