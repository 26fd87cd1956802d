#include "vek_office/screens/studio/studio_tab.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/log.h"
#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/studio/hooks_page.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/screens/studio/video_page.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

QStringList videoFilters()
{
    return {QStringLiteral("new"), QStringLiteral("all"), QStringLiteral("approved"), QStringLiteral("rework")};
}

namespace {

// Thumbnails at tile size, kept for the run. The engine keeps a thumbnail's address when a
// new version of the item comes, so a thumbnail is known by the office, the file and the
// item's time, never by its address alone.
class Thumbs {
public:
    static Thumbs &one()
    {
        static Thumbs thumbs;
        return thumbs;
    }
    // The picture, or a null pixmap while it loads or when it failed (failed() tells);
    // the first ask starts the load, and done runs when it ends.
    QPixmap get(const VekApi &api, const VideoItem &item, QSize size, qreal dpr, std::function<void()> done)
    {
        const QString key = keyOf(api, item, size);
        if (const auto it = m_done.constFind(key); it != m_done.cend())
            return *it;
        if (m_loading.contains(key))
            return {};
        m_loading.insert(key);
        load(api, item, size, dpr, key, std::move(done));
        return {};
    }
    bool failed(const VekApi &api, const VideoItem &item, QSize size) const
    {
        const auto it = m_done.constFind(keyOf(api, item, size));
        return it != m_done.cend() && it->isNull();
    }

private:
    static QString keyOf(const VekApi &api, const VideoItem &item, QSize size)
    {
        return QStringLiteral("%1\n%2\n%3\n%4x%5").arg(api.officeKey(), item.file).arg(item.at).arg(size.width()).arg(size.height());
    }
    void load(VekApi api, VideoItem item, QSize size, qreal dpr, QString key, std::function<void()> done)
    {
        [](Thumbs *self, VekApi api, VideoItem item, QSize size, qreal dpr, QString key, std::function<void()> done) -> QCoro::Task<> {
            QPixmap shown;
            try {
                const QString url = api.thumbUrl(item.file);
                const QByteArray bytes = co_await api.picture(url);
                QImage image = QImage::fromData(bytes);
                if (!image.isNull()) {
                    const QSize pixels = size * dpr;
                    image = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                    image = image.copy((image.width() - pixels.width()) / 2, (image.height() - pixels.height()) / 2,
                                       pixels.width(), pixels.height());
                    shown = QPixmap::fromImage(image);
                    shown.setDevicePixelRatio(dpr);
                }
            } catch (...) {
                // A null picture marks the failure: the tile shows its camera.
                logPassedOver(lcPictures(), "a thumbnail did not come", std::current_exception());
            }
            self->m_loading.remove(key);
            self->m_done.insert(key, shown);
            if (done)
                done();
        }(this, std::move(api), std::move(item), size, dpr, std::move(key), std::move(done));
    }

    QHash<QString, QPixmap> m_done;
    QSet<QString> m_loading;
};

} // namespace

// ---------------------------------------------------------------------------------------

QuickApprove::QuickApprove(VekStore &store, QWidget *parent)
    : QAbstractButton(parent)
    , m_store(store)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
    connect(this, &QAbstractButton::clicked, this, &QuickApprove::approve);
}

void QuickApprove::setItem(const VideoItem &item)
{
    m_item = item;
    const bool approved = item.status == QStringLiteral("approved");
    setToolTip(approved ? QStringLiteral("Утверждён · снять отметку") : QStringLiteral("Утвердить без публикации"));
    setAccessibleName(approved ? QStringLiteral("Утверждён. Снять отметку")
                               : QStringLiteral("Отметить утверждённым без публикации"));
    update();
}

void QuickApprove::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool approved = m_item.status == QStringLiteral("approved");
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(approved ? c.status(u"done") : QColor(0, 0, 0, 115));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    paintIcon(p, icons::check, QRectF(rect()).adjusted(8, 8, -8, -8), Qt::white, 2.2);
}

void QuickApprove::approve()
{
    const bool approved = m_item.status == QStringLiteral("approved");
    const QString status = approved ? QStringLiteral("new") : QStringLiteral("approved");
    const QString note = approved ? QString() : QStringLiteral("утверждено без публикации");
    [](QPointer<QuickApprove> self, VekStore &store, VideoItem item, QString status, QString note,
       bool off) -> QCoro::Task<> {
        const std::optional<QString> error = co_await store.reviewVideo(item, status, note, false);
        if (!self || !self->isVisible())
            co_return;
        if (error)
            toast(*error, 2000);
        else
            toast((off ? QStringLiteral("Отметка снята: ") : QStringLiteral("Утверждён, на публикацию не отправлен: "))
                      + item.name,
                  2000);
    }(this, m_store, m_item, status, note, approved);
}

// ---------------------------------------------------------------------------------------

VideoTile::VideoTile(VekStore &store, const VideoItem &item, QWidget *parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_approve(new QuickApprove(store, this))
{
    setCursor(Qt::PointingHandCursor);
    setItem(item);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->push(new VideoPage(m_store, m_item));
    });
}

void VideoTile::setItem(const VideoItem &item)
{
    m_item = item;
    setAccessibleName(item.name);
    m_approve->setItem(item);
    update();
}

QString VideoTile::badge() const
{
    const QString key = m_item.key(Clock::get()->nowMs());
    if (key == QLatin1String("old"))
        return {};
    if (key == QLatin1String("new") && m_item.updated)
        return QStringLiteral("Новая версия");
    return reviewLabel(key);
}

QString VideoTile::carouselBadge() const
{
    return m_item.type == QLatin1String("carousel") ? QStringLiteral("Карусель · %1").arg(m_item.files().size()) : QString();
}

QRect VideoTile::pictureRect() const
{
    return QRect(0, 0, width(), std::max(0, height() - textHeight));
}

void VideoTile::resizeEvent(QResizeEvent *)
{
    m_approve->move(width() - m_approve->width() - 8, 8);
}

void VideoTile::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect picture = pictureRect();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(picture), 12, 12);
    p.save();
    p.setClipPath(clip);
    p.fillRect(picture, c.surface);
    const QPointer<VideoTile> self(this);
    const QPixmap thumb = Thumbs::one().get(m_store.api, m_item, picture.size(), devicePixelRatioF(), [self] {
        if (self)
            self->update();
    });
    // Without its picture a video shows the camera and the play badge one above the other,
    // the pair centred, so neither covers the other.
    const bool video = m_item.type == QLatin1String("video");
    const QPointF centre = QRectF(picture).center();
    const bool missing = thumb.isNull() && Thumbs::one().failed(m_store.api, m_item, picture.size());
    const qreal lift = missing && video ? 26 : 0;
    if (!thumb.isNull())
        p.drawPixmap(picture.topLeft(), thumb);
    else if (missing)
        paintIcon(p, icons::videoCamera, QRectF(centre - QPointF(18, 18 + lift), QSizeF(36, 36)), c.muted);
    p.restore();

    const QString key = m_item.key(Clock::get()->nowMs());
    if (const QString text = badge(); !text.isEmpty())
        paintBadge(p, QPointF(8, 8), text, reviewColor(c, key), VekColors::light().ink);
    if (video)
        paintPlayBadge(p, centre + QPointF(0, lift), 44);
    if (const QString text = carouselBadge(); !text.isEmpty())
        paintBadge(p, QPointF(8, picture.bottom() - 28), text, QColor(0, 0, 0, 138), Qt::white);

    const QFontMetrics nameMetrics(nunito(13, 800));
    p.setFont(nunito(13, 800));
    p.setPen(c.ink);
    const QRect name(0, picture.bottom() + 4, width(), 18);
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(m_item.name, Qt::ElideRight, width()));
    p.setFont(nunito(11, 600));
    p.setPen(c.muted);
    const QRect sub(0, name.bottom() + 1, width(), 16);
    p.drawText(sub, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(withAgo(m_item.project, m_item.at), Qt::ElideRight,
                                                 width()));
    if (hasFocus()) {
        p.setPen(QPen(c.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(picture).adjusted(1, 1, -1, -1), 12, 12);
    }
}

// ---------------------------------------------------------------------------------------

VideoGrid::VideoGrid(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
{
    setObjectName(QStringLiteral("VideoGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(10);

    // The filter chips scroll sideways when the page is narrower than they are; the reload
    // button stays at the row's end.
    auto *chips = new QWidget;
    auto *chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(8);
    for (const QString &key : videoFilters()) {
        auto *chip = new ChoiceChip(QString(), chips);
        connect(chip, &QAbstractButton::clicked, this, [this, key] { choose(key); });
        chipLine->addWidget(chip);
        m_chips.append(chip);
    }
    chipLine->addStretch(1);
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidget(chips);
    chipScroll->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false); // setWidget turns it on
    // Room under the chips for the scroll bar.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 12);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    chipRow->addWidget(chipScroll, 1);
    QPushButton *reloadButton = barButton(icons::refresh, QStringLiteral("Обновить (F5)"), QStringLiteral("studio-reload"));
    connect(reloadButton, &QPushButton::clicked, this, &VideoGrid::reload);
    chipRow->addWidget(reloadButton);
    column->addLayout(chipRow);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("tiles"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box = new QWidget;
    m_box->installEventFilter(this);
    m_scroll->setWidget(m_box);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_box->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_empty = new EmptyState(icons::videoCamera, QStringLiteral("Роликов нет"),
                             QStringLiteral("Монтажёры кладут готовые ролики в папку «готовые» проекта — они появятся "
                                            "здесь на утверждение."));
    column->addWidget(m_empty, 1);
    followStore(this);
}

QString VideoGrid::shownFilter() const
{
    if (m_chosen != QLatin1String("new"))
        return m_chosen;
    const qint64 now = Clock::get()->nowMs();
    for (const VideoItem &item : store().videos)
        if (item.key(now) == QLatin1String("new"))
            return m_chosen;
    return QStringLiteral("all");
}

void VideoGrid::choose(const QString &key)
{
    m_chosen = key;
    refresh();
}

QStringList VideoGrid::chipLabels() const
{
    QStringList out;
    for (const ChoiceChip *chip : m_chips)
        out.append(chip->text());
    return out;
}

bool VideoGrid::emptyShown() const
{
    return !m_empty->isHidden();
}

void VideoGrid::reload()
{
    [](VekStore &store) -> QCoro::Task<> { co_await store.loadVideos(); }(store());
}

void VideoGrid::refresh()
{
    const qint64 now = Clock::get()->nowMs();
    const QList<VideoItem> &all = store().videos;
    const QString shown = shownFilter();
    const QStringList keys = videoFilters();
    for (int i = 0; i < keys.size(); ++i) {
        const QString &key = keys[i];
        const qsizetype count = key == QLatin1String("all")
            ? all.size()
            : std::count_if(all.cbegin(), all.cend(), [&](const VideoItem &v) { return v.key(now) == key; });
        const QString label = key == QLatin1String("all") ? QStringLiteral("Все") : reviewLabel(key);
        m_chips[i]->setText(QStringLiteral("%1 · %2").arg(label).arg(count));
        m_chips[i]->setChecked(key == shown);
        m_chips[i]->updateGeometry();
    }

    // The tiles follow the listed items in order; a tile of an item still listed is kept.
    QList<VideoItem> listed;
    for (const VideoItem &item : all)
        if (shown == QLatin1String("all") || item.key(now) == shown)
            listed.append(item);
    QHash<QString, VideoTile *> old;
    for (VideoTile *tile : std::as_const(m_tiles))
        old.insert(tile->item().file, tile);
    QList<VideoTile *> tiles;
    tiles.reserve(listed.size());
    for (const VideoItem &item : std::as_const(listed)) {
        VideoTile *tile = old.take(item.file);
        if (tile)
            tile->setItem(item);
        else
            tile = new VideoTile(store(), item, m_box);
        tiles.append(tile);
    }
    for (VideoTile *gone : std::as_const(old)) {
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = tiles;
    m_scroll->setHidden(m_tiles.isEmpty());
    m_empty->setHidden(!m_tiles.isEmpty());
    layoutTiles();
}

bool VideoGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void VideoGrid::layoutTiles()
{
    const int width = m_scroll->viewport()->width();
    if (width <= 0)
        return;
    const int columns = std::max(1, (width + gap + maxTileWidth - 1) / (maxTileWidth + gap));
    const int tileWidth = (width - gap * (columns - 1)) / columns;
    const int tileHeight = tileWidth * 31 / 15;
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setGeometry((i % columns) * (tileWidth + gap), (i / columns) * (tileHeight + gap), tileWidth, tileHeight);
        m_tiles[i]->show();
    }
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    m_box->setMinimumHeight(rows > 0 ? rows * tileHeight + (rows - 1) * gap + 16 : 0);
}

// ---------------------------------------------------------------------------------------

StudioTab::StudioTab(VekStore &store, IntNotifier &section, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_section(section)
{
    setObjectName(QStringLiteral("StudioTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(6);
    auto *heading = new QLabel(QStringLiteral("Студия"));
    VekTheme::setTextStyle(heading, TextRole::displaySmall);
    heading->setContentsMargins(16, 0, 16, 0);
    column->addWidget(heading);

    m_tabs = new QTabBar;
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    for (int i = 0; i < 3; ++i)
        m_tabs->addTab(QString());
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(12, 0, 12, 0);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    m_pages = new QStackedWidget;
    m_videos = new VideoGrid(store);
    m_pages->addWidget(m_videos);
    m_pages->addWidget(new HooksList(store));
    m_pages->addWidget(new TrendsList(store));
    column->addWidget(m_pages, 1);

    const int first = std::clamp(section.value(), 0, 2);
    m_tabs->setCurrentIndex(first);
    m_pages->setCurrentIndex(first);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(&section, &IntNotifier::changed, this, [this] {
        const int wanted = m_section.value();
        if (wanted >= 0 && wanted < 3 && wanted != m_tabs->currentIndex())
            m_tabs->setCurrentIndex(wanted);
    });

    // F5 reloads what the shown sub-tab lists.
    auto *reloadKey = new QAction(this);
    reloadKey->setShortcut(QKeySequence::Refresh);
    reloadKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QAction::triggered, this, [this] {
        if (m_pages->currentIndex() == 2)
            [](VekStore &store) -> QCoro::Task<> { co_await store.loadTrends(); }(this->store());
        else
            m_videos->reload();
    });
    addAction(reloadKey);
    followStore(this);
}

int StudioTab::section() const
{
    return m_tabs->currentIndex();
}

QWidget *StudioTab::page(int index) const
{
    return m_pages->widget(index);
}

QStringList StudioTab::tabTexts() const
{
    QStringList out;
    for (int i = 0; i < m_tabs->count(); ++i)
        out.append(m_tabs->tabText(i));
    return out;
}

void StudioTab::refresh()
{
    const int videos = store().pendingVideos();
    const int hooks = store().openHookSets();
    m_tabs->setTabText(0, videos > 0 ? QStringLiteral("Ролики · %1").arg(videos) : QStringLiteral("Ролики"));
    m_tabs->setTabText(1, hooks > 0 ? QStringLiteral("Хуки · %1").arg(hooks) : QStringLiteral("Хуки"));
    m_tabs->setTabText(2, QStringLiteral("Тренды"));
}

} // namespace vek
