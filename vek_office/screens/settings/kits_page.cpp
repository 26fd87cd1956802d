#include "vek_office/screens/settings/kits_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/quotes.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/office/open_office.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vek {

namespace {

const QString kRunning = QStringLiteral("running");

std::optional<Json> firstWithId(const Json &reply, const char *key, const QString &id)
{
    for (const Json &entry : mapsOf(reply, key))
        if (textOf(entry, "id") == id)
            return entry;
    return std::nullopt;
}

qint64 countOf(const Json &map, const char *key)
{
    const Json *list = member(map, key);
    return list && list->is_array() ? qint64(list->size()) : 0;
}

double numberOf(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_number() ? value->get<double>() : 0;
}

QStringList textsOf(const Json &map, const char *key)
{
    QStringList out;
    const Json *list = member(map, key);
    if (list && list->is_array())
        for (const Json &entry : *list)
            out << textFormOf(entry);
    return out;
}

bool running(const std::optional<Json> &job)
{
    return job && textOf(*job, "status") == kRunning;
}

QString roleTitle(const Json &role)
{
    return (textOf(role, "badge") + QLatin1Char(' ') + textOf(role, "role")).trimmed();
}

// A line of an icon and a text in a tone.
QWidget *iconLine(IconData icon, const QString &text, Tone tone)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new ToneMark(icon, 18, tone), 0, Qt::AlignTop);
    QLabel *label = textLabel(text, 13.5, 700, tone);
    label->setObjectName(QStringLiteral("line"));
    line->addWidget(label, 1);
    return box;
}

// The job's bar, 6 high with round ends; indeterminate while the total is not known.
QProgressBar *jobBar(const Json &job)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("progress"));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    const double total = numberOf(job, "total");
    if (total > 0) {
        bar->setRange(0, 1000);
        bar->setValue(int(std::clamp(numberOf(job, "step") / total, 0.0, 1.0) * 1000));
    } else {
        bar->setRange(0, 0);
    }
    VekTheme::follow(bar, [bar] {
        const VekColors &c = VekTheme::vek(bar);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; } "
                                          "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                               .arg(c.line.name(), c.accent.name()));
    });
    return bar;
}

} // namespace

QString KitsPage::toolsWord(qint64 n)
{
    const qint64 tens = n % 100;
    const qint64 ones = n % 10;
    if (ones == 1 && tens != 11)
        return QStringLiteral("инструмент");
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("инструмента");
    return QStringLiteral("инструментов");
}

QString KitsPage::toolsLine(const Json &kit)
{
    const qint64 repos = countOf(kit, "repos");
    if (repos == 0)
        return QStringLiteral("Инструкция отдела");
    QString line = QStringLiteral("Инструкция и %1 %2 с GitHub").arg(repos).arg(toolsWord(repos));
    if (const qint64 extras = countOf(kit, "extras"); extras > 0)
        line += QStringLiteral(", ещё %1 по желанию").arg(extras);
    return line;
}

std::optional<Json> KitsPage::jobOf(const Json &reply, const QString &id)
{
    std::optional<Json> last;
    for (const Json &job : mapsOf(reply, "jobs"))
        if (textOf(job, "id") == id)
            last = job;
    return last;
}

std::optional<Json> KitsPage::installedOf(const Json &reply, const QString &id)
{
    return firstWithId(reply, "installed", id);
}

std::optional<Json> KitsPage::hiredOf(const Json &reply, const QString &id)
{
    return firstWithId(reply, "hired", id);
}

QList<Json> KitsPage::missing(const Json &kit)
{
    QList<Json> out;
    for (const Json &need : mapsOf(kit, "requires"))
        if (!trueAt(need, "ok") && trueAt(need, "need"))
            out << need;
    return out;
}

QString KitsPage::extraName(const QString &name)
{
    if (name == QLatin1String("skills"))
        return QStringLiteral("Remotion");
    if (name == QLatin1String("tesseract"))
        return QStringLiteral("Tesseract");
    if (name == QLatin1String("ffmpeg"))
        return QStringLiteral("FFmpeg");
    return name;
}

KitsPage::KitsPage(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("KitsPage"));
    const LoadedFrame frame = loadedFrame(
        this, QStringLiteral("Готовые отделы"),
        QStringLiteral("У каждого отдела проверенные роли и инструкция: что сотрудники делают сами, а что только после "
                       "твоего «да». «Добавить отдел» ставит в офис комнату с людьми, а в папку отдела — инструкцию и "
                       "инструменты."));
    QVBoxLayout *list = frame.list;
    list->addWidget(customCard());
    m_kits = new KeyedList(12);
    list->addWidget(m_kits);
    m_view = frame.view;
    connect(m_view, &LoadView::retry, this, [this] { load(); });
    load();
}

QWidget *KitsPage::customCard()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(textLabel(QStringLiteral("Свой отдел"), 16.5, 800));
    column->addWidget(textLabel(QStringLiteral("Нет подходящего ниже? Назови отдел, опиши, чем он занимается, и выбери "
                                                "сотрудников: вписать самому или подобрать по описанию."),
                                 14, 600, Tone::muted));
    auto *create = new BusyButton(QStringLiteral("Создать свой отдел"), icons::plus);
    create->setObjectName(QStringLiteral("custom"));
    // A new department shows among the kits' hired departments once the list reloads.
    connect(create, &QPushButton::clicked, this, [this] { openCustomDept(this, m_store, [this] { load(); }); });
    column->addWidget(create, 0, Qt::AlignLeft);
    auto *card = new VekCard(inner, QMargins(16, 16, 16, 16));
    card->setObjectName(QStringLiteral("customCard"));
    return card;
}

QCoro::Task<> KitsPage::load()
{
    QPointer<KitsPage> self(this);
    const VekApi api = m_store.api;
    Json reply;
    try {
        const QString path = QStringLiteral("/api/kits");
        const Query query;
        reply = co_await api.get(path, query, 25'000);
    } catch (...) {
        // A list on screen stays as it is, and the polling stops until a load succeeds.
        if (self && !m_reply)
            m_view->showFailure(shownText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    m_reply = reply.is_object() ? reply : Json::object();
    delete m_repoll;
    bool anyRunning = false;
    for (const Json &job : mapsOf(*m_reply, "jobs"))
        anyRunning = anyRunning || textOf(job, "status") == kRunning;
    if (anyRunning) {
        m_repoll = Clock::get()->alarm(repollMs, this);
        connect(m_repoll, &Alarm::rang, this, [this] { load(); });
    }
    QList<KeyedList::Entry> entries;
    for (const Json &kit : mapsOf(*m_reply, "kits")) {
        const QString id = textOf(kit, "id");
        // A card is made again only when what it shows changed.
        const Json shown{{"kit", kit},
                         {"job", jobOf(*m_reply, id).value_or(Json())},
                         {"installed", installedOf(*m_reply, id).value_or(Json())},
                         {"hired", hiredOf(*m_reply, id).value_or(Json())}};
        entries << KeyedList::Entry{QStringLiteral("kit/") + id + QLatin1Char('/') + QString::fromStdString(shown.dump()),
                                    [this, kit](QWidget *parent) { return kitCard(kit, parent); }, {}};
    }
    m_kits->setEntries(entries);
    m_view->showContent();
}

QWidget *KitsPage::kitCard(const Json &kit, QWidget *parent) const
{
    const Json &reply = *m_reply;
    const QString id = textOf(kit, "id");
    const std::optional<Json> job = jobOf(reply, id);
    const std::optional<Json> installed = installedOf(reply, id);
    const std::optional<Json> hired = hiredOf(reply, id);
    const bool busy = running(job);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addWidget(textLabel(textOf(kit, "name"), 16.5, 800), 1);
    if (!busy && (hired || installed)) {
        const bool inOffice = hired.has_value();
        QWidget *badge = iconLine(icons::checkCircle,
                                  inOffice ? QStringLiteral("в офисе · %1 чел.").arg(countOf(*hired, "staff"))
                                           : QStringLiteral("папка готова"),
                                  inOffice ? Tone::green : Tone::muted);
        badge->setObjectName(QStringLiteral("badge"));
        top->addWidget(badge, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    column->addWidget(textLabel(textOf(kit, "about"), 14, 600, Tone::muted));
    for (const Json &role : mapsOf(kit, "roles")) {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        const QString badge = textOf(role, "badge");
        QLabel *mark = textLabel(badge.isEmpty() ? QStringLiteral("•") : badge, 14, 600);
        mark->setFixedWidth(26);
        line->addWidget(mark, 0, Qt::AlignTop);
        QString text = QStringLiteral("<b>%1</b>").arg(textOf(role, "role").toHtmlEscaped());
        const QString why = textOf(role, "why");
        auto *label = textLabel(QString(), 14, 600);
        if (!why.isEmpty())
            text += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">%2</span>")
                        .arg(VekTheme::vek(this).muted.name(), why.toHtmlEscaped());
        label->setTextFormat(Qt::RichText);
        label->setText(text);
        line->addWidget(label, 1);
        column->addLayout(line);
    }
    QWidget *tools = iconLine(countOf(kit, "repos") == 0 ? icons::book : icons::parcel, toolsLine(kit), Tone::ink);
    tools->setObjectName(QStringLiteral("tools"));
    column->addWidget(tools);
    QStringList lacking;
    for (const Json &need : missing(kit))
        lacking << textOf(need, "title");
    if (!lacking.isEmpty()) {
        QLabel *lacks = textLabel(QStringLiteral("На компьютере не хватает: ") + lacking.join(QStringLiteral(", ")), 13.5,
                                  700, Tone::amber);
        lacks->setObjectName(QStringLiteral("missing"));
        column->addWidget(lacks);
    }
    const QStringList errors = job && member(*job, "errors") ? textsOf(*job, "errors")
                               : installed                   ? textsOf(*installed, "errors")
                                                             : QStringList();
    if (!busy && !errors.isEmpty()) {
        QLabel *failed = textLabel(errors.join(QLatin1Char('\n')), 13.5, 700, Tone::red);
        failed->setObjectName(QStringLiteral("errors"));
        column->addWidget(failed);
    }
    auto *actions = new WrapRow;
    auto *self = const_cast<KitsPage *>(this);
    if (busy) {
        auto *progress = new QVBoxLayout;
        progress->addWidget(jobBar(*job));
        QLabel *step = textLabel(QStringLiteral("Ставлю: ") + textOf(*job, "text"), 13.5, 600, Tone::muted);
        step->setObjectName(QStringLiteral("step"));
        progress->addWidget(step);
        column->addLayout(progress);
    } else if (!hired) {
        auto *add = new BusyButton(QStringLiteral("Добавить отдел в офис"), icons::personPlus);
        add->setObjectName(QStringLiteral("hire"));
        connect(add, &QPushButton::clicked, self, [self, id] { self->install(id, true); });
        actions->add(add);
    } else {
        auto *deliver = new BusyButton(QStringLiteral("Доставить недостающее"), icons::refresh, ButtonKind::outlined);
        deliver->setObjectName(QStringLiteral("deliver"));
        connect(deliver, &QPushButton::clicked, self, [self, id] { self->install(id, false); });
        auto *remove = new BusyButton(QStringLiteral("Убрать из офиса"), icons::trash, ButtonKind::text);
        remove->setObjectName(QStringLiteral("remove"));
        VekTheme::follow(remove, [remove] {
            remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(VekTheme::vek(remove).red.name()));
        });
        const QString dept = textOf(*hired, "dept");
        const QString name = textOf(*hired, "name");
        connect(remove, &QPushButton::clicked, self, [self, dept, name] { self->removeDept(dept, name); });
        actions->add(deliver);
        actions->add(remove);
    }
    column->addWidget(actions);
    auto *card = new VekCard(inner, QMargins(16, 16, 16, 16), {}, std::nullopt, parent);
    card->setObjectName(QStringLiteral("kit-") + id);
    return card;
}

QCoro::Task<> KitsPage::removeDept(QString deptId, QString name)
{
    QPointer<KitsPage> self(this);
    const bool removed = co_await confirmRemoveDept(this, m_store, deptId, name);
    if (removed && self)
        co_await load();
}

QCoro::Task<> KitsPage::install(QString kitId, bool hire)
{
    if (!m_reply)
        co_return;
    std::optional<Json> found = firstWithId(*m_reply, "kits", kitId);
    if (!found)
        co_return;
    const Json kit = *found;
    const QString name = textOf(kit, "name");
    QPointer<KitsPage> self(this);
    QStringList roles;
    for (const Json &role : mapsOf(kit, "roles"))
        roles << textOf(role, "role");
    QStringList extras;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    AlertDialog *dialog = nullptr;
    const QString addLabel = QStringLiteral("Добавить: %1");
    const auto tick = [](const QString &title, const QString &under, bool on, std::function<void(bool)> changed) {
        auto *box = new QWidget;
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto *check = new QCheckBox(title);
        check->setObjectName(QStringLiteral("tick"));
        check->setChecked(on);
        QObject::connect(check, &QCheckBox::toggled, check, std::move(changed));
        lines->addWidget(check);
        if (!under.isEmpty()) {
            QLabel *note = textLabel(under, 13, 600, Tone::muted);
            note->setContentsMargins(26, 0, 0, 0);
            lines->addWidget(note);
        }
        return box;
    };
    QPushButton *confirm = nullptr;
    if (hire) {
        column->addWidget(textLabel(
            QStringLiteral("В офисе появится комната %1 с сотрудниками. Отметь, кого взять:").arg(quoted(name)), 14, 600));
        for (const Json &role : mapsOf(kit, "roles")) {
            const QString roleName = textOf(role, "role");
            column->addWidget(tick(roleTitle(role), textOf(role, "why"), true, [&roles, &confirm, roleName, addLabel](bool on) {
                if (on)
                    roles << roleName;
                else
                    roles.removeOne(roleName);
                if (confirm) {
                    confirm->setText(addLabel.arg(roles.size()));
                    confirm->setEnabled(!roles.isEmpty());
                }
            }));
        }
    }
    QString folderLine = QStringLiteral("В папку %1 твоего офиса ляжет инструкция отдела").arg(quoted(textOf(kit, "folder")));
    if (const qint64 repos = countOf(kit, "repos"); repos > 0)
        folderLine += QStringLiteral(" и скачаются инструменты с GitHub: %1").arg(repos);
    column->addWidget(textLabel(folderLine + QStringLiteral(". То, что там уже есть, не тронется."), 14, 600));
    const QList<Json> lacking = missing(kit);
    if (!lacking.isEmpty()) {
        column->addWidget(textLabel(QStringLiteral("На компьютере не хватает:"), 14, 700, Tone::amber));
        for (const Json &need : lacking) {
            QString line = QStringLiteral("• ") + textOf(need, "title");
            if (const QString how = textOf(need, "how"); !how.isEmpty())
                line += QStringLiteral(" — ") + how;
            column->addWidget(textLabel(line, 13.5, 600));
        }
    }
    const QList<Json> offered = mapsOf(kit, "extras");
    if (!offered.isEmpty()) {
        column->addWidget(textLabel(QStringLiteral("По желанию. У этих инструментов свои условия, отметь только те, с "
                                                    "которыми согласен:"),
                                     14, 600));
        for (const Json &extra : offered) {
            const QString extraId = textOf(extra, "name");
            column->addWidget(tick(extraName(extraId), capitalised(textOf(extra, "terms")), false, [&extras, extraId](bool on) {
                if (on)
                    extras << extraId;
                else
                    extras.removeOne(extraId);
            }));
        }
    }
    const QString okLabel = hire ? addLabel.arg(roles.size()) : QStringLiteral("Доставить");
    dialog = AlertDialog::open(this, hire ? QStringLiteral("Добавить отдел %1?").arg(quoted(name))
                                          : QStringLiteral("Доставить %1?").arg(quoted(name)),
                               body,
                               {{QStringLiteral("Отмена"), AlertAction::text, false}, {okLabel, AlertAction::filled, true}});
    confirm = dialog->button(okLabel);
    confirm->setEnabled(!hire || !roles.isEmpty());
    const QVariant answer = co_await dialog->result();
    if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;

    Json sent{{"id", toStd(kitId)}};
    Json extraList = Json::array();
    for (const QString &extra : extras)
        extraList.push_back(toStd(extra));
    try {
        if (hire) {
            Json roleList = Json::array();
            for (const QString &role : roles)
                roleList.push_back(toStd(role));
            sent["roles"] = roleList;
            sent["extras"] = extraList;
            const VekApi api = m_store.api;
            const Json reply = co_await api.post(QStringLiteral("/api/kits/hire"), sent);
            QStringList joined;
            for (const Json &person : mapsOf(reply, "hired"))
                joined << textOf(person, "name") + QStringLiteral(" · ") + textOf(person, "role");
            if (self)
                toast(QStringLiteral("В офис пришли: %1. Наклейки дорисуются за минуту").arg(joined.join(QStringLiteral(", "))));
        } else {
            sent["extras"] = extraList;
            const VekApi api = m_store.api;
            co_await api.post(QStringLiteral("/api/kits/install"), sent);
        }
    } catch (...) {
        if (self)
            toast(shownText(std::current_exception()));
        co_return;
    }
    if (self)
        co_await load();
}

} // namespace vek
