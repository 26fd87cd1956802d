#include "vek_office/screens/studio/room_media.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/api_image.h"
#include "vek_office/screens/studio/player_surface.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/screens/studio/video_page.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <qcorotask.h>

#include <algorithm>

namespace vek {

// ---------------------------------------------------------------------------------------
// The media area of a video once it plays.

RoomScreen::RoomScreen(VideoPage *page) : QWidget(page)
{
    m_full = roomButton(icons::move, QStringLiteral("На весь экран"), QStringLiteral("full"));
    m_full->setParent(this);
    connect(m_full, &QPushButton::clicked, page, &VideoPage::openFullScreen);
}

void RoomScreen::setPlayer(MediaPlayer *player)
{
    delete m_surface;
    m_surface = new PlayerSurface(player, 56, this);
    m_surface->onTap = [player = QPointer<MediaPlayer>(player)] { togglePlay(player); };
    m_surface->setGeometry(rect());
    m_surface->show();
    m_full->raise();
}

void RoomScreen::resizeEvent(QResizeEvent *)
{
    if (m_surface)
        m_surface->setGeometry(rect());
    m_full->move(width() - m_full->width() - 10, 10);
}

// ---------------------------------------------------------------------------------------
// Slides: one picture at a time, fitted; Ctrl+wheel zooms up to four times.

RoomSlides::RoomSlides(VideoPage *page, VekStore &store, QStringList files)
    : QWidget(page)
    , m_page(page)
    , m_store(store)
    , m_files(std::move(files))
{
    setFocusPolicy(Qt::StrongFocus);
    m_prev = roomButton(icons::chevronLeft, QStringLiteral("Предыдущий слайд"), QStringLiteral("slide-prev"));
    m_next = roomButton(icons::chevronRight, QStringLiteral("Следующий слайд"), QStringLiteral("slide-next"));
    for (QPushButton *b : {m_prev, m_next})
        b->setParent(this);
    connect(m_prev, &QPushButton::clicked, this, [this] { m_page->showSlide(m_page->slide() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_page->showSlide(m_page->slide() + 1); });
    m_spinner = new Spinner(32, 3, Qt::white, this);
    updateArrows();
}

void RoomSlides::shown(int index)
{
    m_zoom = 1;
    updateArrows();
    load(index);
    update();
}

void RoomSlides::resizeEvent(QResizeEvent *)
{
    m_prev->move(10, (height() - m_prev->height()) / 2);
    m_next->move(width() - m_next->width() - 10, (height() - m_next->height()) / 2);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void RoomSlides::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int index = m_page->slide();
    const QImage image = m_images.value(index);
    m_spinner->setVisible(image.isNull() && !m_failed.contains(index));
    if (!image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()) * m_zoom, Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), image);
    } else if (m_failed.contains(index)) {
        p.setPen(Qt::white);
        p.setFont(nunito(14, 700));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Не получилось открыть"));
    }
    if (const QString counter = m_page->counter(); !counter.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        paintBadge(p, QPointF(width() - 70, 12), counter, QColor(0, 0, 0, 138), Qt::white);
    }
}

void RoomSlides::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return QWidget::wheelEvent(event);
    m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8), 1.0, 4.0);
    update();
}

void RoomSlides::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        m_page->showSlide(m_page->slide() - 1);
    else if (event->key() == Qt::Key_Right)
        m_page->showSlide(m_page->slide() + 1);
    else
        QWidget::keyPressEvent(event);
}

void RoomSlides::updateArrows()
{
    m_prev->setVisible(m_files.size() > 1 && m_page->slide() > 0);
    m_next->setVisible(m_files.size() > 1 && m_page->slide() < m_files.size() - 1);
}

void RoomSlides::load(int index)
{
    if (index < 0 || index >= m_files.size() || m_images.contains(index) || m_failed.contains(index)
        || m_loading.contains(index))
        return;
    m_loading.insert(index);
    [](QPointer<RoomSlides> self, EngineImage source, int index) -> QCoro::Task<> {
        // A slide that does not come shows as failed.
        const QImage image = co_await source.loadOrNull();
        if (!self)
            co_return;
        self->m_loading.remove(index);
        if (image.isNull())
            self->m_failed.insert(index);
        else
            self->m_images.insert(index, image);
        self->update();
    }(this, EngineImage(m_store.api, m_store.api.mediaUrl(m_files[index])), index);
}

} // namespace vek
