// A frame of an office whose engine lists 2,000 staff, as the app draws it: the store's
// desks and the painted scene with its pictures. The frame draws the seated members' desks
// only, and a cold frame (every cache empty) stays within a wide bound.

#include "test_registry.h"

#include "async_wait.h"
#include "crowd_office.h"
#include "scene_kit.h"

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/seat_layout.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace vek;

class CrowdFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        resetScene();
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        vektest::settle(Furn::load());
    }
    void cleanupTestCase() { resetScene(); }

    void drawsTheSeatedOnly()
    {
        QTemporaryDir dir;
        Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        VekStore store(prefs);
        store._applyMeta(vektest::crowdMeta(2000));
        store._applyState(vektest::crowdState(2000));
        store.setNight(QStringLiteral("off"));
        StoreOffice office(store);
        const QSize size(1280, 800);
        Cam cam = vektest::fittedCam(office, QSizeF(size));

        QImage frame(size, QImage::Format_ARGB32_Premultiplied);
        frame.fill(VekColors::light().bg);
        QPainter canvas(&frame);
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        QElapsedTimer timer;
        timer.start();
        painter.paint(canvas, QSizeF(size));
        const qint64 ms = timer.elapsed();

        int stations = 0;
        for (const auto &[tag, depth] : painter.tags())
            stations += tag.startsWith(QLatin1String("station:"));
        // The whole office is in view: every desk is drawn, and only those.
        QCOMPARE(stations, int(store.deskSeats.size()));
        QVERIFY2(stations <= kMostSeats, qPrintable(QString::number(stations)));
        // A cold frame of some 150 desks: a wide bound for a debug build on a busy machine.
        QVERIFY2(ms < 3000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }
};

VEK_TEST(CrowdFrameTest)
#include "tst_crowd.moc"
