#include "chat_kit.h"
#include "picture_checks.h"
#include "quiet.h"
#include "test_registry.h"
#include "waits.h"

#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/widgets/platform/photo_library.h"
#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

using namespace vek;
using chatkit::line;

class TestChatGallery : public QObject {
    Q_OBJECT

    vektest::ManualClock m_clock{1'750'000'000'000};
    std::unique_ptr<vektest::ClockScope> m_scope;

    QImage shot(chatkit::ChatFixture &f, QSize size, bool dark)
    {
        ChatView *view = f.open(QStringLiteral("ann"), size);
        VekTheme::scope(&f.host, dark);
        const bool offered = vektest::pumpUntil([view] { return view->photo()->state() == QLatin1String("ready"); });
        view->composer()->setPlainText(QStringLiteral("Добавь в меню сырники"));
        view->addPictures({chatkit::picture(QColor(0xE8, 0xB0, 0x7A)), chatkit::picture(QColor(0x8F, 0xC3, 0xE8))});
        const auto still = [&] {
            return vektest::waitQuiet() && vektest::waitFor([&] { return vektest::animationsEnded(&f.host); }) && vektest::waitQuiet();
        };
        bool settled = still();
        view->log()->scrollToBottom();
        settled = settled && still();
        vektest::holdEndless(&f.host);
        const QImage image = f.host.grab(QRect(QPoint(0, 0), size)).toImage();
        const QStringList cut = vektest::clippedLabels(view);
        delete view;
        // A picture that would show the chat otherwise than the owner sees it is none.
        if (!offered || !settled || vektest::blank(image) || !cut.isEmpty()) {
            qWarning("chat picture: %s%s%s%s", offered ? "" : "the newest photo was not offered; ",
                     settled ? "" : "the chat did not settle; ", vektest::blank(image) ? "blank; " : "",
                     qPrintable(cut.join(QStringLiteral("; "))));
            return {};
        }
        return image;
    }

private Q_SLOTS:
    void init()
    {
        vektest::RepliesWatch::start();
        m_scope = std::make_unique<vektest::ClockScope>(&m_clock);
    }
    void cleanup() { m_scope.reset(); }

    // The chat in both palettes, wide and narrow: build/dev/gallery/chat.png.
    void chat()
    {
        chatkit::ChatFixture f;
        const qint64 now = m_clock.nowMs();
        // The newest picture of the Pictures folder is offered above the composer.
        const QString pictures = f.env.root() + QStringLiteral("/Pictures");
        QDir().mkpath(pictures);
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(QColor(0xD9, 0x8C, 0x5F));
        QPainter(&photo).fillRect(QRect(0, 150, 320, 90), QColor(0x6E, 0x4A, 0x2C));
        QVERIFY(photo.save(pictures + QStringLiteral("/витрина.jpg")));
        RecentPhoto::forgetLastTaken();
        DesktopPhotoLibrary library(pictures);
        PhotoLibrary::install(&library);
        const auto restore = qScopeGuard([] { PhotoLibrary::install(nullptr); });
        f.setLog(Json::array({
            line("in", "Собери меню на неделю и посчитай себестоимость", now - 3'600'000, "you"),
            line("tool", "Read menu.md", now - 3'500'000), line("tool", "Read prices.csv", now - 3'490'000),
            line("tool", "Read prices.csv", now - 3'480'000), line("tool", "Bash: python cost.py", now - 3'470'000),
            line("out",
                 "Готово. **Меню на неделю** в `menu/week.md`:\n\n- понедельник: сырники\n- вторник: каша\n\n```\nитого 1 240 ₽\n```",
                 now - 3'400'000),
            line("in", "Напомни про закупку молока", now - 1'800'000, "schedule"),
            line("error", "Не получилось открыть prices.csv: нет доступа", now - 1'700'000),
            line("in", "Глянь фото витрины\n\n[Файл: /Users/o/uploads/vitrina.pdf]", now - 600'000, "you"),
            line("tool", "Read vitrina.pdf", now - 500'000), line("tool", "Bash: convert", now - 400'000),
        }));
        f.store->agent(QStringLiteral("ann")).status = QStringLiteral("working");
        f.store->agent(QStringLiteral("ann")).activity = QStringLiteral("смотрит картинки");
        f.store->agent(QStringLiteral("ann")).ctx = 90'000;
        // Next steps after the photo chip: more than the narrow row holds, so it scrolls.
        f.store->agent(QStringLiteral("ann")).next = {
            QuickAction(QStringLiteral("План закупок на месяц"), QStringLiteral("Составь план закупок"), QStringLiteral("next")),
            QuickAction(QStringLiteral("Сверь остатки"), QStringLiteral("Сверь остатки"), QStringLiteral("next")),
        };
        PermRequest perm;
        perm.id = QStringLiteral("p1");
        perm.agentId = QStringLiteral("ann");
        perm.what = QStringLiteral("Запустить python cost.py");
        f.store->perms = {perm};
        // More cards than the shelf above the composer holds: it scrolls.
        for (const char *id : {"y1", "y2"}) {
            PayRequest pay;
            pay.id = QString::fromLatin1(id);
            pay.agentId = QStringLiteral("ann");
            pay.what = QStringLiteral("Подписка на сервис рассылок");
            pay.shop = QStringLiteral("Рассыльщик");
            pay.price = QStringLiteral("990 ₽");
            pay.at = now - 120'000;
            f.store->pay.append(pay);
        }
        TrashRequest trash;
        trash.id = QStringLiteral("t1");
        trash.agentId = QStringLiteral("ann");
        trash.path = QStringLiteral("/p/menu/old.md");
        f.store->trash = {trash};

        const QSize wide(1000, 760), narrow(420, 760);
        const QList<QImage> shots{shot(f, wide, false), shot(f, wide, true), shot(f, narrow, false), shot(f, narrow, true)};
        QImage sheet(wide.width() * 2 + narrow.width() * 2 + 30, wide.height(), QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter painter(&sheet);
        int x = 0;
        for (const QImage &image : shots) {
            QVERIFY(!image.isNull());
            painter.drawImage(x, 0, image);
            x += image.width() / int(image.devicePixelRatio()) + 10;
        }
        painter.end();
        const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
        QDir().mkpath(folder);
        QVERIFY(sheet.save(folder + QStringLiteral("/chat.png")));
    }
};

VEK_TEST(TestChatGallery)
#include "tst_chat_gallery.moc"
