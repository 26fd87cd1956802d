#include "test_registry.h"

#include "vek_office/gui/blur.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

enum class Content {
    noise,  // every byte random
    bright, // every channel 255: the largest sums
    framed, // clear inside, an opaque frame of one pixel
};

// A premultiplied image of size; with a gap, its lines lie further apart than its width.
struct Picture {
    std::vector<uchar> bytes;
    QImage image;

    Picture(QSize size, Content content, int gap)
        : bytes(size_t((size.width() + gap) * 4 * size.height()))
        , image(bytes.data(), size.width(), size.height(), (size.width() + gap) * 4,
                QImage::Format_ARGB32_Premultiplied)
    {
        QRandomGenerator random(quint32(size.width() * 131 + size.height()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const bool edge = x == 0 || y == 0 || x == size.width() - 1 || y == size.height() - 1;
                const QRgb p = content == Content::noise    ? random.generate()
                               : content == Content::bright ? 0xFFFFFFFFu
                               : edge                       ? qRgba(40, 90, 200, 255)
                                                            : 0u;
                image.setPixel(x, y, p);
            }
    }
};

// The pass by its definition: each channel the mean, rounded down, of the pixels within
// radius along the line, edge pixels repeated.
QImage reference(const QImage &image, int radius, Qt::Orientation along)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    const bool rows = along == Qt::Horizontal;
    const int length = rows ? image.width() : image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int sums[4] = {};
            for (int i = -radius; i <= radius; ++i) {
                const int at = std::clamp((rows ? x : y) + i, 0, length - 1);
                const QRgb p = rows ? image.pixel(at, y) : image.pixel(x, at);
                for (int c = 0; c < 4; ++c)
                    sums[c] += int((p >> (8 * c)) & 0xFF);
            }
            QRgb mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= QRgb(sums[c] / (2 * radius + 1)) << (8 * c);
            out.setPixel(x, y, mean);
        }
    return out;
}

} // namespace

class TestBlur : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Widths around the four pixels a vector step takes and lines shorter than the window,
    // radii up to the vector form's last and past it, both directions.
    void boxPassIsTheWindowMean_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("gap");
        const QList<QSize> sizes{{1, 1}, {1, 9}, {3, 1}, {4, 4}, {5, 7}, {13, 3}, {31, 17}, {300, 34}};
        for (const QSize &size : sizes)
            for (int radius : {1, 2, 4, 7, 9})
                for (Content content : {Content::noise, Content::bright, Content::framed})
                    for (int gap : {0, 3})
                        QTest::addRow("%dx%d r%d content%d gap%d", size.width(), size.height(), radius,
                                      int(content), gap)
                            << size << radius << int(content) << gap;
    }
    void boxPassIsTheWindowMean()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(int, content);
        QFETCH(int, gap);
        for (Qt::Orientation along : {Qt::Horizontal, Qt::Vertical}) {
            Picture picture(size, Content(content), gap);
            const QImage before = picture.image.copy();
            const std::vector<uchar> padding = picture.bytes;
            vek::boxPass(picture.image, radius, along);
            QCOMPARE(picture.image.size(), size);
            QCOMPARE(picture.image, reference(before, radius, along));
            // The bytes between lines are left alone.
            for (int y = 0; y < size.height(); ++y) {
                const qsizetype from = qsizetype((y * (size.width() + gap) + size.width()) * 4);
                QVERIFY(std::equal(padding.begin() + from, padding.begin() + from + gap * 4,
                                   picture.bytes.begin() + from));
            }
        }
    }

    // The blur keeps size and ratio, and a flat image stays flat.
    void blurredKeepsFlatImages()
    {
        QImage flat(QSize(37, 11), QImage::Format_ARGB32_Premultiplied);
        flat.fill(qRgba(20, 40, 60, 128));
        flat.setDevicePixelRatio(2);
        for (qreal sigma : {1.0, 2.0, 9.0}) {
            const QImage out = vek::blurred(flat, sigma);
            QCOMPARE(out.size(), flat.size());
            QCOMPARE(out.devicePixelRatio(), 2.0);
            QCOMPARE(out, flat);
        }
    }
};

VEK_TEST(TestBlur)
#include "tst_blur.moc"
