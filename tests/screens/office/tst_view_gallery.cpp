// Pictures of the office view, wide and narrow in both palettes, saved under the build
// folder's gallery/: the ring menu around a picked staff member, and a department close up
// with its floor tiles and the buttons around an item being arranged.

#include "../setup/gallery_kit.h"
#include "test_registry.h"
#include "view_kit.h"

#include <QTest>

using vek::Json;
using vek::PieItem;

namespace {

QList<PieItem> ring()
{
    using namespace vek::icons;
    return {PieItem{chatDots, "Чат", {}, true, false},      PieItem{keyboard, "Голосом", {}, true, false},
            PieItem{vek::icons::close, "Остановить", {}, false, true},  PieItem{eye, "Подробнее", {}, false, false},
            PieItem{cube, "Обставить", {}, false, false},  PieItem{star, "Сводка за день", {}, false, false},
            PieItem{refresh, "Повторить", {}, false, false}, PieItem{globe, "Найти поставщиков", {}, false, false}};
}

} // namespace

class TestViewGallery : public QObject {
    Q_OBJECT
private slots:
    void pictures()
    {
        viewkit::TickerScope tickers;
        inboxkit::Office office;
        Json meta = viewkit::viewMeta();
        meta["depts"]["tumo"]["style"] = Json{{"items", Json::array({{{"k", "rug_round"}, {"x", 3}, {"z", 3.6}},
                                                                    {{"k", "armchair"}, {"x", 3}, {"z", 3}},
                                                                    {{"k", "sofa"}, {"x", 6}, {"z", 7}}})}};
        office.store->_applyMeta(meta);
        office.status("ann", "working");
        office.changed();
        const auto settleView = [&](QWidget *screen) {
            auto *view = static_cast<vek::OfficeView *>(screen);
            view->setAnimating(true);
            view->onLifecycle(Qt::ApplicationActive);
            qint64 t = 0;
            const auto frames = [&](int n) {
                for (int i = 0; i < n; ++i)
                    tickers.last()->fire(t += 16000);
            };
            frames(200);
            if (office.store->arrangeDept) {
                view->setFocusDept(QStringLiteral("tumo"));
                frames(200);
                view->rig().cam.zoom = std::max(view->rig().cam.zoom, 20.0);
                view->rig().holdHere();
            } else {
                view->pick("bo");
                frames(200);
                office.clock.advance(2000);
            }
            frames(2);
            view->repaint();
        };
        const auto make = [&](bool) {
            auto *view = new vek::OfficeView(*office.store);
            vek::OfficeView::Hooks hooks;
            hooks.ringItems = [](const QString &, std::function<void()>) { return ring(); };
            view->setHooks(hooks);
            return view;
        };
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("office-view-ring.png"), 640, make, settleView)));
        office.store->setArrange(QStringLiteral("tumo"), 2);
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("office-view-tiles.png"), 640, make, settleView)));
        office.store->setArrange(std::nullopt);
    }
};

VEK_TEST(TestViewGallery)
#include "tst_view_gallery.moc"
