#include "test_registry.h"

#include "manual_clock.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/widgets/copy_box.h"
#include "vek_office/widgets/md.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

#include <ctime>

using namespace vek;

namespace {

// Records what the app would open in the system browser.
class FakeBrowser final : public Browser {
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// The processor time this thread has used, in ms: unlike the wall clock it does not count
// the time a busy machine gives to other work.
qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

QString plainOf(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

class TestMarkdown : public QObject {
    Q_OBJECT

    FakeBrowser browser;

private Q_SLOTS:
    void init()
    {
        browser.opened.clear();
        Browser::install(&browser);
    }
    void cleanup() { Browser::install(nullptr); }

    void fencedBlockBecomesCopyBox()
    {
        Md md(QStringLiteral("Запусти:\n\n```sh\nls -la\n\n\n```\n\nи всё."));
        const QList<CopyBox *> boxes = md.copyBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(), QStringLiteral("ls -la"));
        const QStringList blocks = md.htmlBlocks();
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(plainOf(blocks.at(0)), QStringLiteral("Запусти:"));
        QCOMPARE(plainOf(blocks.at(1)), QStringLiteral("и всё."));
    }

    void indentedCodeAndCodeInListsAreBoxesToo()
    {
        const auto segments = Md::render(QStringLiteral("    make\n\n- шаг\n\n  ```\n  npm i\n  ```\n- ещё"), false);
        QList<Md::Segment> code;
        for (const auto &segment : segments) {
            if (segment.code)
                code << segment;
        }
        QCOMPARE(code.size(), 2);
        QCOMPARE(code.at(0).text, QStringLiteral("make"));
        QCOMPARE(code.at(0).depth, 0);
        QCOMPARE(code.at(1).text, QStringLiteral("npm i"));
        QCOMPARE(code.at(1).depth, 1);
        // The list goes on after the box: "ещё" is still a list item.
        const QString after = segments.last().text;
        QVERIFY(!segments.last().code);
        QVERIFY(after.startsWith(QStringLiteral("<ul")) && after.contains(QStringLiteral("ещё")));
    }

    void listItemOpeningWithCodeLeavesNoEmptyBullet()
    {
        const auto segments = Md::render(QStringLiteral("- ```\n  ls\n  ```\n"), false);
        QCOMPARE(segments.size(), 1);
        QVERIFY(segments.first().code);
    }

    void copyPutsExactTextOnClipboard()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        Md md(QStringLiteral("```\nnpm run start\n```\n"));
        CopyBox *box = md.copyBoxes().value(0);
        QVERIFY(box);
        auto *button = box->findChild<QAbstractButton *>();
        QCOMPARE(button->text(), QStringLiteral("Скопировать"));
        button->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("npm run start"));
        QVERIFY(box->copied());
        QCOMPARE(button->text(), QStringLiteral("Скопировано"));
        clock.advance(1999);
        QVERIFY(box->copied());
        clock.advance(1);
        QVERIFY(!box->copied());
        QCOMPARE(button->text(), QStringLiteral("Скопировать"));
    }

    void resetAfterTheBoxIsGoneDoesNothing()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        auto *box = new CopyBox(QStringLiteral("x"));
        box->copy();
        delete box;
        clock.advance(2000); // would crash if the reset outlived the box
        QCOMPARE(clock.pending(), 0);
    }

    void singleLineBreakKeepsTwoLines()
    {
        const QStringList blocks = Md(QStringLiteral("a\nb")).htmlBlocks();
        QCOMPARE(blocks.size(), 1);
        // One paragraph whose two lines are split by a line break.
        QTextDocument doc;
        doc.setHtml(blocks.first());
        QCOMPARE(doc.blockCount(), 1);
        QCOMPARE(doc.toRawText(), QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    }

    void agentHtmlIsShownNotInterpreted()
    {
        const QString html = Md(QStringLiteral("<b>жирный</b> и <img src=x onerror=y> <a href=\"file:///\">x</a>"))
                                 .htmlBlocks()
                                 .value(0);
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(plainOf(html).contains(QStringLiteral("<b>жирный</b>")));
    }

    void onlyWebAndMailLinksOpen_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/a?b=1" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("mailto") << "mailto:owner@example.com" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom app") << "vekmora://pair?code=1" << false;
        QTest::newRow("relative") << "docs/readme.md" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAndMailLinksOpen()
    {
        QFETCH(QString, href);
        QFETCH(bool, opens);
        QCOMPARE(Md::openLink(href), opens);
        QCOMPARE(browser.opened.size(), opens ? 1 : 0);
    }

    void tapOnLinkOpensIt()
    {
        Md md(QStringLiteral("[сайт офиса](https://example.com/office)"));
        md.resize(400, 100);
        md.show();
        QVERIFY(QTest::qWaitForWindowExposed(&md));
        QWidget *text = md.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, 10));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/office"))});
    }

    void tapOnFileLinkOpensNothing()
    {
        Md md(QStringLiteral("[пароли](file:///etc/passwd)"));
        md.resize(400, 100);
        md.show();
        QVERIFY(QTest::qWaitForWindowExposed(&md));
        QWidget *text = md.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, 10));
        QVERIFY(browser.opened.isEmpty());
        // The link is still shown.
        QVERIFY(md.htmlBlocks().value(0).contains(QStringLiteral("file:///etc/passwd")));
    }

    void tablesTasksAndStrikeThrough()
    {
        const QString html =
            Md(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] готово\n- [ ] нет\n\n~~старое~~")).htmlBlocks().value(0);
        QVERIFY(html.contains(QStringLiteral("<table")));
        QVERIFY(html.contains(QStringLiteral("☑ готово")));
        QVERIFY(html.contains(QStringLiteral("☐ нет")));
        QVERIFY(html.contains(QStringLiteral("<s>старое</s>")));
    }

    // What agents paste (deeply quoted mail, runs of marks, wide tables, long logs) renders
    // in bounded time: quotes flatten past three levels, formatting past eight, columns past
    // sixteen join the last one, and text past the limit shows plainly in a copy box.
    // Nothing written is lost.
    void hostileInputStaysBounded_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("kept");     // a text that must still show
        QTest::addColumn<int>("tables");       // at most this many tables in one text block
        QTest::addColumn<int>("formatting");   // at most this many formatting tags
        QTest::addColumn<int>("boxes");        // copy boxes
        QTest::newRow("20 nested quotes") << QString(QStringLiteral("> ").repeated(20) + QStringLiteral("цитата"))
                                          << "цитата" << 3 << 0 << 0;
        QTest::newRow("20000 emphasis marks")
            << QString(QString(10'000, u'*') + QStringLiteral("текст") + QString(10'000, u'*')) << "текст" << 1 << 8 << 1;
        QString header = QStringLiteral("|");
        QString rule = QStringLiteral("|");
        for (int i = 0; i < 128; ++i) {
            header += QStringLiteral(" c%1 |").arg(i);
            rule += QStringLiteral("---|");
        }
        QTest::newRow("128 columns") << QString(header + u'\n' + rule + u'\n' + header) << "c127" << 1 << 0 << 0;
        QString text;
        for (int i = 0; text.size() < 64 * 1024; ++i)
            text += QStringLiteral("Строка %1 журнала: всё идёт по плану, *ничего* не сломалось.\n").arg(i);
        text += QStringLiteral("последняя");
        QTest::newRow("64 KiB of text") << text << "последняя" << 0 << 1000 << 1;
        QTest::newRow("100 quotes")
            << QString(QStringLiteral("> > цитата\n\n").repeated(100) + QStringLiteral("конец")) << "конец" << 48 << 0 << 0;
        QTest::newRow("code in 20 nested quotes")
            << QString(QStringLiteral("> ").repeated(20) + QStringLiteral("    код")) << "код" << 3 << 0 << 1;
    }
    void hostileInputStaysBounded()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, kept);
        QFETCH(int, tables);
        QFETCH(int, formatting);
        QFETCH(int, boxes);
        const qint64 started = threadCpuMs();
        Md md(markdown);
        md.resize(640, md.heightForWidth(640));
        md.layout()->activate();
        const qint64 spent = threadCpuMs() - started;
        QVERIFY2(spent < 2000, qPrintable(QStringLiteral("%1 ms").arg(spent)));

        const QStringList blocks = md.htmlBlocks();
        const QString html = blocks.join(QString());
        for (const QString &block : blocks)
            QVERIFY(block.count(QStringLiteral("<table")) <= tables);
        QVERIFY(html.count(QStringLiteral("<i>")) + html.count(QStringLiteral("<span style=\"font-weight: 800;\">"))
                <= formatting);
        for (const QString &row : html.split(QStringLiteral("<tr>")))
            QVERIFY(row.count(QStringLiteral("<td")) <= 16);
        QCOMPARE(md.copyBoxes().size(), boxes);
        for (const Md::Segment &segment : Md::render(markdown, false))
            QVERIFY(segment.depth <= 3); // a code block keeps the indent of the quotes drawn
        QString shown = plainOf(html);
        for (const CopyBox *box : md.copyBoxes())
            shown += box->text();
        QVERIFY(shown.contains(kept));
    }

    // Words without a break (a hash, a minified line, a run of marks or brackets) wrap
    // inside the view's width, rich text and copy boxes alike: nothing takes or asks for
    // more room than the page has, all the text is there, and a box copies it as it was.
    void longWordsStayInsideThePage_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("8000 letters") << QString(8'000, u'ж');
        QTest::newRow("60000 letters") << QString(60'000, u'a');
        QTest::newRow("16000 [") << QString(16'000, u'[');
        QTest::newRow("20000 emphasis marks") << QString(QString(10'000, u'*') + QStringLiteral("текст") + QString(10'000, u'*'));
        QTest::newRow("a long word in a code block") << QString(QStringLiteral("```\n") + QString(3'000, u'q') + QStringLiteral("\n```"));
        QTest::newRow("a long address in a list") << QString(QStringLiteral("- https://example.com/") + QString(500, u'z'));
    }
    void longWordsStayInsideThePage()
    {
        QFETCH(QString, markdown);
        constexpr int width = 360;
        Md md(markdown);
        md.resize(width, md.heightForWidth(width));
        md.layout()->activate();
        QVERIFY2(md.minimumSizeHint().width() <= width, qPrintable(QString::number(md.minimumSizeHint().width())));
        QVERIFY2(md.childrenRect().right() < width, qPrintable(QString::number(md.childrenRect().right())));
        for (const QWidget *child : md.findChildren<QWidget *>())
            QVERIFY(child->minimumSizeHint().width() <= width);

        QString shown = plainOf(md.htmlBlocks().join(QString()));
        for (const CopyBox *box : md.copyBoxes())
            shown += box->text();
        const QString letters = QString(markdown).remove(QRegularExpression(QStringLiteral("[`*\\s-]")));
        // The places where a line may break are zero-width spaces: they show nothing.
        QCOMPARE(shown.remove(QRegularExpression(QStringLiteral("[`*\\s\\x{200B}-]"))).size(), letters.size());

        // Copying a selection from a box: the text as it was, without the places where the
        // box may break a line.
        for (CopyBox *box : md.copyBoxes()) {
            auto *label = box->findChild<QLabel *>();
            label->setSelection(0, 100);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            const QString copied = QGuiApplication::clipboard()->text();
            QVERIFY(copied.size() > 80);
            QCOMPARE(copied, box->text().left(copied.size()));
        }
    }
};

VEK_TEST(TestMarkdown)
#include "tst_markdown.moc"
