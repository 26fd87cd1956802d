// The office tab's animations on the manual clock: the department card coming in, changing
// department and leaving (fade, slide, the space it takes), the feed toast's cross-fade and
// the view switch's fill; each read at its start, half-way and at its end.

#include "tab_kit.h"
#include "thread_wakes.h"
#include "test_registry.h"

#include "vek_office/screens/office/dept_card.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/office_tab.h"

using namespace vek;
using namespace tabkit;

class TestTabMotion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardComesChangesAndLeaves()
    {
        Tab t;
        CardSlot *slot = t.tab->cardSlot();
        QCOMPARE(slot->slotHeight(), 0);
        t.tab->state()._setFocus(QStringLiteral("bar"));
        const int full = t.tab->card()->sizeHint().height();
        QVERIFY(full > 60);
        // t = 0: the card is there but clear, a quarter of its height below its place, and
        // it takes no space yet.
        QVERIFY(t.tab->cardVisible());
        QCOMPARE(slot->cardOpacity(), 0.0);
        QCOMPARE(slot->cardDrop(), full / 4.0);
        QCOMPARE(slot->slotHeight(), 0);
        // Half-way through the fade (100 of 200 ms), the space is past half (ease-out).
        t.clock().advance(CardSlot::enterMs / 2);
        QCOMPARE(slot->cardOpacity(), 0.5);
        QCOMPARE(slot->cardDrop(), full / 8.0);
        QVERIFY(slot->slotHeight() > full / 2 && slot->slotHeight() < full);
        // The fade ends at 200 ms, the space at 240 ms.
        t.clock().advance(CardSlot::enterMs / 2);
        QCOMPARE(slot->cardOpacity(), 1.0);
        QCOMPARE(slot->cardDrop(), 0.0);
        QVERIFY(slot->slotHeight() < full);
        t.clock().advance(CardSlot::sizeMs - CardSlot::enterMs);
        QCOMPARE(slot->slotHeight(), full);
        QVERIFY(!t.tab->card()->graphicsEffect()); // no effect left once it stands
        QTRY_COMPARE(slot->height(), full);

        // Another department: a new card, the old one fading out as a picture.
        t.tab->state()._setFocus(QStringLiteral("dir"));
        QCOMPARE(t.tab->card()->titleText(), QStringLiteral("Дирекция"));
        QVERIFY(slot->leaving());
        QCOMPARE(slot->cardOpacity(), 0.0);
        t.clock().advance(CardSlot::enterMs / 2);
        QCOMPARE(slot->cardOpacity(), 0.5);
        QVERIFY(slot->leaving());
        t.clock().advance(CardSlot::enterMs / 2);
        QVERIFY(!slot->leaving());
        QCOMPARE(slot->slotHeight(), full); // same height: the space stays

        // Hidden: the card goes at once, its picture fades out and the space shrinks.
        t.tab->state()._toggleCard(false);
        QVERIFY(!t.tab->cardVisible());
        QVERIFY(slot->leaving());
        QCOMPARE(slot->slotHeight(), full);
        t.clock().advance(CardSlot::sizeMs / 2);
        QVERIFY(slot->slotHeight() > 0 && slot->slotHeight() < full / 2);
        t.clock().advance(CardSlot::sizeMs / 2);
        QCOMPARE(slot->slotHeight(), 0);
        QVERIFY(!slot->leaving());
    }

    void toastCrossFades()
    {
        Tab t;
        FeedToast *toast = t.tab->feedToast();
        const qint64 now = t.clock().nowMs();
        feed(t.desk.office, QStringLiteral("Аня взяла заказ"), now + 1);
        QCOMPARE(t.tab->toastText(), QStringLiteral("Аня взяла заказ"));
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->fade(), 0.0);
        t.clock().advance(FeedToast::fadeMs / 2);
        QCOMPARE(toast->fade(), 0.5);
        t.clock().advance(FeedToast::fadeMs / 2);
        QCOMPARE(toast->fade(), 1.0);
        QVERIFY(toast->leavingText().isEmpty());

        // A newer line: the old one fades out while the new one comes in.
        t.clock().advance(2000);
        feed(t.desk.office, QStringLiteral("Бо испёк круассаны"), now + 2001);
        QCOMPARE(toast->text(), QStringLiteral("Бо испёк круассаны"));
        QCOMPARE(toast->leavingText(), QStringLiteral("Аня взяла заказ"));
        QCOMPARE(toast->fade(), 0.0);
        t.clock().advance(FeedToast::fadeMs / 2);
        QCOMPARE(toast->fade(), 0.5);
        QCOMPARE(toast->leavingText(), QStringLiteral("Аня взяла заказ"));
        t.clock().advance(FeedToast::fadeMs / 2);
        QVERIFY(toast->leavingText().isEmpty());

        // The same line again (a notification that changes nothing) starts no fade.
        const int updates = t.tab->overlayUpdates();
        t.desk.office.changed();
        QCOMPARE(toast->fade(), 1.0);
        QCOMPARE(t.tab->overlayUpdates(), updates);

        // 6 s after it came the line fades out, then the panel goes.
        t.clock().advance(6000 - FeedToast::fadeMs);
        QVERIFY(t.tab->toastText().isEmpty());
        QCOMPARE(toast->leavingText(), QStringLiteral("Бо испёк круассаны"));
        QVERIFY(toast->isVisible());
        t.clock().advance(FeedToast::fadeMs);
        QVERIFY(!toast->isVisible());
    }

    void modeSwitchFills()
    {
        Tab t;
        ModeSwitch *modes = t.tab->modeSwitch();
        QCOMPARE(modes->fill(0), 1.0);
        QCOMPARE(modes->fill(1), 0.0);
        modes->segments().at(1)->click();
        QCOMPARE(t.tab->state().mode, OfficeMode::top);
        QCOMPARE(modes->fill(0), 1.0);
        QCOMPARE(modes->fill(1), 0.0);
        t.clock().advance(ModeSwitch::fillMs / 2);
        QCOMPARE(modes->fill(0), 0.5);
        QCOMPARE(modes->fill(1), 0.5);
        // A change half-way runs on from where the fill stands.
        modes->segments().at(2)->click();
        QCOMPARE(modes->fill(1), 0.5);
        QCOMPARE(modes->fill(2), 0.0);
        t.clock().advance(ModeSwitch::fillMs);
        QCOMPARE(modes->fill(0), 0.0);
        QCOMPARE(modes->fill(1), 0.0);
        QCOMPARE(modes->fill(2), 1.0);
        QVERIFY(modes->segments().at(2)->isChecked() && !modes->segments().at(1)->isChecked());
    }

    // The chosen segment is repainted with the frosting behind it whenever the scene under
    // the header changes: its fill comes from a picture, so painting it wakes none of the
    // threads the raster engine hands a large antialiased fill to.
    void chosenSegmentWakesNoOtherThread()
    {
        Tab t;
        QAbstractButton *chosen = t.tab->modeSwitch()->segments().at(0);
        QVERIFY(chosen->isChecked());
        chosen->grab(); // its picture is made
        const vektest::PoolThreads pool;
        for (int i = 0; i < 10; ++i)
            chosen->grab();
        QCOMPARE(pool.wakeupsSince(), 0);
    }
};

VEK_TEST(TestTabMotion)
#include "tst_tab_motion.moc"
