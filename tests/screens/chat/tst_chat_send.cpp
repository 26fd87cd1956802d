#include "chat_kit.h"
#include "test_registry.h"

#include "vek_office/core/base/whole_file.h"
#include "vek_office/screens/chat/chat_rows.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/widgets/platform/photo_library.h"
#include "vek_office/widgets/theme.h"

#include "app_style.h"

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>
#include <QWheelEvent>

#include <atomic>

using namespace vek;

namespace {

// The engine's uploads: each stored under a new name; the file (sent with ?name=) or the
// n-th picture may be refused.
// The Pictures folder of the test's home holding one picture, installed as the photo
// library until the guard goes.
struct OfferedPhoto {
    DesktopPhotoLibrary library;
    explicit OfferedPhoto(const QString &folder) : library(folder)
    {
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/снимок.png"));
        if (file.open(QIODevice::WriteOnly))
            file.write(chatkit::picture(Qt::red, "PNG", {300, 200}));
        RecentPhoto::forgetLastTaken();
        PhotoLibrary::install(&library);
    }
    ~OfferedPhoto()
    {
        PhotoLibrary::install(nullptr);
        RecentPhoto::forgetLastTaken();
    }
};

struct Uploads {
    std::atomic<int> stored{0};
    std::atomic<int> failPicture{0}; // 1-based picture to refuse, 0 none
    std::atomic<bool> failFile{false};
    std::atomic<int> delayMs{0};

    void install(vektest::FakeHttpServer &engine)
    {
        engine.route("POST", "/api/upload", [this](const vektest::Recorded &request) {
            const bool file = request.rawQuery.startsWith("name=");
            vektest::Reply reply;
            if (file && failFile) {
                reply = vektest::Reply::json("{\"error\":\"диск полон\"}", 500);
            } else if (!file && failPicture > 0 && ++pictures == failPicture) {
                reply = vektest::Reply::json("{\"error\":\"не то\"}", 400);
            } else {
                const int n = ++stored;
                reply = vektest::Reply::json(QByteArray("{\"path\":\"/Users/o/uploads/u") + QByteArray::number(n) + "\"}");
            }
            reply.delayHeadMs = delayMs;
            return reply;
        });
    }
    std::atomic<int> pictures{0};
};

QString pendingTexts(VekStore &store)
{
    QStringList out;
    for (const LogEntry &l : store.logs.value(QStringLiteral("ann")))
        if (l.pending)
            out.append(l.text);
    return out.join(QLatin1Char('|'));
}

// How far the icon of a button stands out from its own corner (the background), in grey
// levels: the most differing pixel.
int iconContrast(QWidget *button)
{
    const QImage image = button->window()->grab(QRect(button->mapTo(button->window(), QPoint()), button->size())).toImage();
    const int background = qGray(image.pixel(1, 1));
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - background));
    return most;
}

// The scrolling row that holds widget.
QScrollArea *rowOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

// The row's chips as they stand, left to right.
QList<QAbstractButton *> chipsOf(QScrollArea *row)
{
    QList<QAbstractButton *> chips;
    for (QAbstractButton *chip : row->widget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (chip->isVisible())
            chips << chip;
    std::sort(chips.begin(), chips.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return chips;
}

// Whether chip stands whole in the row's visible part.
bool inView(QScrollArea *row, QWidget *chip)
{
    return row->viewport()->rect().contains(QRect(chip->mapTo(row->viewport(), QPoint()), chip->size()));
}

} // namespace

class TestChatSend : public QObject {
    Q_OBJECT

    vektest::ManualClock m_clock{1'750'000'000'000};
    std::unique_ptr<vektest::ClockScope> m_scope;

    QString writeFile(const vektest::TempEnv &env, const QByteArray &bytes)
    {
        const QString path = env.root() + QStringLiteral("/отчёт.txt");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void init() { m_scope = std::make_unique<vektest::ClockScope>(&m_clock); }
    void cleanup() { m_scope.reset(); }

    // The placeholder first, then the file, the pictures in order, and the message with
    // its markers; the attachments leave the composer.
    void sendsInOrder()
    {
        chatkit::ChatFixture f;
        Uploads uploads;
        uploads.install(f.engine);
        ChatView *view = f.open(QStringLiteral("ann"));
        const QString path = writeFile(f.env, "содержимое");
        view->attachFile(PickedFile{QStringLiteral("отчёт.txt"), path, std::nullopt});
        QCOMPARE(view->file()->size, qint64(QByteArray("содержимое").size()));
        view->addPictures({chatkit::picture(Qt::red), chatkit::picture(Qt::green, "BMP")});
        view->composer()->setPlainText(QStringLiteral("  Глянь  "));

        auto sending = view->send();
        QCOMPARE(pendingTexts(*f.store), QStringLiteral("Глянь"));
        QVERIFY(view->composer()->toPlainText().isEmpty());
        vektest::settle(std::move(sending));

        const QList<vektest::Recorded> requests = f.engine.requests();
        QStringList order;
        for (const auto &r : requests)
            if (r.method == "POST")
                order.append(QString::fromUtf8(r.path + (r.rawQuery.isEmpty() ? QByteArray() : "?" + r.rawQuery)));
        QVERIFY2(order.size() == 4, qPrintable(order.join(QLatin1Char(' ')) + QLatin1Char(' ') + chatkit::ChatFixture::toastText()));
        QVERIFY(order[0].startsWith(QStringLiteral("/api/upload?name=")));
        QCOMPARE(order.mid(1), (QStringList{"/api/upload", "/api/upload", "/api/ask"}));
        const auto uploaded = f.engine.requests("/api/upload");
        QCOMPARE(uploaded[0].body, QByteArray("содержимое"));
        QCOMPARE(uploaded[1].header("content-type"), QByteArray("image/png"));
        QCOMPARE(uploaded[2].header("content-type"), QByteArray("image/png")); // the BMP went as PNG
        const Json ask = Json::parse(f.engine.requests("/api/ask").first().body.toStdString());
        QCOMPARE(toQString(ask["text"].get<std::string>()),
                 QStringLiteral("Глянь\n\n[Файл: /Users/o/uploads/u1]\n\n[Картинка: /Users/o/uploads/u2]\n"
                                "[Картинка: /Users/o/uploads/u3]"));
        QVERIFY(view->pictures().isEmpty());
        QVERIFY(!view->file());
        QVERIFY(!view->busy());
        QVERIFY(!view->sending());
        QCOMPARE(pendingTexts(*f.store), toQString(ask["text"].get<std::string>()));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("toast");
        QTest::newRow("file upload") << "file" << "Файл не загрузился: диск полон";
        QTest::newRow("file gone before sending") << "gone" << "Файл не загрузился: Не удалось прочитать файл";
        QTest::newRow("picture that does not decode") << "bytes" << "Картинка не загрузилась: это не картинка";
        QTest::newRow("second picture upload") << "picture" << "Картинка не загрузилась: не то";
        QTest::newRow("the ask") << "ask" << "нельзя";
    }
    // A failure at any step: the line goes, the text returns to an empty composer and
    // every attachment stays (the file too when a picture fails after it went up).
    void failures()
    {
        QFETCH(QString, step);
        QFETCH(QString, toast);
        chatkit::ChatFixture f;
        Uploads uploads;
        uploads.failFile = step == QLatin1String("file");
        uploads.failPicture = step == QLatin1String("picture") ? 2 : 0;
        uploads.install(f.engine);
        if (step == QLatin1String("ask"))
            f.engine.route("POST", "/api/ask", vektest::Reply::json("{\"error\":\"нельзя\"}", 400));
        ChatView *view = f.open(QStringLiteral("ann"));
        const QString path = writeFile(f.env, "x");
        view->attachFile(PickedFile{QStringLiteral("отчёт.txt"), path, qint64(1)});
        if (step == QLatin1String("gone"))
            QVERIFY(QFile::remove(path));
        QList<QByteArray> pics{chatkit::picture(Qt::red), chatkit::picture(Qt::green)};
        if (step == QLatin1String("bytes"))
            pics[1] = QByteArray("это не картинка вовсе");
        view->addPictures(pics);
        view->composer()->setPlainText(QStringLiteral("Глянь"));
        vektest::settle(view->send());

        QCOMPARE(chatkit::ChatFixture::toastText(), toast);
        QCOMPARE(pendingTexts(*f.store), QString());
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("Глянь"));
        QCOMPARE(view->pictures(), pics);
        QVERIFY(view->file());
        QVERIFY(!view->busy());
        QCOMPARE(f.engine.count("/api/ask"), step == QLatin1String("ask") ? 1 : 0);
    }

    // Offline, on a disk that will not take the outbox: the task is queued all the same
    // (the composer stays empty), a toast says that it was not saved on this computer, and
    // its queued line says so until the file takes it.
    void queuedButNotSaved()
    {
        chatkit::ChatFixture f;
        const auto putBack = qScopeGuard([] { setDiskFault({}); });
        ChatView *view = f.open(QStringLiteral("ann"));
        f.store->conn = Conn::offline;
        setDiskFault([](const QString &) { return DiskFault::full; });
        view->composer()->setPlainText(QStringLiteral("Собери отчёт"));
        vektest::settle(view->send());
        QCOMPARE(chatkit::ChatFixture::toastText(), QString::fromUtf8(VekStore::unsavedText));
        QVERIFY(view->composer()->toPlainText().isEmpty());
        QCOMPARE(f.store->outboxCount(), 1);
        QVERIFY(f.store->feed.isEmpty()); // said once, by the chat
        f.changed();
        ChatLog *log = view->log();
        const int last = int(log->rows().size()) - 1;
        QVERIFY(log->layoutOf(last).opacity < 1);
        QCOMPARE(log->layoutOf(last).status, QStringLiteral("не сохранено на этом компьютере — не закрывай Vekmora"));

        setDiskFault({});
        QVERIFY(f.prefs.sync());
        f.changed();
        QCOMPARE(log->layoutOf(last).status, QStringLiteral("ждёт MacBook — отправлю, когда он будет на связи"));
    }

    // Text typed while a send fails stays; the old text does not come back over it.
    void failureKeepsNewText()
    {
        chatkit::ChatFixture f;
        Uploads uploads;
        uploads.failPicture = 1;
        uploads.delayMs = 200;
        uploads.install(f.engine);
        ChatView *view = f.open(QStringLiteral("ann"));
        view->addPictures({chatkit::picture()});
        view->composer()->setPlainText(QStringLiteral("старое"));
        auto sending = view->send();
        QVERIFY(view->busy());
        view->composer()->setPlainText(QStringLiteral("новое"));
        // While the upload runs the attach, microphone and send buttons look disabled: their
        // icons stand out from the composer far less than once the send is over.
        QList<QToolButton *> buttons;
        for (QToolButton *button : view->findChildren<QToolButton *>())
            if (QStringList{"Прикрепить картинку или файл", "Продолжить голосом", "Отправить"}.contains(button->toolTip()))
                buttons << button;
        QCOMPARE(buttons.size(), 3);
        QList<int> busyContrast;
        for (QToolButton *button : buttons) {
            QVERIFY(!button->isEnabled());
            busyContrast << iconContrast(button);
        }
        vektest::settle(std::move(sending));
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("новое"));
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY(buttons[i]->isEnabled());
            QVERIFY2(iconContrast(buttons[i]) - busyContrast[i] > 40,
                     qPrintable(buttons[i]->toolTip() + QStringLiteral(": %1 then %2").arg(busyContrast[i]).arg(iconContrast(buttons[i]))));
        }
    }

    // The newest-photo chip is disabled with attach, microphone and send while a message
    // uploads, and offered again when the upload ends, whether it went up or not.
    void photoChipWhileUploading_data()
    {
        QTest::addColumn<int>("failPicture");
        QTest::newRow("sent") << 0;
        QTest::newRow("refused") << 1;
    }
    void photoChipWhileUploading()
    {
        QFETCH(int, failPicture);
        chatkit::ChatFixture f;
        OfferedPhoto offered(f.env.root() + QStringLiteral("/Pictures"));
        Uploads uploads;
        uploads.failPicture = failPicture;
        uploads.delayMs = 200;
        uploads.install(f.engine);
        ChatView *view = f.open(QStringLiteral("ann"));
        QTRY_VERIFY(view->photoChip()->isVisible());
        QVERIFY(view->photoChip()->isEnabled());
        view->addPictures({chatkit::picture()});
        auto sending = view->send();
        QVERIFY(view->busy());
        QVERIFY(!view->photoChip()->isEnabled());
        view->photoChip()->click();
        vektest::settle(std::move(sending));
        QVERIFY(!view->busy());
        QCOMPARE(view->pictures().size(), failPicture ? 1 : 0); // the tap took nothing
        QVERIFY(view->photoChip()->isVisible());
        QVERIFY(view->photoChip()->isEnabled());
    }

    // Beside the newest-photo chip every quick chip keeps its text's width, also after the
    // app restyles its widgets or the palette changes while the chat shows, and the row
    // scrolls sideways to its last chip: by a vertical wheel and by Tab.
    void chipRowKeepsChipsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("change");
        QTest::newRow("plain") << 520 << QString();
        QTest::newRow("after a restyle") << 520 << QStringLiteral("restyle");
        QTest::newRow("after a live palette switch") << 520 << QStringLiteral("palette");
        QTest::newRow("narrow docked") << 440 << QString();
    }
    void chipRowKeepsChipsWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, change);
        const vektest::KeepAppStyle keep;
        VekTheme::get()->apply(false);
        const auto light = qScopeGuard([] { VekTheme::get()->apply(false); });
        chatkit::ChatFixture f;
        OfferedPhoto offered(f.env.root() + QStringLiteral("/Pictures"));
        f.store->agent(QStringLiteral("ann")).next = {
            QuickAction(QStringLiteral("План закупок на месяц"), QStringLiteral("Составь план закупок"), QStringLiteral("next")),
            QuickAction(QStringLiteral("Сверь остатки на складе"), QStringLiteral("Сверь остатки"), QStringLiteral("next")),
            QuickAction(QStringLiteral("Собери отзывы гостей"), QStringLiteral("Собери отзывы"), QStringLiteral("next")),
        };
        f.changed();
        ChatView *view = f.open(QStringLiteral("ann"), {width, 700});
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        QTRY_VERIFY(view->photoChip()->isVisible());
        QScrollArea *row = rowOf(view->photoChip());
        QVERIFY(row && row->isVisible());
        if (change == u"restyle") {
            VekTheme::get()->apply(false); // the app's sheet set again: every widget polished anew
        } else if (change == u"palette") {
            VekTheme::get()->animateTo(true);
            QTRY_COMPARE(QApplication::palette().color(QPalette::Window), VekColors::night().bg);
        }
        QList<QAbstractButton *> chips;
        QTRY_COMPARE((chips = chipsOf(row)).size(), 4);
        QCOMPARE(chips.first(), view->photoChip());
        // Laid out as they will be painted.
        QCoreApplication::sendPostedEvents();
        for (QAbstractButton *chip : chips)
            QVERIFY2(chip->width() >= chip->sizeHint().width(),
                     qPrintable(chip->text() + QStringLiteral(": %1 of %2").arg(chip->width()).arg(chip->sizeHint().width())));
        QVERIFY(!inView(row, chips.last()));

        // A vertical wheel turned down moves the row on until its last chip shows.
        QScrollBar *bar = row->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        const QPointF at(chips.first()->mapTo(row->viewport(), chips.first()->rect().center()));
        for (int turns = 0; turns < 20 && !inView(row, chips.last()); ++turns) {
            QWheelEvent wheel(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(row->viewport(), &wheel);
        }
        QVERIFY(inView(row, chips.last()));

        // Tab goes through the chips in the order they stand and brings each into view.
        bar->setValue(0);
        f.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        chips.first()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(chips.first()->hasFocus());
        for (int i = 1; i < chips.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), chips[i]);
            QVERIFY2(inView(row, chips[i]), qPrintable(chips[i]->text()));
        }
    }

    // A second send while one runs is dropped; a chip sends only its prompt.
    void oneSendAtATime()
    {
        chatkit::ChatFixture f;
        Uploads uploads;
        uploads.delayMs = 200;
        uploads.install(f.engine);
        ChatView *view = f.open(QStringLiteral("ann"));
        view->addPictures({chatkit::picture()});
        view->composer()->setPlainText(QStringLiteral("раз"));
        auto first = view->send();
        auto second = view->send(QStringLiteral("два"));
        vektest::settle(std::move(second));
        vektest::settle(std::move(first));
        QCOMPARE(f.engine.count("/api/ask"), 1);

        view->addPictures({chatkit::picture(Qt::yellow)});
        view->composer()->setPlainText(QStringLiteral("черновик"));
        vektest::settle(view->send(QStringLiteral("Сделай кофе"), QStringLiteral("Кофе")));
        const Json ask = Json::parse(f.engine.requests("/api/ask").last().body.toStdString());
        QCOMPARE(toQString(ask["text"].get<std::string>()), QStringLiteral("Сделай кофе"));
        QCOMPARE(toQString(ask["label"].get<std::string>()), QStringLiteral("Кофе"));
        QCOMPARE(view->pictures().size(), 1);
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("черновик"));
    }

    // Enter sends, Shift+Enter breaks the line; an empty composer sends nothing.
    void keys()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        view->composer()->setFocus();
        QTest::keyClick(view->composer(), Qt::Key_Return);
        QCOMPARE(pendingTexts(*f.store), QString());
        QTest::keyClicks(view->composer(), QStringLiteral("a"));
        QTest::keyClick(view->composer(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(view->composer(), QStringLiteral("b"));
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("a\nb"));
        QTest::keyClick(view->composer(), Qt::Key_Return);
        QVERIFY(f.engine.waitForRequests("/api/ask", 1));
        QVERIFY(view->composer()->toPlainText().isEmpty());
    }

    // The picker is asked for the room left, at most 2400 wide at quality 92.
    void picking()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        view->addPictures(QList<QByteArray>(7, chatkit::picture()));
        f.pickers.nextPictures = QList<QByteArray>(5, chatkit::picture(Qt::red));
        vektest::settle(view->addFromPicker());
        QCOMPARE(f.pickers.asked.last().limit, 3);
        QCOMPARE(f.pickers.asked.last().maxWidth, 2400);
        QCOMPARE(f.pickers.asked.last().quality, 92);
        QCOMPARE(view->pictures().size(), 10);
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Взял первые 3: в сообщении не больше 10 картинок"));
        vektest::settle(view->addFromPicker());
        QCOMPARE(f.pickers.asked.size(), 1);
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Уже 10 картинок: это предел одного сообщения"));
        view->removePicture(0);
        f.pickers.nextPictures = {chatkit::picture()};
        vektest::settle(view->addFromPicker());
        QCOMPARE(f.pickers.asked.last().limit, 1);

        view->attachFile(PickedFile{QStringLiteral("облако"), QString(), std::nullopt});
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Не получилось открыть файл"));
        QVERIFY(!view->file());
    }

    // The newest picture of the Pictures folder is offered in the chip row as the chat
    // opens; a tap puts it into the message, and it is not offered again.
    void newestPhoto()
    {
        chatkit::ChatFixture f;
        RecentPhoto::forgetLastTaken();
        const QString folder = f.env.root() + QStringLiteral("/Pictures");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Screenshots")));
        DesktopPhotoLibrary library(folder);
        PhotoLibrary::install(&library);
        const auto restore = qScopeGuard([] {
            PhotoLibrary::install(nullptr);
            RecentPhoto::forgetLastTaken();
        });
        // An empty folder: nothing offered, no chip row.
        ChatView *empty = f.open(QStringLiteral("bo"));
        vektest::pumpUntil([empty] { return false; }, 200);
        QCOMPARE(empty->photo()->state(), QStringLiteral("hidden"));
        QVERIFY(!empty->photoChip()->isVisible());
        delete empty;

        QFile file(folder + QStringLiteral("/Screenshots/снимок.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(chatkit::picture(Qt::red, "PNG", {300, 200}));
        file.close();
        ChatView *view = f.open(QStringLiteral("ann"));
        QTRY_COMPARE(view->photo()->state(), QStringLiteral("ready"));
        QTRY_VERIFY(view->photoChip()->isVisible());
        QCOMPARE(view->photoChip()->text(), QStringLiteral("Прикрепить фото"));
        QVERIFY(view->photoChip()->parentWidget()->isVisible()); // the chip row shows for it alone
        view->photoChip()->click();
        QTRY_COMPARE(view->pictures().size(), 1);
        QCOMPARE(QImage::fromData(view->pictures().first()).size(), QSize(300, 200));
        QTRY_VERIFY(!view->photoChip()->isVisible());

        // Another chat does not offer the same picture again.
        ChatView *other = f.open(QStringLiteral("bo"));
        vektest::pumpUntil([other] { return false; }, 300);
        QCOMPARE(other->photo()->state(), QStringLiteral("hidden"));
    }

    // Pictures too wide are scaled to 2400 and sent as JPEG; narrow ones keep their bytes.
    void fittingPictures()
    {
        const QByteArray narrow = chatkit::picture(Qt::red, "PNG", {100, 50});
        QCOMPARE(Pickers::fitPicture(narrow, 2400, 92), narrow);
        const QByteArray wide = chatkit::picture(Qt::red, "PNG", {3000, 10});
        const QByteArray fitted = Pickers::fitPicture(wide, 2400, 92);
        QImage image;
        QVERIFY(image.loadFromData(fitted));
        QCOMPARE(image.width(), 2400);
        QVERIFY(fitted.startsWith("\xFF\xD8\xFF"));
        QVERIFY(Pickers::fitPicture("nonsense", 2400, 92).isEmpty());
    }
};

VEK_TEST(TestChatSend)
#include "tst_chat_send.moc"
