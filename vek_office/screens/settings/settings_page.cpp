#include "vek_office/screens/settings/settings_page.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/screens/money/open_money.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/open_office.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/screens/settings/connections_page.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/kits_page.h"
#include "vek_office/screens/settings/open_settings.h"
#include "vek_office/screens/settings/perms_page.h"
#include "vek_office/screens/settings/pet_card.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/settings/setup_page.h"
#include "vek_office/screens/setup/auth_page.h"
#include "vek_office/screens/setup/open_setup.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/toggles.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace vek {

namespace {

QString themeValue(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeMode(const QString &value)
{
    if (value == QLatin1String("light"))
        return ThemeMode::light;
    if (value == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

const QString kPartners = QStringLiteral("Партнёры");
const QString kServices = QStringLiteral("Сервисы");
const QString kPerms = QStringLiteral("Права сотрудников");
const QString kPayments = QStringLiteral("Оплаты");

} // namespace

QString SettingsPage::statusLine(const VekStore &store)
{
    switch (store.conn) {
    case Conn::online:
        if (store.viaRelay())
            return QStringLiteral("Офис на связи · через облако");
        if (store.viaTailscale())
            return QStringLiteral("Офис на связи · через Tailscale");
        return QStringLiteral("Офис на связи");
    case Conn::connecting:
        return QStringLiteral("Подключаюсь к офису…");
    case Conn::offline:
    case Conn::setup:
        break;
    }
    return QStringLiteral("Нет связи с офисом");
}

QString SettingsPage::modeLine(const VekStore &store)
{
    if (store.runner == QLatin1String("app"))
        return QStringLiteral("Режим: задачи раздаёт диспетчер в Claude Desktop.");
    QString line = QStringLiteral("Режим: сервер сам запускает сотрудников (Claude Code в фоне).");
    if (!store.claudeFound)
        line += QStringLiteral(" Claude Code на компьютере с офисом не найден.");
    return line;
}

SettingsPage::SettingsPage(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_statusIcon(new AppIcon(icons::cloudOff, 28))
    , m_status(textLabel(QString(), 18, 800))
    , m_mode(textLabel(QString(), 13.5, 600, Tone::muted))
    , m_auto(new VekSwitch(store.autoAllow))
    , m_theme(new SegmentedControl({{QStringLiteral("Светлая"), QStringLiteral("light")},
                                    {QStringLiteral("Тёмная"), QStringLiteral("dark")},
                                    {QStringLiteral("Авто"), QStringLiteral("system")}}))
    , m_night(new SegmentedControl({{QStringLiteral("День"), QStringLiteral("off")},
                                    {QStringLiteral("Ночь"), QStringLiteral("on")},
                                    {QStringLiteral("По часам"), QStringLiteral("auto")}}))
    , m_pet(new PetCard(store))
    , m_server(new ServerForm(store))
    , m_fired(new QWidget)
    , m_firedRows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("SettingsPage"));
    QVBoxLayout *column = buildPageFrame(this, QStringLiteral("Настройки"), FrameLook::form(680)).column;

    // 1. How the app reaches the office.
    column->addWidget(buildConnection());

    // 2. The cloud account, while its service runs.
    if (VekAuth::ready()) {
        addSection(column, QStringLiteral("Аккаунт"));
        m_account = new AccountCard;
        column->addWidget(m_account);
    }

    // 3. The usage limits.
    addSection(column, QStringLiteral("Лимиты Claude"));
    column->addWidget(new VekCard(new LimitsCard(store)));

    // 4. The office's management pages.
    addSection(column, QStringLiteral("Офис"));
    column->addWidget(buildOfficeRows());

    // 5. Rights and the office-wide actions, one card each.
    addSection(column, QStringLiteral("Права"));
    buildRights(column);

    // 6, 7. This device's look and the office's night.
    addSection(column, QStringLiteral("Оформление"));
    buildLook(column);

    // 8, 9. The pet and the engine's address.
    addSection(column, QStringLiteral("Питомец офиса"));
    column->addWidget(m_pet);
    column->addSpacing(8);
    column->addWidget(m_server);

    // 10. The fired, with a way back.
    column->addWidget(buildFired());

    // 11. The build.
    QLabel *build = textLabel(QStringLiteral("Сборка: без отметки"), 12, 600, Tone::muted);
    build->setObjectName(QStringLiteral("build"));
    build->setAlignment(Qt::AlignCenter);
    column->addSpacing(8);
    column->addWidget(build);
    column->addStretch(1);

    followStore(this);
}

void SettingsPage::addSection(QVBoxLayout *column, const QString &text)
{
    QLabel *header = sectionHeader(text);
    m_sections << header;
    column->addWidget(header);
}

// The connection's icon, its state and the engine's mode.
QWidget *SettingsPage::buildConnection()
{
    auto *conn = new QWidget;
    auto *connRow = new QHBoxLayout(conn);
    connRow->setContentsMargins(0, 0, 0, 0);
    connRow->setSpacing(14);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    connRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    m_status->setObjectName(QStringLiteral("status"));
    m_mode->setObjectName(QStringLiteral("mode"));
    lines->addWidget(m_status);
    lines->addWidget(m_mode);
    connRow->addLayout(lines, 1);
    return new VekCard(conn, QMargins(16, 16, 16, 16));
}

// One row for each of the office's management pages.
QWidget *SettingsPage::buildOfficeRows()
{
    VekStore &store = this->store();
    QList<QWidget *> office;
    addRow(office, icons::phone, QStringLiteral("Подключить телефон"), QStringLiteral("QR-код для приложения на телефоне"),
           [this, &store] { openPhonePairing(this, store); });
    addRow(office, icons::edit, QStringLiteral("Офис и имена"), QStringLiteral("Название офиса, отделов и имена сотрудников"),
           [this, &store] { openOfficeNames(this, store); });
    addRow(office, icons::people, kPartners, QString(), [this, &store] { openPartners(this, store); });
    addRow(office, icons::plug, QStringLiteral("Подключения"),
           QStringLiteral("Claude для всех, ChatGPT дополнительно — отдельным сотрудникам"),
           [this, &store] { open(new ConnectionsPage(store)); });
    addRow(office, icons::link, kServices, QString(), [this, &store] { open(new SetupPage(store)); });
    addRow(office, icons::key, QStringLiteral("Ключи API"),
           QStringLiteral("Картинки, голос, аватары, музыка: Gemini, ChatGPT, ElevenLabs, HeyGen, Suno и любые другие"),
           [this, &store] { open(new KeysPage(store)); });
    addRow(office, icons::parcel, QStringLiteral("Готовые отделы"),
           QStringLiteral("Маркетинг, реклама, юристы и другие: роли, инструкции, инструменты"),
           [this, &store] { open(new KitsPage(store)); });
    return rowsCard(office);
}

// Automatic permissions, the pages of rights and money, clearing the chats and leaving.
void SettingsPage::buildRights(QVBoxLayout *column)
{
    VekStore &store = this->store();
    const auto card = [column](TitledRow *row) { column->addWidget(rowsCard({row})); };
    m_auto->setObjectName(QStringLiteral("autoAllow"));
    auto *autoRow = new TitledRow(icons::shieldCheck, QStringLiteral("Разрешать всё без вопросов"),
                                    QStringLiteral("Сотрудники сами запускают нужные программы. Удаление файлов и "
                                                   "траты денег всё равно спрашивают у тебя"),
                                    {}, false, m_auto);
    m_rows.insert(autoRow->title(), autoRow);
    card(autoRow);
    connect(m_auto, &VekSwitch::flipRequested, this, [this](bool on) { setAutoAllow(on); });
    QList<QWidget *> single;
    card(addRow(single, icons::lock, kPerms, QString(), [this, &store] { open(new PermsPage(store)); }));
    card(addRow(single, icons::coins, QStringLiteral("Бухгалтерия"), QStringLiteral("Доходы с приложений, расходы и прибыль"),
                [this, &store] { openMoney(this, store); }));
    card(addRow(single, icons::card, kPayments, QString(), [this, &store] { openPayments(this, store); }));
    // The apps' statistics open here until the office tab shows their tile.
    card(addRow(single, icons::barChart, QStringLiteral("Статистика приложений"), QString(),
                [this, &store] { openStats(this, store); }));
    auto *clear = new TitledRow(icons::refresh, QStringLiteral("Очистить все чаты"),
                                  QStringLiteral("Новая сессия каждому сотруднику, чтобы контекст не раздувался. Сам офис "
                                                 "делает это, когда сессия больше 150 тыс. токенов"),
                                  [this] { clearChats(); }, false);
    m_rows.insert(clear->title(), clear);
    card(clear);
    auto *leaving = new TitledRow(icons::leave, QStringLiteral("Отключиться от офиса"),
                                    QStringLiteral("Это устройство забудет офис. Офис на своём компьютере продолжит работать, "
                                                   "подключиться снова можно по QR-коду."),
                                    [this] { leave(); }, false);
    m_rows.insert(leaving->title(), leaving);
    card(leaving);
}

// The theme of this device and the night in the office.
void SettingsPage::buildLook(QVBoxLayout *column)
{
    VekStore &store = this->store();
    m_theme->setObjectName(QStringLiteral("theme"));
    column->addWidget(m_theme);
    ThemeNotifier &theme = store.theme();
    m_theme->setValue(themeValue(theme.value));
    connect(&theme, &ThemeNotifier::changed, m_theme, [this, &theme] { m_theme->setValue(themeValue(theme.value)); });
    connect(m_theme, &SegmentedControl::picked, this, [this](const QString &value) { this->store().setTheme(themeMode(value)); });

    addSection(column, QStringLiteral("Ночь в офисе"));
    m_night->setObjectName(QStringLiteral("night"));
    column->addWidget(m_night);
    TextNotifier &night = store.night();
    m_night->setValue(night.value);
    connect(&night, &TextNotifier::changed, m_night, [this, &night] { m_night->setValue(night.value); });
    connect(m_night, &SegmentedControl::picked, this, [this](const QString &value) { this->store().setNight(value); });
    column->addWidget(textLabel(QStringLiteral("«По часам» — ночь с 20:00 до 7:00"), 13, 600, Tone::muted));
}

// The fired staff, hidden while nobody is fired.
QWidget *SettingsPage::buildFired()
{
    m_fired->setObjectName(QStringLiteral("fired"));
    auto *firedBox = new QVBoxLayout(m_fired);
    firedBox->setContentsMargins(0, 0, 0, 0);
    firedBox->setSpacing(12);
    QLabel *firedHeader = sectionHeader(QStringLiteral("Уволенные"));
    m_sections << firedHeader;
    firedBox->addWidget(firedHeader);
    auto *firedList = new QWidget;
    m_firedRows->setContentsMargins(0, 0, 0, 0);
    m_firedRows->setSpacing(10);
    firedList->setLayout(m_firedRows);
    firedBox->addWidget(new VekCard(firedList));
    return m_fired;
}

TitledRow *SettingsPage::addRow(QList<QWidget *> &rows, IconData icon, const QString &title, const QString &subtitle,
                                  std::function<void()> open)
{
    auto *row = new TitledRow(icon, title, subtitle, std::move(open));
    m_rows.insert(title, row);
    rows << row;
    return row;
}

void SettingsPage::open(QWidget *page)
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(page);
    else
        delete page;
}

TitledRow *SettingsPage::row(const QString &title) const
{
    return m_rows.value(title);
}

QStringList SettingsPage::sections() const
{
    QStringList out;
    for (QLabel *header : m_sections)
        if (!header->isHidden() && !(header->parentWidget() == m_fired && m_fired->isHidden()))
            out << header->text();
    return out;
}

QString SettingsPage::statusText() const { return m_status->text(); }
QString SettingsPage::modeText() const { return m_mode->text(); }

void SettingsPage::refresh()
{
    const VekStore &s = store();
    m_status->setText(statusLine(s));
    m_mode->setText(modeLine(s));
    m_statusTone = s.conn == Conn::online ? Tone::green : s.conn == Conn::connecting ? Tone::muted : Tone::red;
    m_statusIcon->setIcon(s.conn == Conn::online ? icons::cloudCheck : icons::cloudOff);
    m_statusIcon->setColor(toneColor(VekTheme::vek(this), m_statusTone));

    const int asks = s.partnerWaiting();
    TitledRow *partners = m_rows.value(kPartners);
    showCount(partners, asks, QStringLiteral("Связать офис с офисом партнёра, отдать сотрудников в работу"),
              QStringLiteral("Просьбы ждут разрешения: %1"));
    partners->setIconTone(asks > 0 ? Tone::amber : Tone::ink);
    showCount(m_rows.value(kServices), int(s.setupPending().size()),
              QStringLiteral("Почта, календарь, диск, соцсети: что сотрудникам открыто"),
              QStringLiteral("Просят подключить: %1"));
    showCount(m_rows.value(kPerms), int(s.permPending().size()), QStringLiteral("Что каждому можно запускать без вопросов"),
              QStringLiteral("Ждут разрешения: %1"));
    showCount(m_rows.value(kPayments), int(s.payPending().size()),
              QStringLiteral("Карта, лимиты, учёт расходов и ежемесячные платежи"), QStringLiteral("Ждут оплаты: %1"));
    m_auto->setOn(s.autoAllow);
    refreshFired();
}

void SettingsPage::refreshFired()
{
    const VekStore &s = store();
    QStringList ids;
    for (const Staff &member : s.staff)
        if (s.isFired(member.id))
            ids << member.id;
    m_fired->setVisible(!ids.isEmpty());
    if (ids == m_firedIds)
        return;
    m_firedIds = ids;
    while (QLayoutItem *item = m_firedRows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    VekStore &store = this->store();
    for (const QString &id : ids) {
        const Staff *member = s.staffById(id);
        if (!member)
            continue;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("firedRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new StaffAvatar(&store.staffDirectory(), *member, 40));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel *name = textLabel(member->name, 15, 800);
        name->setObjectName(QStringLiteral("name"));
        texts->addWidget(name);
        texts->addWidget(textLabel(member->role, 13, 600, Tone::muted));
        line->addLayout(texts, 1);
        auto *back = new BusyButton(QStringLiteral("Вернуть"), std::nullopt, ButtonKind::text);
        back->setObjectName(QStringLiteral("rehire"));
        connect(back, &QPushButton::clicked, this, [&store, id] { store.hire(id); });
        line->addWidget(back);
        m_firedRows->addWidget(row);
    }
}

QStringList SettingsPage::firedNames() const
{
    QStringList names;
    if (m_fired->isHidden())
        return names;
    for (const QString &id : m_firedIds)
        if (const Staff *member = store().staffById(id))
            names << member->name;
    return names;
}

QCoro::Task<> SettingsPage::setAutoAllow(bool on)
{
    QPointer<SettingsPage> self(this);
    VekStore &s = store();
    if (on) {
        // Turning it on lets every staff member run any program without asking: one
        // question first. Turning it off asks nothing.
        const QString title = QStringLiteral("Разрешать всё без вопросов?");
        QWidget *body = AlertDialog::paragraphs(
            {QStringLiteral("Сотрудники будут сами запускать любые программы на компьютере с офисом и не будут спрашивать тебя."),
             QStringLiteral("Удаление файлов и траты денег всё равно спрашивают у тебя.")});
        const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                         {QStringLiteral("Разрешать"), AlertAction::filled, true}};
        const bool yes = co_await AlertDialog::ask(this, title, body, actions);
        if (!yes || !self)
            co_return;
    }
    const std::optional<QString> error = co_await s.setAutoAllow(on);
    if (self && error)
        toast(*error);
}

QCoro::Task<> SettingsPage::clearChats()
{
    QPointer<SettingsPage> self(this);
    VekStore &s = store();
    const QString title = QStringLiteral("Очистить все чаты?");
    QWidget *body = AlertDialog::paragraphs({QStringLiteral(
        "Сотрудники начнут с чистого листа и получат памятку о последних задачах. Файлы проектов и история в офисе не меняются.")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Очистить"), AlertAction::danger, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self)
        co_return;
    const QString text = co_await s.resetAll();
    if (self)
        toast(text);
}

QCoro::Task<> SettingsPage::leave()
{
    QPointer<SettingsPage> self(this);
    VekStore &s = store();
    const QString title = QStringLiteral("Отключиться от офиса?");
    QWidget *body = AlertDialog::paragraphs({QStringLiteral(
        "Приложение откроет первый экран, как у нового человека. Офис и сотрудники на компьютере с офисом не пострадают.")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Отключиться"), AlertAction::danger, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->popToFirst();
    co_await s.detach();
}

void openSettings(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new SettingsPage(store));
}

} // namespace vek
