#pragma once

// A small animated picture of one staff member at work, over the agent sheet: a wall in
// the department's colour with a window and a shelf, the member's desk sticker bobbing,
// and the front of a desk with a keyboard, a notepad, a mug and sticky notes. While the
// agent works the figure bobs faster, the keys light one after another and the mug
// steams; while it waits for the owner's yes, a yellow label says so. The picture loops
// every 6 s, one repaint a frame at most, and stands still while hidden.

#include "vek_office/core/base/clock.h"
#include "vek_office/screens/store_view.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPainter;

namespace vek {

// What the desk front shows at one moment.
struct DeskLook {
    qreal phase = 0; // 0..2π over the loop
    bool working = false;
    bool dark = false;
    QColor wall;
    // The key lit while working (0..23), else none.
    std::optional<int> litKey() const;
    // The figure's vertical bob in pixels.
    qreal bob() const;
};

// The wall behind the desk, and the desk's front, painted into (0, 0, size).
void paintRoom(QPainter &painter, const QColor &wall, bool dark, QSizeF size);
void paintDesk(QPainter &painter, const DeskLook &look, QSizeF size);

class DeskScene final : public QWidget, public StoreView {
    Q_OBJECT
public:
    static constexpr qint64 loopMs = 6000;
    static constexpr qint64 frameMs = 16;

    DeskScene(VekStore &store, const QString &staffId, int height, QWidget *parent = nullptr);

    // What the scene read from the store at its last build.
    const QString &status() const { return m_status; }
    bool showsFigure() const;
    bool showsLabel() const { return m_status == u"needs"; }
    QColor wall() const { return m_wall; }
    bool known() const { return m_known; }
    // The loop's value 0..1 now.
    qreal t() const;
    int paints() const { return m_paints; }
    bool ticking() const { return m_alarm != nullptr; }
    // The figure picture (null while none loaded).
    const QImage &figure() const { return m_figure; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void schedule();
    QCoro::Task<> loadFigure(QString url);

    QString m_id;
    qint64 m_startMs;
    QString m_status = QStringLiteral("idle");
    QColor m_wall;
    bool m_known = false;
    bool m_fired = false;
    std::optional<QString> m_url;
    QImage m_figure;
    QImage m_room;
    QString m_roomKey;
    QPointer<Alarm> m_alarm;
    int m_paints = 0;
};

} // namespace vek
