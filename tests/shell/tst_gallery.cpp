#include "test_registry.h"

#include "fake_office.h"
#include "clipping_kit.h"
#include "dialogs_kit.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/dialogs/context_bar.h"
#include "vek_office/screens/dialogs/duty_page.h"
#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/dialogs/pic_strip.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/widgets/platform/fake_photo_library.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/copy_box.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/glass.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/product_icon.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"
#include "vek_office/widgets/vek_logo.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QTimeZone>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

using namespace vek;

namespace {

// A stand-in for the office scene under the frosted chips: stripes and blobs to blur.
class SceneBackdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient sky(0, 0, width(), height());
        sky.setColorAt(0, QColor(0x8F, 0xC3, 0xE8));
        sky.setColorAt(1, QColor(0xE8, 0xB0, 0x7A));
        painter.fillRect(rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 10; ++i) {
            painter.setBrush(QColor::fromHsv((i * 47) % 360, 160, 220));
            painter.setPen(Qt::NoPen);
            painter.drawRect(QRectF(i * 52, 30 + (i % 3) * 18, 26, 90));
        }
    }
};

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    VekTheme::setTextStyle(label, TextRole::labelSmall);
    return label;
}

QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 10)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *w : widgets)
        layout->addWidget(w, 0, Qt::AlignVCenter);
    layout->addStretch();
    return box;
}

QPushButton *button(const QString &text, ButtonKind kind = ButtonKind::filled)
{
    auto *b = new QPushButton(text);
    setButtonKind(b, kind);
    return b;
}

// One column of the gallery in one palette.
QWidget *panel(bool dark, FakeOffice &office)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    VekTheme::scope(page, dark);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 72, 24, 24);
    column->setSpacing(12);

    column->addWidget(row({new VekLogo(22), new VekLogo(30), new VekLogo(38)}, 18));

    auto *title = new QLabel(QStringLiteral("Офис «Зерно» — заголовок"));
    VekTheme::setTextStyle(title, TextRole::headlineSmall);
    column->addWidget(title);
    auto *body = new QLabel(QStringLiteral("Основной текст Nunito: съешь ещё этих мягких булок."));
    VekTheme::setTextStyle(body, TextRole::bodyMedium);
    column->addWidget(body);

    column->addWidget(caption(QStringLiteral("Статусы")));
    column->addWidget(row({new StatusPill(QStringLiteral("working")), new StatusPill(QStringLiteral("needs")),
                           new StatusPill(QStringLiteral("error")), new StatusPill(QStringLiteral("done"))}));
    column->addWidget(row({new StatusPill(QStringLiteral("queued")), new StatusPill(QStringLiteral("idle")),
                           new StatusPill(QStringLiteral("paused"))}));

    column->addWidget(caption(QStringLiteral("Сотрудники")));
    const QList<Staff> staff = {
        makeStaff(QStringLiteral("tavo"), QStringLiteral("Тавo"), QStringLiteral("dir")),
        makeStaff(QStringLiteral("d1"), QStringLiteral("Дима"), QStringLiteral("dev")),
        makeStaff(QStringLiteral("m1"), QStringLiteral("👩‍💻 Катя"), QStringLiteral("mkt")),
        makeStaff(QStringLiteral("a1"), QStringLiteral("Аналитик"), QStringLiteral("ana"), std::nullopt, QStringLiteral("ИИ")),
        makeStaff(QStringLiteral("k1"), QStringLiteral("Кава"), QStringLiteral("kavo"), QStringLiteral("kavo")),
        makeStaff(QStringLiteral("f1"), QStringLiteral("Фото"), QStringLiteral("crea")),
        makeStaff(QStringLiteral("p1"), QStringLiteral("Продукт"), QStringLiteral("prod"), QStringLiteral("claude")),
    };
    auto *avatars = new QWidget;
    auto *avatarRow = new QHBoxLayout(avatars);
    avatarRow->setContentsMargins(0, 0, 0, 0);
    auto *tiles = new QWidget;
    auto *tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    for (const Staff &s : staff) {
        avatarRow->addWidget(new StaffAvatar(&office, s, 44, true));
        tileRow->addWidget(new ProductIcon(&office, s, 30));
    }
    avatarRow->addStretch();
    tileRow->addStretch();
    column->addWidget(avatars);
    column->addWidget(tiles);

    column->addWidget(caption(QStringLiteral("Кнопки и поля")));
    column->addWidget(row({button(QStringLiteral("Нанять")), button(QStringLiteral("Отмена"), ButtonKind::outlined),
                           button(QStringLiteral("Подробнее"), ButtonKind::text)}));
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Напиши задачу…"));
    column->addWidget(field);
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Офис"));
    tabs->addTab(QStringLiteral("Входящие"));
    tabs->addTab(QStringLiteral("Директор"));
    column->addWidget(tabs);
    auto *progress = new QProgressBar;
    progress->setValue(62);
    column->addWidget(progress);

    auto *cardBody = new QLabel(QStringLiteral("Карточка: список строится из таких."));
    column->addWidget(new VekCard(cardBody, QMargins(14, 14, 14, 14), [] {}));

    column->addWidget(new Md(QStringLiteral(
        "## Итог\nГотово: **лендинг** и *тексты*.\nВторая строка абзаца.\n\n"
        "- [x] макет\n- [ ] `deploy` на сервер\n\n> Цитата директора\n\n"
        "| Что | Сколько |\n|---|---|\n| Заказы | 12 |\n\n"
        "```sh\nnpm run build\n```\n\n[Открыть сайт](https://example.com) · <b>не тег</b>")));

    column->addWidget(new EmptyState(icons::inbox, QStringLiteral("Пока пусто"),
                                     QStringLiteral("Когда агенты спросят, вопросы будут здесь."),
                                     button(QStringLiteral("Обновить"), ButtonKind::outlined)));

    auto *scene = new SceneBackdrop;
    scene->setFixedHeight(150);
    auto *chipLabel = new QLabel(QStringLiteral("Изометрия"));
    chipLabel->setFont(nunito(13, 800));
    auto *glassPlain = new Glass(chipLabel, 19, QMargins(14, 0, 14, 0), {}, false, std::nullopt, 38, scene);
    glassPlain->move(10, 20);
    glassPlain->resize(glassPlain->sizeHint());
    auto *activeLabel = new QLabel(QStringLiteral("Сверху"));
    activeLabel->setFont(nunito(13, 800));
    VekTheme::setTextColor(activeLabel, VekColors::of(dark).surface);
    auto *glassActive = new Glass(activeLabel, 19, QMargins(14, 0, 14, 0), {}, true, std::nullopt, 38, scene);
    glassActive->move(150, 20);
    glassActive->resize(glassActive->sizeHint());
    auto *glassIcon = new Glass(new AppIcon(icons::gear, 22), 23, QMargins(12, 12, 12, 12), {}, false, std::nullopt,
                                std::nullopt, scene);
    glassIcon->move(290, 14);
    glassIcon->resize(glassIcon->sizeHint());
    column->addWidget(scene);

    column->addWidget(caption(QStringLiteral("Иконки")));
    auto *grid = new QWidget;
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(8);
    int i = 0;
    for (const icons::Named &named : icons::all()) {
        auto *icon = new AppIcon(*named.icon, 24);
        icon->setToolTip(QLatin1String(named.name));
        gridLayout->addWidget(icon, i / 15, i % 15);
        ++i;
    }
    column->addWidget(grid);
    column->addStretch();

    auto *toastView = new ToastView(QStringLiteral("Нет связи с офисом. Проверь, что компьютер с офисом включён и подключён к интернету."), page);
    Q_UNUSED(toastView);
    return page;
}

// A stand-in picture for the strip: a sky, a sun and a hill.
QByteArray snapshot(const QColor &sky, const QColor &hill)
{
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(sky);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD2, 0x6A));
    painter.drawEllipse(QRectF(320, 50, 90, 90));
    painter.setBrush(hill);
    painter.drawEllipse(QRectF(-120, 220, 720, 400));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The dialogs' office: the café's staff on a fake engine that answers limits and duties.
struct DialogsOffice : dialogkit::Desk {
    FakePhotoLibrary library;

    DialogsOffice()
    {
        VekStore &s = store();
        s.models = {{QStringLiteral("sonnet"), QStringLiteral("Sonnet 4.5"), QStringLiteral("быстрая и толковая")},
                    {QStringLiteral("opus"), QStringLiteral("Opus 4.1"), QStringLiteral("для сложных задач")}};
        s.defaultModel = QStringLiteral("sonnet");
        s.agent(QStringLiteral("ann")).realModel = QStringLiteral("sonnet");
        s.agent(QStringLiteral("bo")).provider = QStringLiteral("chatgpt");
        office.setStatus(QStringLiteral("ann"), QStringLiteral("working"));
        office.setStatus(QStringLiteral("bo"), QStringLiteral("queued"));
        const QString in = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 95 * 60'000, QTimeZone::utc())
                               .toString(Qt::ISODateWithMs);
        const QString later = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 50 * 3'600'000LL, QTimeZone::utc())
                                  .toString(Qt::ISODateWithMs);
        engine.route("GET", "/api/limits",
                     vektest::Reply::json("{\"fiveHour\":{\"used\":38,\"resetsAt\":\"" + in.toUtf8() +
                                          "\"},\"week\":{\"used\":81,\"resetsAt\":\"" + later.toUtf8() + "\"}}"));
        engine.route("GET", "/api/duty",
                     vektest::Reply::json(R"({"duty":"Варишь кофе и следишь за витриной. Новые напитки сначала )"
                                          R"(пробуешь сама и пишешь рецепт в папку «Рецепты».","full":"Варишь кофе.",)"
                                          R"("director":false})"));
        Limits::reset();
        vektest::settle(Limits::load(s, true));
        library.addNewest(QStringLiteral("p1"), snapshot(QColor(0x8F, 0xC3, 0xE8), QColor(0x3F, 0xA5, 0x7A)));
    }
    ~DialogsOffice() { Limits::reset(); }
};

QWidget *dialogsPanel(bool dark, DialogsOffice &office, RecentPhoto &photo)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    VekTheme::scope(page, dark);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    column->addWidget(caption(QStringLiteral("Модель")));
    column->addWidget(row({new ModelChip(office.store(), QStringLiteral("ann")),
                           new ModelChip(office.store(), QStringLiteral("bo")),
                           new ModelChip(office.store(), QStringLiteral("ghost"))}));

    column->addWidget(caption(QStringLiteral("Лимиты")));
    auto *scene = new SceneBackdrop;
    scene->setFixedHeight(70);
    auto *button = new LimitsButton(office.store(), {}, scene);
    button->move(10, 8);
    button->resize(button->sizeHint());
    column->addWidget(scene);
    column->addWidget(new VekCard(new LimitsCard(office.store())));

    column->addWidget(caption(QStringLiteral("Память сессии: 30 %, 70 %, 95 %")));
    for (const qint64 ctx : {60'000, 140'000, 190'000})
        column->addWidget(new ContextBar(ctx, QStringLiteral("claude-sonnet-4-5")));

    column->addWidget(caption(QStringLiteral("Картинки к сообщению")));
    const QList<QByteArray> pictures{snapshot(QColor(0x8F, 0xC3, 0xE8), QColor(0x3F, 0xA5, 0x7A)),
                                     snapshot(QColor(0xE8, 0xB0, 0x7A), QColor(0x7A, 0x4E, 0x9C)),
                                     snapshot(QColor(0x2F, 0x3A, 0x5C), QColor(0x4F, 0x7C, 0xD9))};
    column->addWidget(new PicStrip(pictures, false));
    column->addWidget(new PicStrip(pictures.mid(0, 2), true));
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(new RecentPhotoChip(&photo, {}));
    chipRow->addStretch();
    column->addWidget(chips);
    column->addStretch();
    // Widgets made before they joined the scope take its palette now.
    VekTheme::scope(page, dark);
    return page;
}

// Whether w shows a drawn picture: more than a handful of colours in it.
bool drawn(QWidget *w, int colours = 8)
{
    const QImage shot = w->grab().toImage();
    QSet<QRgb> seen;
    for (int y = 0; y < shot.height() && seen.size() < colours; y += 2)
        for (int x = 0; x < shot.width() && seen.size() < colours; x += 2)
            seen.insert(shot.pixel(x, y));
    return seen.size() >= colours;
}

// What would make a gallery picture wrong at a glance: a window that shows (almost)
// nothing, or a text with less room than it needs.
void checkShown(QWidget &window, const QString &name)
{
    QVERIFY2(drawn(&window, 32), qPrintable(name + QStringLiteral(": blank")));
    const QStringList cut = shellkit::clipped(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(name + QStringLiteral(":\n") + cut.join(QLatin1Char('\n'))));
}

void save(QWidget &window, const QString &name)
{
    checkShown(window, name);
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY(window.grab().toImage().save(path));
    qInfo("gallery: %s", qPrintable(path));
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rendersSharedControlsInBothPalettes()
    {
        VekTheme::get()->apply(false);
        FakeOffice office;
        office.addDept(QStringLiteral("dev"), QStringLiteral("Разработка"), 0xFF4F7CD9u);
        office.addDept(QStringLiteral("mkt"), QStringLiteral("Маркетинг"), 0xFFE39B2Fu);
        office.addDept(QStringLiteral("ana"), QStringLiteral("Аналитика"), 0xFF3FA57Au);
        office.addDept(QStringLiteral("crea"), QStringLiteral("Креатив"), 0xFFC0569Bu);
        office.statuses = {{QStringLiteral("d1"), QStringLiteral("working")},
                           {QStringLiteral("m1"), QStringLiteral("needs")},
                           {QStringLiteral("a1"), QStringLiteral("error")},
                           {QStringLiteral("p1"), QStringLiteral("done")}};
        office.faces.insert(QStringLiteral("f1"), QStringLiteral("face:f1"));
        office.pictures.insert(QStringLiteral("face:f1"), FakeOffice::picture(QColor(0x7A, 0x4E, 0x9C)));
        office.pictures.insert(QStringLiteral("icon:claude"), FakeOffice::picture(QColor(0xD9, 0x77, 0x57)));

        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(panel(false, office));
        layout->addWidget(panel(true, office));
        window.resize(1240, window.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(vektest::waitAtRest(&window)); // the toast's entrance
        checkShown(window, QStringLiteral("shared-controls"));

        const QImage shot = window.grab().toImage();
        const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/shared-controls.png");
        QVERIFY(shot.save(path));
        qInfo("gallery: %s", qPrintable(path));

        // The two halves take their own page colours.
        QCOMPARE(shot.pixelColor(4, shot.height() - 4).rgb(), VekColors::light().bg.rgb());
        QCOMPARE(shot.pixelColor(shot.width() - 4, shot.height() - 4).rgb(), VekColors::night().bg.rgb());
    }

    void rendersDialogsInBothPalettes()
    {
        DialogsOffice office;
        RecentPhoto photo(&office.library);
        vektest::settle(photo.start());
        QCOMPARE(photo.state(), QStringLiteral("ready"));

        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(dialogsPanel(false, office, photo));
        layout->addWidget(dialogsPanel(true, office, photo));
        window.resize(1040, window.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The strips' tiles are decoded off the UI thread: each shows its picture.
        const QList<PicStrip *> strips = window.findChildren<PicStrip *>();
        QCOMPARE(strips.size(), 4);
        for (PicStrip *strip : strips)
            for (QAbstractButton *tile : strip->pictureButtons())
                QVERIFY(dialogkit::Desk::waitFor([tile] { return drawn(tile); }));
        QVERIFY(vektest::waitAtRest(&window));
        QVERIFY(window.findChild<LimitsButton *>()->gauge()->isVisible()); // the reading is there
        for (const LimitsCard *card : window.findChildren<LimitsCard *>())
            QCOMPARE(card->rows().size(), 2);
        QCOMPARE(photo.state(), QStringLiteral("ready"));
        save(window, QStringLiteral("dialogs"));
    }

    void rendersDialogScreens_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light-wide") << false << QSize(1100, 760);
        QTest::newRow("light-narrow") << false << QSize(420, 820);
        QTest::newRow("dark-wide") << true << QSize(1100, 760);
        QTest::newRow("dark-narrow") << true << QSize(420, 820);
    }
    void rendersDialogScreens()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        DialogsOffice office;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const auto screen = [&](const QString &name, const std::function<void(QWidget &)> &fill) {
            QWidget window;
            window.setAutoFillBackground(true);
            VekTheme::scope(&window, dark);
            window.resize(size);
            auto *back = new QLabel(QStringLiteral("Чат с сотрудником: здесь идёт переписка."), &window);
            back->move(24, 24);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            Toast::setHost(&window);
            fill(window);
            if (QTest::currentTestFailed())
                return;
            VekTheme::scope(&window, dark);
            QVERIFY(vektest::waitAtRest(&window)); // entrances
            save(window, name + QLatin1Char('-') + tag);
            Toast::hide();
        };
        screen(QStringLiteral("model-picker"), [&](QWidget &w) {
            office.store().chatgpt = true;
            showModelPicker(&w, office.store(), QStringLiteral("ann"));
        });
        screen(QStringLiteral("model-picker-chatgpt"), [&](QWidget &w) {
            office.store().chatgpt = false;
            showModelPicker(&w, office.store(), QStringLiteral("bo"));
        });
        screen(QStringLiteral("limits-sheet"), [&](QWidget &w) {
            // The sheet asks afresh; it shows once the answer has come.
            QSignalSpy read(&Limits::changes(), &Notifier::changed);
            showLimitsSheet(&w, office.store());
            QVERIFY(dialogkit::Desk::waitFor([&] { return !read.isEmpty(); }));
            const auto *card = w.findChild<LimitsCard *>();
            QVERIFY(card);
            QCOMPARE(card->message(), QString());
            QCOMPARE(card->rows().size(), 2);
            QVERIFY2(card->rows().at(0).contains(QStringLiteral("38%")), qPrintable(card->rows().join(u'|')));
            QVERIFY2(card->rows().at(1).contains(QStringLiteral("81%")), qPrintable(card->rows().join(u'|')));
        });
        screen(QStringLiteral("remove-dept"), [&](QWidget &w) {
            confirmRemoveDept(&w, office.store(), QStringLiteral("bar"), QStringLiteral("Бар"));
        });
        screen(QStringLiteral("chatgpt-confirm"), [&](QWidget &w) { confirmChatgptFor(&w, QStringLiteral("Аня")); });
        screen(QStringLiteral("duty"), [&](QWidget &w) {
            auto *page = new DutyPage(office.store(), QStringLiteral("ann"), &w);
            page->resize(w.size());
            page->show();
            QVERIFY(dialogkit::Desk::waitFor([page] { return !page->loading(); }));
            page->setShowFull(true);
            toast(QStringLiteral("Сохранено. Сотрудник получит новую инструкцию со следующей задачей"));
        });
    }
};

VEK_TEST(TestGallery)
#include "tst_gallery.moc"
