#include "vek_office/screens/dialogs/pic_strip.h"

#include "vek_office/core/base/worker.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int rowHeight = 92;
constexpr int tileWidth = 90;
constexpr int pictureSide = 78;
constexpr int thumbWidth = 240;
constexpr int removeSide = 28;

// The picture of a tile: drawn to cover its square with round corners.
class TilePicture final : public QAbstractButton {
public:
    explicit TilePicture(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(pictureSide, pictureSide);
    }
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(clip, c.surface2);
        if (m_image.isNull())
            return;
        painter.setClipPath(clip);
        const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height()), m_image);
    }

private:
    QImage m_image;
};

// The round remove button in a tile's corner.
class RemoveButton final : public QAbstractButton {
public:
    explicit RemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(removeSide, removeSide);
        setToolTip(QStringLiteral("Убрать картинку"));
        setAccessibleName(QStringLiteral("Убрать картинку"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 0xDD));
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        painter.drawEllipse(QRectF(rect()));
        paintIcon(painter, icons::close, QRectF(7, 7, 14, 14), Qt::white, 1.8);
    }
};

} // namespace

PicStrip::PicStrip(const QList<QByteArray> &pictures, bool sending, Action onMark, Action onRemove, QWidget *parent)
    : QWidget(parent)
    , m_sending(sending)
    , m_onMark(std::move(onMark))
    , m_onRemove(std::move(onRemove))
    , m_row(new QWidget)
    , m_tiles(new QHBoxLayout(m_row))
    , m_spinner(new Spinner(13, 2))
    , m_line(new QLabel)
{
    setObjectName(QStringLiteral("PicStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(rowHeight);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(0);
    m_tiles->addStretch(1);
    scroll->setWidget(m_row);
    m_row->setAutoFillBackground(false); // setWidget turns it on
    column->addWidget(scroll);

    auto *line = new QHBoxLayout;
    line->setContentsMargins(4, 4, 0, 6);
    line->setSpacing(8);
    line->addWidget(m_spinner);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFont(nunito(12.5, 700));
    VekTheme::follow(m_line, [this] { VekTheme::setTextColor(m_line, VekTheme::vek(this).muted); });
    line->addWidget(m_line);
    line->addStretch(1);
    column->addLayout(line);

    m_pictures = pictures;
    rebuild();
    restate();
}

QString PicStrip::lineText() const
{
    return m_line->text();
}

void PicStrip::setPictures(const QList<QByteArray> &pictures)
{
    if (pictures == m_pictures)
        return;
    m_pictures = pictures;
    rebuild();
    restate();
}

void PicStrip::setSending(bool sending)
{
    m_sending = sending;
    restate();
}

QList<QAbstractButton *> PicStrip::pictureButtons() const
{
    QList<QAbstractButton *> out;
    for (QWidget *tile : m_tileWidgets)
        out << tile->findChild<QAbstractButton *>(QStringLiteral("picture"));
    return out;
}

QList<QAbstractButton *> PicStrip::removeButtons() const
{
    QList<QAbstractButton *> out;
    for (QWidget *tile : m_tileWidgets)
        out << tile->findChild<QAbstractButton *>(QStringLiteral("remove"));
    return out;
}

QImage PicStrip::cachedThumb(const QByteArray &bytes) const
{
    for (const auto &[key, image] : m_thumbs)
        if (key == bytes)
            return image;
    return {};
}

void PicStrip::rebuild()
{
    for (QWidget *tile : std::as_const(m_tileWidgets)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tileWidgets.clear();
    // Only the thumbnails of pictures still shown are kept.
    QList<std::pair<QByteArray, QImage>> kept;
    for (const auto &entry : std::as_const(m_thumbs))
        if (m_pictures.contains(entry.first))
            kept << entry;
    m_thumbs = kept;

    for (int i = 0; i < m_pictures.size(); ++i) {
        auto *tile = new QWidget;
        tile->setFixedSize(tileWidth, rowHeight);
        auto *picture = new TilePicture(tile);
        picture->setObjectName(QStringLiteral("picture"));
        picture->move(4, 8);
        picture->setAccessibleName(QStringLiteral("Картинка %1: нарисовать пометки").arg(i + 1));
        connect(picture, &QAbstractButton::clicked, this, [this, i] {
            if (!m_sending && m_onMark)
                m_onMark(i);
        });
        auto *remove = new RemoveButton(tile);
        remove->setObjectName(QStringLiteral("remove"));
        remove->move(tileWidth - removeSide, 0);
        connect(remove, &QAbstractButton::clicked, this, [this, i] {
            if (!m_sending && m_onRemove)
                m_onRemove(i);
        });
        m_tiles->insertWidget(i, tile);
        m_tileWidgets << tile;

        const QByteArray bytes = m_pictures.at(i);
        const QImage known = cachedThumb(bytes);
        if (!known.isNull()) {
            picture->setImage(known);
            continue;
        }
        // Decoded off the UI thread; the tile may be gone when it is done.
        [](QPointer<PicStrip> strip, QPointer<TilePicture> target, QByteArray data) -> QCoro::Task<> {
            // A named closure: GCC 12 may destroy a temporary passed to a coroutine in
            // co_await twice.
            auto decode = [data] { return picture::thumbnail(data, thumbWidth); };
            const QImage image = co_await onWorker(std::move(decode));
            if (strip && !image.isNull())
                strip->m_thumbs << std::pair(data, image);
            if (target)
                target->setImage(image);
        }(this, picture, bytes);
    }
}

void PicStrip::restate()
{
    m_spinner->setVisible(m_sending);
    m_line->setText(m_sending ? QStringLiteral("Отправляю картинки…")
                              : QStringLiteral("%1 из %2 · нажми на картинку, чтобы порисовать")
                                    .arg(m_pictures.size())
                                    .arg(limit));
    for (QAbstractButton *remove : removeButtons())
        remove->setEnabled(!m_sending);
    for (QAbstractButton *picture : pictureButtons())
        picture->setCursor(m_sending ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QCoro::Task<std::optional<QByteArray>> preparePicture(QByteArray bytes)
{
    try {
        auto fit = [bytes] { return picture::fitJpeg(bytes); };
        co_return co_await onWorker(std::move(fit));
    } catch (const PictureError &error) {
        toast(error.message());
    }
    co_return std::nullopt;
}

} // namespace vek
