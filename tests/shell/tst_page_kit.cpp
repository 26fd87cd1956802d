// The page kit's frame and wrap row: how each look frames a page, how a row places its
// children and lays them out again.

#include "test_registry.h"
#include "waits.h"

#include "vek_office/gui/palette.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/theme.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace vek;

Q_DECLARE_METATYPE(vek::FrameLook)

namespace {

// A box that asks for a size of its own.
class Block final : public QWidget {
public:
    explicit Block(QSize size) : m_size(size) {}
    QSize sizeHint() const override { return m_size; }
    void setHint(QSize size)
    {
        m_size = size;
        updateGeometry();
    }

private:
    QSize m_size;
};

// A box whose height follows its width, as a card of wrapped text does.
class Flowing final : public QWidget {
public:
    Flowing()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {300, 20}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return 6000 / std::max(1, width); }
};

QList<QRect> geometries(const QList<QWidget *> &children)
{
    QList<QRect> out;
    for (QWidget *child : children)
        out << child->geometry();
    return out;
}

void showAt(QWidget &widget, QSize size)
{
    widget.resize(size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

class TestPageKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { VekTheme::get()->apply(false); }

    void frameLooks_data()
    {
        QTest::addColumn<FrameLook>("look");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("cut");
        using Bar = FrameLook::Bar;
        using Column = FrameLook::Column;
        QTest::newRow("list") << FrameLook{} << 1000 << true << true;
        QTest::newRow("list held to a width") << FrameLook{.maxWidth = 720} << 1000 << true << true;
        QTest::newRow("list on a narrow page") << FrameLook{.maxWidth = 720} << 390 << true << true;
        QTest::newRow("form") << FrameLook::form(680) << 1000 << true << false;
        QTest::newRow("form on a narrow page") << FrameLook::form(680) << 390 << true << false;
        QTest::newRow("bare") << FrameLook::bare(480) << 1000 << false << false;
        QTest::newRow("centred list") << FrameLook{Bar::none, Column::centred, 720} << 1000 << false << false;
        QTest::newRow("bar alone") << FrameLook{Bar::wholeTitle, Column::none} << 1000 << true << false;
    }

    // Each look: its bar or none, the title cut or whole, the column centred and at most
    // as wide as asked, and the page in the colour of the palette in force (a dark scope
    // inside a light application here).
    void frameLooks()
    {
        QFETCH(FrameLook, look);
        QFETCH(int, width);
        QFETCH(bool, bar);
        QFETCH(bool, cut);
        QWidget page;
        VekTheme::scope(&page, true);
        const PageFrame frame = buildPageFrame(&page, QStringLiteral("Длинный заголовок страницы"), look);
        auto *probe = new Block(QSize(100, 40));
        if (frame.column) {
            frame.column->addWidget(probe);
            frame.column->addStretch(1);
        }
        showAt(page, QSize(width, 600));

        QCOMPARE(frame.title != nullptr, bar);
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("title")) != nullptr, bar);
        QCOMPARE(qobject_cast<ElidedLabel *>(frame.title) != nullptr, cut);
        QCOMPARE(frame.scroll != nullptr, look.column != FrameLook::Column::none);
        if (frame.column) {
            QTRY_VERIFY(probe->width() > 100);
            const QRect at(probe->mapTo(&page, QPoint(0, 0)), probe->size());
            QVERIFY2(at.left() >= 12, qPrintable(QString::number(at.left())));
            QVERIFY(qAbs(at.left() - (width - 1 - at.right())) <= 1);
            if (look.maxWidth > 0)
                QVERIFY(at.width() <= look.maxWidth);
        }
        const QImage shot = page.grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() - 1), VekColors::night().bg);
    }

    void wrapRowLines_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QList<QRect>>("placed");
        QTest::addColumn<int>("height");
        const QSize s(100, 30);
        QTest::newRow("one line") << 300 << QList<QSize>{s, s} << QList<int>{}
                                  << QList<QRect>{{0, 0, 100, 30}, {108, 0, 100, 30}} << 30;
        QTest::newRow("wraps where the width runs out")
            << 250 << QList<QSize>{s, s, {100, 20}} << QList<int>{}
            << QList<QRect>{{0, 0, 100, 30}, {108, 0, 100, 30}, {0, 38, 100, 20}} << 58;
        QTest::newRow("a child wider than the row is cut to it")
            << 150 << QList<QSize>{s, {200, 40}} << QList<int>{} << QList<QRect>{{0, 0, 100, 30}, {0, 38, 150, 40}} << 78;
        QTest::newRow("a hidden child takes no room")
            << 300 << QList<QSize>{s, s, s} << QList<int>{1} << QList<QRect>{{0, 0, 100, 30}, {108, 0, 100, 30}} << 30;
        QTest::newRow("nothing shown") << 300 << QList<QSize>{s} << QList<int>{0} << QList<QRect>{} << 0;
    }

    void wrapRowLines()
    {
        QFETCH(int, width);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QList<int>, hidden);
        QFETCH(QList<QRect>, placed);
        QFETCH(int, height);
        WrapRow row;
        QList<QWidget *> shown;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            auto *block = new Block(sizes[i]);
            row.add(block);
            if (hidden.contains(int(i)))
                block->hide();
            else
                shown << block;
        }
        QCOMPARE(row.heightForWidth(width), height);
        showAt(row, QSize(width, std::max(1, height)));
        QCOMPARE(geometries(shown), placed);
    }

    // With a tile width every child is as wide as it gives, and as tall as it needs for that.
    void wrapRowTiles()
    {
        WrapRow row;
        row.setTileWidth([](qreal available) { return (available - 8) / 2; });
        QList<QWidget *> tiles;
        for (int i = 0; i < 3; ++i) {
            tiles << new Flowing;
            row.add(tiles.last());
        }
        QCOMPARE(row.heightForWidth(208), 128);
        showAt(row, QSize(208, 128));
        QCOMPARE(geometries(tiles), (QList<QRect>{{0, 0, 100, 60}, {108, 0, 100, 60}, {0, 68, 100, 60}}));
    }

    // A row on screen places a child added to it, one that asks for another size, and
    // lets go of what it clears.
    void wrapRowFollowsItsChildren()
    {
        WrapRow row;
        auto *first = new Block(QSize(100, 30));
        row.add(first);
        showAt(row, QSize(300, 30));

        auto *second = new Block(QSize(100, 30));
        row.add(second);
        QTRY_COMPARE(second->geometry(), QRect(108, 0, 100, 30));
        QVERIFY(second->isVisible());

        first->setHint(QSize(250, 30));
        QTRY_COMPARE(second->pos(), QPoint(0, 38));
        QCOMPARE(row.minimumHeight(), 68);

        const QPointer<QWidget> gone = first;
        row.clear();
        QVERIFY(row.items().isEmpty());
        QCOMPARE(row.heightForWidth(300), 0);
        QTRY_VERIFY(gone.isNull());
    }

    // A row shows its subtitle only when it has one; alone, the title sits in the middle of
    // the row, with or without a switch beside it.
    void titledRowCentresALoneTitle_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("trailing");
        QTest::newRow("no subtitle") << QString() << false;
        QTest::newRow("no subtitle, a switch") << QString() << true;
        QTest::newRow("subtitle cleared") << QStringLiteral("Будет убран") << false;
    }
    void titledRowCentresALoneTitle()
    {
        QFETCH(QString, subtitle);
        QFETCH(bool, trailing);
        QWidget *side = nullptr;
        if (trailing) {
            side = new QWidget;
            side->setFixedSize(52, 40);
        }
        TitledRow row(icons::gear, QStringLiteral("Статистика приложений"), subtitle, [] {}, !trailing, side);
        if (!subtitle.isEmpty())
            row.setSubtitle(QString());
        showAt(row, QSize(400, row.sizeHint().height()));
        const auto *title = row.findChild<QLabel *>(QStringLiteral("rowTitle"));
        const auto *under = row.findChild<QLabel *>(QStringLiteral("rowSubtitle"));
        QVERIFY(!under->isVisible());
        const int middle = title->geometry().center().y();
        QVERIFY2(std::abs(middle - row.rect().center().y()) <= 1,
                 qPrintable(QStringLiteral("title middle %1, row middle %2").arg(middle).arg(row.rect().center().y())));

        row.setSubtitle(QStringLiteral("Вторая строка"));
        QTRY_VERIFY(under->isVisible());
    }
};

VEK_TEST(TestPageKit)
#include "tst_page_kit.moc"
