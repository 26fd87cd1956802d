#include "vek_office/screens/dialogs/recent_photo.h"

#include "vek_office/core/base/log.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vek {

namespace {

const QString kHidden = QStringLiteral("hidden");
const QString kAsk = QStringLiteral("ask");
const QString kReady = QStringLiteral("ready");

std::optional<QString> &lastTakenId()
{
    static std::optional<QString> id;
    return id;
}

} // namespace

RecentPhoto::RecentPhoto(PhotoLibrary *library, QObject *parent)
    : QObject(parent), m_library(library ? library : &PhotoLibrary::get())
{
}

std::optional<QString> RecentPhoto::lastTaken()
{
    return lastTakenId();
}

void RecentPhoto::forgetLastTaken()
{
    lastTakenId().reset();
}

void RecentPhoto::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void RecentPhoto::_set(const QString &state)
{
    if (m_disposed)
        return;
    m_state = state;
    Q_EMIT changed();
}

void RecentPhoto::dispose()
{
    m_disposed = true;
}

QCoro::Task<> RecentPhoto::start()
{
    const PhotoAccess access = m_library->access();
    if (access == PhotoAccess::undecided) {
        _set(kAsk);
        co_return;
    }
    if (!canRead(access) || m_busy)
        co_return;
    QPointer<RecentPhoto> self(this);
    try {
        co_await _loadLatest();
    } catch (...) {
        // The library failed: nothing is offered.
        logPassedOver(lcScreens(), "recent photo not read", std::current_exception());
    }
}

QCoro::Task<> RecentPhoto::_loadLatest()
{
    QPointer<RecentPhoto> self(this);
    PhotoLibrary *library = m_library;
    const std::optional<PhotoItem> item = co_await library->newestImage();
    if (!self)
        co_return;
    if (!item || item->id == lastTakenId()) {
        _set(kHidden);
        co_return;
    }
    if (m_asset && m_asset->id == item->id && m_thumb) {
        _set(kReady);
        co_return;
    }
    m_asset = item;
    PhotoRequest request;
    request.side = picture::previewSide;
    request.fill = true;
    request.quality = picture::previewQuality;
    std::optional<QByteArray> preview;
    try {
        preview = co_await library->imageData(*item, request);
    } catch (const PictureError &) {
        // A picture that cannot be used is not offered.
    }
    if (!self)
        co_return;
    m_thumb = preview;
    _set(preview ? kReady : kHidden);
}

QCoro::Task<std::optional<QByteArray>> RecentPhoto::take()
{
    if (m_busy)
        co_return std::nullopt;
    QPointer<RecentPhoto> self(this);
    PhotoLibrary *library = m_library;
    m_busy = true;
    notify();
    std::optional<QByteArray> bytes;
    try {
        if (m_state == kAsk) {
            const PhotoAccess access = co_await library->requestAccess();
            if (!self)
                co_return std::nullopt;
            if (!canRead(access)) {
                _set(kHidden);
                m_busy = false;
                notify();
                co_return std::nullopt;
            }
            co_await _loadLatest();
            if (!self)
                co_return std::nullopt;
        }
        if (!m_asset) {
            m_busy = false;
            notify();
            co_return std::nullopt;
        }
        const PhotoItem asset = *m_asset;
        PhotoRequest request;
        request.side = picture::sendBox;
        request.quality = picture::sendQuality;
        bytes = co_await library->imageData(asset, request);
        if (!self)
            co_return std::nullopt;
        if (bytes) {
            lastTakenId() = asset.id;
            _set(kHidden);
        }
    } catch (const PictureError &error) {
        toast(error.message());
        bytes.reset();
    } catch (...) {
        bytes.reset();
    }
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    notify();
    co_return bytes;
}

// ---------------------------------------------------------------------------------------
// The chip

namespace {
constexpr int avatarSide = 26;
constexpr int padX = 6;
constexpr int padY = 8;
constexpr int photoGap = 8;
} // namespace

RecentPhotoChip::RecentPhotoChip(RecentPhoto *photo, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_photo(photo), m_spinner(new Spinner(avatarSide - 10, 2, std::nullopt, this))
{
    setObjectName(QStringLiteral("RecentPhotoChip"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(nunito(14.5, 800));
    setText(QStringLiteral("Прикрепить фото"));
    setToolTip(QStringLiteral("Прикрепить последнее фото из галереи"));
    m_spinner->move(padX + 5, padY + 5);
    VekTheme::follow(this, [this] { m_spinner->setColor(VekTheme::vek(this).ink); });
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
    if (photo)
        connect(photo, &RecentPhoto::changed, this, &RecentPhotoChip::follow);
    follow();
}

void RecentPhotoChip::follow()
{
    const bool busy = m_photo && m_photo->busy();
    // A chip without a parent is left alone: showing it would make it a window.
    if (parentWidget())
        setVisible(m_photo && m_photo->state() != QLatin1String("hidden"));
    setEnabled(!busy && !m_held);
    m_spinner->setVisible(busy);
    m_preview = QImage();
    if (m_photo && m_photo->thumb())
        m_preview = QImage::fromData(*m_photo->thumb());
    update();
}

void RecentPhotoChip::setHeld(bool held)
{
    m_held = held;
    follow();
}

bool RecentPhotoChip::event(QEvent *event)
{
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::ParentChange)
        follow();
    return handled;
}

QSize RecentPhotoChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(padX + avatarSide + photoGap + metrics.horizontalAdvance(text()) + padX + 4)),
            avatarSide + 2 * padY};
}

void RecentPhotoChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(frame, 14, 14);
    painter.fillPath(shape, c.surface);
    if (isEnabled() && (isDown() || underMouse()))
        painter.fillPath(shape, withAlpha(c.ink, isDown() ? 0.1 : 0.05));
    painter.setPen(QPen(c.line, 1.5));
    painter.drawPath(shape);

    const QRectF avatar(padX, (height() - avatarSide) / 2.0, avatarSide, avatarSide);
    const bool busy = m_photo && m_photo->busy();
    if (!busy) {
        if (m_preview.isNull()) {
            paintIcon(painter, icons::picture, avatar.adjusted(4, 4, -4, -4), c.ink, 1.8);
        } else {
            QPainterPath clip;
            clip.addRoundedRect(avatar, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            // Scaled to cover the square.
            const QSizeF size = QSizeF(m_preview.size()).scaled(avatar.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(avatar.center().x() - size.width() / 2, avatar.center().y() - size.height() / 2,
                                     size.width(), size.height()),
                              m_preview);
            painter.restore();
        }
    }
    painter.setPen(c.ink);
    painter.setFont(font());
    const qreal left = padX + avatarSide + photoGap;
    painter.drawText(QRectF(left, 0, width() - left - padX, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text());
}

} // namespace vek
