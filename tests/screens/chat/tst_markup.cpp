#include "async_wait.h"
#include "media_kit.h"
#include "test_registry.h"

#include "blank_png.h"
#include "vek_office/gui/picture_fit.h"

#include "vek_office/screens/media/crop_page.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/screens/navigator.h"

#include <QBuffer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace vek;
using namespace mediatest;

namespace {

QByteArray plain(int w, int h, QColor colour = Qt::white)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return encoded(picture);
}

// Left of x0 red, x0..x1 green, right of x1 blue.
QByteArray bands(int w, int h, int x0, int x1)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            picture.setPixelColor(x, y, x < x0 ? Qt::red : x < x1 ? Qt::green : Qt::blue);
    }
    return encoded(picture);
}

// A page on a navigator, shown and laid out, its picture decoded.
template <typename Page>
Page *opened(MediaWorld &world, Page *page)
{
    world.nav->push(page);
    world.window->show();
    vektest::pumpUntil([page] { return page->isVisible(); });
    return page;
}

} // namespace

class TestMarkup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodeWidth_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("expectedH");
        QTest::newRow("500 wide scales up") << 500 << 250 << 1024;
        QTest::newRow("4000 wide scales down") << 4000 << 3000 << 1536;
    }
    void decodeWidth()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, expectedH);
        MarkupPage page(plain(w, h));
        QVERIFY(!page.doneButton()->isEnabled());
        QTRY_VERIFY(!page.canvas()->image().isNull());
        QCOMPARE(page.canvas()->image().size(), QSize(2048, expectedH));
        QVERIFY(page.doneButton()->isEnabled());
    }

    // A picture far taller than wide, and one of a million rows (which used to end the app
    // with an allocation failure out of the decoding slot), open bounded: a side within
    // the caps, no more than 64 MiB, the aspect kept where a side has room for it.
    void hostilePictures_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("200 x 20000") << 200 << 20000;
        QTest::newRow("1 x 1000000") << 1 << 1000000;
    }
    void hostilePictures()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        MediaWorld world;
        auto *page = opened(world, new MarkupPage(vektest::blankPng(w, h)));
        QTRY_VERIFY(!page->canvas()->image().isNull() || page->failed());
        const QImage image = page->canvas()->image();
        QVERIFY(!page->failed());
        QVERIFY(image.width() <= 2048 && image.height() <= picture::maxShownSide);
        QVERIFY(image.sizeInBytes() <= 64 * 1024 * 1024);
        if (image.width() > 20)
            QVERIFY(std::abs(double(image.height()) / image.width() - double(h) / w) < 0.02 * h / w);
        page->canvas()->repaint();
        page->done();
        QTRY_COMPARE(world.nav->depth(), 0);
    }

    // A stroke drawn at zoom 4 with the middle width keeps its on-screen thickness: 0.002
    // of the picture's width, 4.1 px in the 2048 px result.
    void widthAtZoom()
    {
        MediaWorld world;
        auto *page = opened(world, new MarkupPage(plain(1000, 500)));
        QTRY_VERIFY(!page->canvas()->image().isNull());
        MarkupCanvas *canvas = page->canvas();
        const QRectF d = canvas->display();
        canvas->zoomAbout(d.center(), 4);
        QCOMPARE(canvas->scale, 4.0);
        const QRectF z = canvas->display();
        const QPointF from(z.left() + z.width() * 0.45, z.center().y());
        canvas->pointerDown();
        canvas->scaleStart(from, 1);
        canvas->scaleUpdate(from + QPointF(30, 0), 1, 1);
        canvas->scaleEnd(1);
        canvas->pointerUp();
        QCOMPARE(canvas->strokes.size(), 1);
        QCOMPARE(canvas->strokes[0].width, 0.002);
        const QImage result = MarkupPage::render(canvas->image(), canvas->strokes);
        QCOMPARE(result.width(), 2048);
        const int x = int(canvas->strokes[0].points[0].x() * 2048) + 8;
        double coverage = 0;
        for (int y = 0; y < result.height(); ++y)
            coverage += (255 - result.pixelColor(x, y).green()) / double(255 - 0x3B);
        QVERIFY2(std::abs(coverage - 4.1) < 0.3, qPrintable(QString::number(coverage)));
    }

    // Drawing past the edge sticks to it; a tap and a second finger leave no stroke; a
    // zoom back to 1 re-centres; a double click resets and draws nothing.
    void gestures()
    {
        MediaWorld world;
        auto *page = opened(world, new MarkupPage(plain(800, 600)));
        QTRY_VERIFY(!page->canvas()->image().isNull());
        MarkupCanvas *canvas = page->canvas();
        const QRectF d = canvas->display();

        canvas->pointerDown();
        canvas->scaleStart(d.center(), 1);
        canvas->scaleUpdate(d.topLeft() - QPointF(50, 80), 1, 1);
        canvas->scaleEnd(1);
        canvas->pointerUp();
        QCOMPARE(canvas->strokes.size(), 1);
        QCOMPARE(canvas->strokes[0].points.last(), QPointF(0, 0));

        canvas->pointerDown(); // a tap: one point, dropped
        canvas->scaleStart(d.center(), 1);
        canvas->scaleEnd(1);
        canvas->pointerUp();
        QCOMPARE(canvas->strokes.size(), 1);

        canvas->pointerDown(); // a second finger discards the stroke and pans/zooms
        canvas->scaleStart(d.center(), 1);
        canvas->scaleUpdate(d.center() + QPointF(10, 0), 1, 1);
        canvas->pointerDown();
        canvas->scaleUpdate(d.center(), 1, 2);
        QVERIFY(!canvas->current);
        canvas->scaleUpdate(d.center() + QPointF(40, 0), 2, 2);
        QCOMPARE(canvas->scale, 2.0);
        canvas->scaleUpdate(d.center(), 1, 2);
        QCOMPARE(canvas->scale, 1.0);
        QCOMPARE(canvas->offset, QPointF()); // exactly 1 re-centres
        canvas->scaleEnd(2);
        canvas->pointerUp();
        canvas->pointerUp();
        QCOMPARE(canvas->strokes.size(), 1);

        canvas->zoomAbout(d.center(), 3);
        QVERIFY(canvas->scale > 2.9);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, d.center().toPoint());
        QCOMPARE(canvas->scale, 1.0);
        QCOMPARE(canvas->offset, QPointF());
        QCOMPARE(canvas->strokes.size(), 1);

        // A left drag with the mouse draws; a right drag only pans.
        QTest::mousePress(canvas, Qt::LeftButton, {}, d.center().toPoint());
        QTest::mouseMove(canvas, d.center().toPoint() + QPoint(20, 10));
        QTest::mouseMove(canvas, d.center().toPoint() + QPoint(40, 10));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, d.center().toPoint() + QPoint(40, 10));
        QCOMPARE(canvas->strokes.size(), 2);
        canvas->zoomAbout(d.center(), 2);
        const QPointF before = canvas->offset;
        QTest::mousePress(canvas, Qt::RightButton, {}, d.center().toPoint());
        QTest::mouseMove(canvas, d.center().toPoint() + QPoint(30, 0));
        QTest::mouseRelease(canvas, Qt::RightButton, {}, d.center().toPoint() + QPoint(30, 0));
        QCOMPARE(canvas->strokes.size(), 2);
        QCOMPARE(canvas->offset.x(), before.x() + 30);
    }

    // Undo follows the strokes; Done gives the PNG at the picture's size once.
    void undoAndDone()
    {
        MediaWorld world;
        auto *page = new MarkupPage(plain(500, 250));
        auto result = pushForResult(*world.nav, page);
        world.window->show();
        QTRY_VERIFY(!page->canvas()->image().isNull());
        MarkupCanvas *canvas = page->canvas();
        QVERIFY(!page->undoButton()->isEnabled());
        const QRectF d = canvas->display();
        for (int i = 0; i < 3; ++i) {
            canvas->pointerDown();
            canvas->scaleStart(d.center(), 1);
            canvas->scaleUpdate(d.center() + QPointF(10 + i, 5), 1, 1);
            canvas->scaleEnd(1);
            canvas->pointerUp();
        }
        QVERIFY(page->undoButton()->isEnabled());
        for (int i = 0; i < 3; ++i)
            page->undoButton()->click();
        QVERIFY(!page->undoButton()->isEnabled());
        canvas->pointerDown();
        canvas->scaleStart(d.center(), 1);
        canvas->scaleUpdate(d.center() + QPointF(10, 5), 1, 1);
        canvas->scaleEnd(1);
        canvas->pointerUp();

        page->doneButton()->click();
        QVERIFY(!page->doneButton()->isEnabled());
        page->done(); // a second press does nothing
        const ResultPage::Result png = vektest::settle(std::move(result));
        QVERIFY(png.has_value());
        QImage back;
        QVERIFY(back.loadFromData(*png, "PNG"));
        QCOMPARE(back.size(), QSize(2048, 1024));
        QCOMPARE(world.nav->depth(), 0);
    }

    // Bytes that are no picture: the text, no Done, and the bar closes with no result.
    void notAPicture()
    {
        MediaWorld world;
        auto *page = new MarkupPage("no picture here");
        auto result = pushForResult(*world.nav, page);
        QTRY_VERIFY(page->failed());
        QVERIFY(!page->doneButton()->isEnabled());
        page->bar()->backButton()->click();
        QCOMPARE(vektest::settle(std::move(result)), ResultPage::Result());
    }

    // --- crop

    // The 1200 x 800 picture: the square moves only sideways, and the result of the
    // unmoved square is the central 800 x 800.
    void cropClamp_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("proposed");
        QTest::addColumn<QPointF>("clamped");
        QTest::newRow("zoom 1, far left") << 1.0 << QPointF(0, 0) << QPointF(400, 400);
        QTest::newRow("zoom 1, far right") << 1.0 << QPointF(5000, 900) << QPointF(800, 400);
        QTest::newRow("zoom 1, inside") << 1.0 << QPointF(600, 100) << QPointF(600, 400);
        QTest::newRow("zoom 5, far left") << 5.0 << QPointF(0, 0) << QPointF(80, 80);
        QTest::newRow("zoom 5, far right") << 5.0 << QPointF(5000, 5000) << QPointF(1120, 720);
        QTest::newRow("zoom 5, inside") << 5.0 << QPointF(500, 300) << QPointF(500, 300);
    }
    void cropClamp()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, proposed);
        QFETCH(QPointF, clamped);
        CropArea area;
        area.resize(400, 400);
        QImage picture(1200, 800, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        area.setImage(picture);
        area.setZoom(zoom);
        QCOMPARE(area.clamp(proposed), clamped);
        QCOMPARE(area.source().width(), 800 / zoom);
    }

    void cropResult()
    {
        MediaWorld world;
        auto *page = new CropPage(bands(1200, 800, 200, 1000), 256);
        auto result = pushForResult(*world.nav, page);
        world.window->show();
        QTRY_VERIFY(!page->area()->image().isNull());
        QCOMPARE(page->area()->centre, QPointF(600, 400));
        QCOMPARE(page->area()->source(), QRectF(200, 0, 800, 800));
        page->doneButton()->click();
        const ResultPage::Result png = vektest::settle(std::move(result));
        QVERIFY(png);
        QImage back;
        QVERIFY(back.loadFromData(*png, "PNG"));
        QCOMPARE(back.size(), QSize(256, 256));
        for (const QPoint p : {QPoint(1, 1), QPoint(254, 1), QPoint(128, 128), QPoint(1, 254), QPoint(254, 254)})
            QCOMPARE(back.pixelColor(p), QColor(Qt::green));
    }

    void cropSmallPictureScalesUp()
    {
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        const QImage out = CropPage::render(picture, QRectF(0, 0, 100, 100), 256);
        QCOMPARE(out.size(), QSize(256, 256));
        QCOMPARE(out.pixelColor(200, 200), QColor(Qt::yellow));
    }

    // The wheel over the square zooms 1.0015^-d about the pointer; outside it, nothing.
    void cropWheel()
    {
        CropArea area;
        area.resize(400, 400);
        QImage picture(1200, 800, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        area.setImage(picture);
        const QPointF middle = area.square().center();
        area.scroll(-100, middle);
        QVERIFY(std::abs(area.zoom - 1.16170) < 1e-4);
        area.setZoom(2);
        area.scroll(100, middle);
        QVERIFY(std::abs(area.zoom - 2 * 0.86081) < 1e-4);
        const double before = area.zoom;
        area.scroll(-100, QPointF(2, 2)); // on the dimmed surroundings
        QCOMPARE(area.zoom, before);
        for (int i = 0; i < 30; ++i)
            area.scroll(-100, middle);
        QCOMPARE(area.zoom, 5.0);
        for (int i = 0; i < 60; ++i)
            area.scroll(100, middle);
        QCOMPARE(area.zoom, 1.0);
    }

    // The square is at least 120 whatever the room; Cancel closes with nothing.
    void cropSmallRoomAndCancel()
    {
        CropArea area;
        area.resize(140, 100);
        area.show();
        QTRY_COMPARE(area.frame, 120.0);
        MediaWorld world;
        auto *page = new CropPage(plain(10, 10), 256);
        auto result = pushForResult(*world.nav, page);
        page->cancelButton()->click();
        QCOMPARE(vektest::settle(std::move(result)), ResultPage::Result());

        auto *broken = new CropPage("garbage", 256);
        auto none = pushForResult(*world.nav, broken);
        QTRY_VERIFY(broken->failed());
        QVERIFY(!broken->doneButton()->isEnabled());
        broken->cancelButton()->click();
        QCOMPARE(vektest::settle(std::move(none)), ResultPage::Result());
    }

    // The slider and the zoom show the same value within the same bounds.
    void cropSlider()
    {
        MediaWorld world;
        auto *page = opened(world, new CropPage(plain(600, 400), 256));
        QTRY_VERIFY(page->slider()->isEnabled());
        page->slider()->setValue(300);
        QCOMPARE(page->area()->zoom, 3.0);
        page->area()->setZoom(9);
        QCOMPARE(page->slider()->value(), 500);
    }
};

VEK_TEST(TestMarkup)
#include "tst_markup.moc"
