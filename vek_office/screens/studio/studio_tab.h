#pragma once

// The studio tab: the videos waiting for the owner's review, the proposed hook sets and
// the trend signals, under three sub-tabs. The video grid shows the studio items as tiles
// under a row of filter chips; a tile opens the screening room and carries a one-tap
// approval.

#include "vek_office/core/base/notifiers.h"
#include "vek_office/core/records/video_item.h"
#include "vek_office/screens/store_view.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace vek {

class EmptyState;
class ChoiceChip;
class VekStore;

// The one-tap approval of a tile: a 32-pixel disc with a check. It takes the mark off an
// approved item and approves any other without publishing.
class QuickApprove final : public QAbstractButton {
    Q_OBJECT
public:
    QuickApprove(VekStore &store, QWidget *parent = nullptr);
    void setItem(const VideoItem &item);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void approve();

    VekStore &m_store;
    VideoItem m_item;
};

// One tile of the grid: the thumbnail with its badges, the name, the project and the age.
class VideoTile final : public QAbstractButton {
    Q_OBJECT
public:
    VideoTile(VekStore &store, const VideoItem &item, QWidget *parent = nullptr);
    void setItem(const VideoItem &item);
    const VideoItem &item() const { return m_item; }
    QuickApprove *approval() const { return m_approve; }
    // The badge texts the tile shows (top left, bottom left), empty when none.
    QString badge() const;
    QString carouselBadge() const;

    static constexpr int textHeight = 40; // the two lines under the picture

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect pictureRect() const;

    VekStore &m_store;
    VideoItem m_item;
    QuickApprove *m_approve;
};

// The grid of studio items with its filter chips.
class VideoGrid final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit VideoGrid(VekStore &store, QWidget *parent = nullptr);

    static constexpr int maxTileWidth = 200;
    static constexpr int gap = 12;

    QString chosenFilter() const { return m_chosen; }
    // The chosen filter, or "all" for a chosen "new" while nothing is new.
    QString shownFilter() const;
    void choose(const QString &key);
    QStringList chipLabels() const;
    QList<VideoTile *> tiles() const { return m_tiles; }
    bool emptyShown() const;
    // Asks the engine for the list again (the reload button and F5).
    void reload();

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutTiles();

    QList<ChoiceChip *> m_chips;
    QScrollArea *m_scroll;
    QWidget *m_box;
    EmptyState *m_empty;
    QList<VideoTile *> m_tiles;
    QString m_chosen = QStringLiteral("new");
};

// The studio, the app's fourth tab.
class StudioTab final : public QWidget, public StoreView {
    Q_OBJECT
public:
    StudioTab(VekStore &store, IntNotifier &section, QWidget *parent = nullptr);

    int section() const;
    QStringList tabTexts() const;
    VideoGrid *videos() const { return m_videos; }
    QWidget *page(int index) const;

protected:
    void refresh() override;

private:
    IntNotifier &m_section;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    VideoGrid *m_videos;
};

// The keys of the filter chips, in their order.
QStringList videoFilters();

} // namespace vek
