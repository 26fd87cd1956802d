#pragma once

// Pictures in chat messages: the thumbnails of a message's picture markers, loaded from
// the engine and kept decoded at their shown size, and how a picture is made ready for
// uploading (its type read from its first bytes, anything else sent as PNG).

#include "vek_office/core/engine/api.h"
#include "vek_office/gui/api_image.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace vek {

// "image/png", "image/jpeg" or "image/webp" by the picture's first bytes, else none.
std::optional<QString> picMime(const QByteArray &bytes);

// The bytes and content type to upload: unchanged for the three types above, else the
// PNG of the picture's first frame. Throws VekApiError when no decoder reads the bytes.
std::pair<QByteArray, QString> picForUpload(const QByteArray &bytes);

// The image of a picture marker's path on this engine, or none when the path names no
// upload ("." or "..", or nothing after its last "/").
std::optional<EngineImage> chatPicture(const VekApi &api, const QString &markerPath);

// The thumbnails of one message: one picture 180 high as wide as its proportions ask, or
// 92 x 92 squares in wrapping rows 6 apart. A picture that does not load shows the word
// "картинка". Thumbnails are decoded once at their shown size and kept process-wide.
class BubblePics final : public QWidget {
    Q_OBJECT
public:
    // One source per marker, none for a path that names no upload.
    BubblePics(QList<std::optional<EngineImage>> sources, QWidget *parent = nullptr);

    static constexpr int singleHeight = 180;
    static constexpr int square = 92;
    static constexpr int gap = 6;

    // The size the thumbnails take at most `width` wide; aspect is the single picture's
    // width over its height (1 until it is known).
    static QSize layoutSize(int count, int width, double aspect = 1);
    // The size for this widget's pictures at most `width` wide.
    QSize sizeFor(int width) const;

    int count() const { return int(m_items.size()); }
    // Whether picture i failed (it shows "картинка").
    bool failed(int i) const { return m_items.at(i).failed; }
    bool loaded(int i) const { return !m_items.at(i).picture.isNull(); }
    // Starts loading what is not loaded yet (only once the widget is shown on screen).
    void load();

    // Drops the process-wide thumbnails (tests).
    static void clearThumbnails();
    // The bytes the thumbnails take (at most 16 MiB).
    static qsizetype thumbnailBytes();
    // How many pictures were asked of the engine since the process started (tests and
    // benchmarks: a thumbnail on hand asks for nothing).
    static int fetches();

Q_SIGNALS:
    void tapped(int index);
    // The single picture's proportions became known: the size asked for changed.
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Item {
        std::optional<EngineImage> source;
        QImage picture; // the full picture once loaded
        bool failed = false;
        bool loading = false;
    };
    QList<QRect> boxes() const;
    QPixmap thumbnail(int i, const QSize &size) const;
    double aspect() const;

    QList<Item> m_items;
};

} // namespace vek
