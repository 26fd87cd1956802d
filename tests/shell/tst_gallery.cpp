#include "test_registry.h"

#include "fake_office.h"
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
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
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

QPushButton *button(const QString &text, const char *kind = nullptr)
{
    auto *b = new QPushButton(text);
    if (kind)
        b->setProperty("kind", QString::fromLatin1(kind));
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
    column->addWidget(row({button(QStringLiteral("Нанять")), button(QStringLiteral("Отмена"), "outlined"),
                           button(QStringLiteral("Подробнее"), "text")}));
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
                                     button(QStringLiteral("Обновить"), "outlined")));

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

    auto *toastView = new ToastView(QStringLiteral("Нет связи с офисом. Проверь, что Мак включён и подключён к интернету."), page);
    Q_UNUSED(toastView);
    return page;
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
        QTest::qWait(300); // the toast's entrance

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
};

VEK_TEST(TestGallery)
#include "tst_gallery.moc"
