#pragma once

// The program's one window. It is made once, sized before it is first shown, keeps its
// frame between runs and, while a tray can bring it back, only hides when closed.

#include <QMainWindow>
#include <QRectF>

#include <functional>
#include <optional>

namespace vekmora {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *frameKey = "KAVOVekMainWindow";
    static constexpr qreal share = 0.92;
    static constexpr QSizeF largest{1480, 940};
    static constexpr QSizeF minimum{960, 640};

    // The window's frame on a screen whose available area is `available` (none without a
    // screen: 1440 x 900 at 0, 0): 92 % of it, capped at 1480 x 940, centred.
    static QRectF frameFor(std::optional<QRectF> available);
    // The minimum size for a frame: 960 x 640, lowered to the frame itself on a smaller
    // screen (Qt would otherwise grow the window to its minimum).
    static QSize minimumFor(const QRectF &frame);

    explicit MainWindow(QWidget *parent = nullptr);

    // Closing hides the window while something can bring it back (a tray); otherwise
    // closing quits through onQuit.
    void setCloseHides(bool hides) { m_closeHides = hides; }
    void setOnQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    // Keeps the frame for the next run.
    void saveFrame() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closeHides = false;
    std::function<void()> m_quit;
};

} // namespace vekmora
