// The onboarding page's review step: the proposed company, director and departments with
// their staff, the notes of ready-made departments with their optional tools, and the one
// button that installs the office.

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/setup/onboarding_page.h"

#include "vek_office/core/store/store.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vek {

namespace {

QList<Json> objectsAt(const Json &map, const char *key, bool *wrong = nullptr)
{
    QList<Json> out;
    const Json *list = member(map, key);
    if (!list || !list->is_array()) {
        if (wrong)
            *wrong = true;
        return out;
    }
    for (const Json &entry : *list)
        if (entry.is_object())
            out << entry;
    return out;
}

QString textAt(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value ? textFormOf(*value) : QString();
}

// One proposed member: the badge in a rounded square, "<name> · <role>", why, and (unless
// locked) the mark that says whether the member stays. A tap toggles the member.
class TeamCard final : public QWidget {
public:
    TeamCard(const Json &entry, bool locked, std::function<void()> onTap)
        : m_locked(locked), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("member"));
        setProperty("staffId", textAt(entry, "id"));
        if (!locked)
            setCursor(Qt::PointingHandCursor);
        const Json *badge = member(entry, "badge");
        m_badge = badge ? textFormOf(*badge) : QStringLiteral("•");
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addSpacing(46);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = textLabel(textAt(entry, "name") + QStringLiteral(" · ") + textAt(entry, "role"), 16, 900);
        texts->addWidget(m_title);
        const QString why = textAt(entry, "why");
        m_why = textLabel(why, 13.5, 600, Tone::muted);
        m_why->setVisible(!why.isEmpty());
        texts->addWidget(m_why);
        row->addLayout(texts, 1);
        m_mark = new AppIcon(icons::checkCircle, 24);
        m_mark->setVisible(!locked);
        row->addWidget(m_mark, 0, Qt::AlignVCenter);
        setMinimumHeight(70);
        VekTheme::follow(this, [this] { setSelected(m_selected); });
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        const VekColors &c = VekTheme::vek(this);
        const qreal alpha = selected ? 1.0 : 0.45;
        VekTheme::setTextColor(m_title, withAlpha(c.ink, alpha));
        VekTheme::setTextColor(m_why, withAlpha(c.muted, alpha));
        m_mark->setIcon(selected ? icons::checkCircle : icons::personPlus);
        m_mark->setColor(selected ? c.green : c.muted);
        update();
    }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.line, 1));
        p.setBrush(m_selected ? c.surface : c.bg);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        const QRectF square(14, (height() - 46) / 2.0, 46, 46);
        p.setPen(Qt::NoPen);
        p.setBrush(m_selected ? withAlpha(c.accent, 0.18) : c.line);
        p.drawRoundedRect(square, 14, 14);
        QFont f = font();
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(c.ink);
        p.drawText(square, Qt::AlignCenter, m_badge);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_locked && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    bool m_locked;
    std::function<void()> m_onTap;
    QString m_badge;
    QLabel *m_title;
    QLabel *m_why;
    AppIcon *m_mark;
    bool m_selected = true;
};

} // namespace

QString OnboardingPage::plural(qint64 n)
{
    const qint64 ten = n % 10, hundred = n % 100;
    if (ten == 1 && hundred != 11)
        return QStringLiteral("сотрудник");
    if (ten >= 2 && ten <= 4 && (hundred < 12 || hundred > 14))
        return QStringLiteral("сотрудника");
    return QStringLiteral("сотрудников");
}

QString OnboardingPage::toolName(const QString &name)
{
    if (name == QLatin1String("skills"))
        return QStringLiteral("Remotion");
    if (name == QLatin1String("tesseract"))
        return QStringLiteral("Tesseract");
    if (name == QLatin1String("whisper"))
        return QStringLiteral("Whisper");
    return name;
}

QStringList OnboardingPage::people() const
{
    QStringList ids;
    if (!m_proposal)
        return ids;
    for (const Json &dept : objectsAt(*m_proposal, "depts"))
        for (const Json &member : objectsAt(dept, "staff"))
            ids << textAt(member, "id");
    return ids;
}

QStringList OnboardingPage::selected() const
{
    QStringList ids;
    for (const QString &id : people())
        if (!m_removed.contains(id))
            ids << id;
    return ids;
}

QString OnboardingPage::teamButtonLabel() const
{
    const qint64 k = selected().size();
    if (k < 1)
        return QStringLiteral("Оставь хотя бы одного");
    return QStringLiteral("Собрать офис · %1 %2").arg(k + 1).arg(plural(k + 1));
}

void OnboardingPage::toggle(const QString &staffId)
{
    if (m_removed.contains(staffId))
        m_removed.remove(staffId);
    else
        m_removed.insert(staffId);
    render();
}

void OnboardingPage::tick(const QString &tool, bool on)
{
    if (on && !m_extras.contains(tool))
        m_extras << tool;
    else if (!on)
        m_extras.removeAll(tool);
    render();
}

void OnboardingPage::retell()
{
    m_status = QStringLiteral("idle");
    m_proposal.reset();
    render();
}

QWidget *OnboardingPage::buildTeamPage()
{
    auto *page = new QWidget;
    const PageFrame frame = buildPageFrame(page, QString(), FrameLook::bare(560));
    m_teamList = frame.column;
    m_teamList->setSpacing(10);

    auto *bar = new QWidget;
    auto *barBox = new QHBoxLayout(bar);
    barBox->setContentsMargins(20, 8, 20, 16);
    barBox->addStretch(1);
    auto *inner = new QWidget;
    inner->setMaximumWidth(560);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *buttons = new QVBoxLayout(inner);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    m_teamButton = new BusyButton(QString(), std::nullopt, ButtonKind::filled, 54);
    m_teamButton->setObjectName(QStringLiteral("build"));
    connect(m_teamButton, &QPushButton::clicked, this, [this] { install(); });
    buttons->addWidget(m_teamButton);
    auto *retellButton = new BusyButton(QStringLiteral("Рассказать по-другому"), std::nullopt, ButtonKind::text);
    retellButton->setObjectName(QStringLiteral("retell"));
    connect(retellButton, &QPushButton::clicked, this, [this] { retell(); });
    buttons->addWidget(retellButton, 0, Qt::AlignHCenter);
    barBox->addWidget(inner, 100);
    barBox->addStretch(1);
    frame.layout->addWidget(bar);
    return page;
}

void OnboardingPage::buildTeam()
{
    if (m_teamContent)
        m_teamContent->deleteLater();
    m_teamRefresh.clear();
    m_built = m_proposal;
    m_teamContent = new QWidget;
    auto *column = new QVBoxLayout(m_teamContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_teamList->addWidget(m_teamContent);
    const Json &proposal = *m_proposal;

    column->addWidget(titleLabel(textAt(proposal, "company"), 26));
    const QString summary = textAt(proposal, "summary");
    if (!summary.isEmpty())
        column->addWidget(textLabel(summary, 15, 600, Tone::muted));
    if (m_history) {
        const Json *chats = member(*m_history, "chats");
        const std::optional<qint64> count = chats ? wholeOf(*chats) : std::nullopt;
        if (chats && !(count && *count == 0)) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *clock = new AppIcon(icons::clock, 16);
            VekTheme::follow(clock, [clock] { clock->setColor(VekTheme::vek(clock).muted); });
            row->addWidget(clock, 0, Qt::AlignTop);
            auto *line = textLabel(QStringLiteral("Учёл твои прошлые чаты: %1, папок с проектами: %2")
                                        .arg(textFormOf(*chats), textAt(*m_history, "folders")),
                                    13.5, 800, Tone::muted);
            line->setObjectName(QStringLiteral("history"));
            row->addWidget(line, 1);
            column->addLayout(row);
        }
    }

    // A proposal that lacks its director or departments is shown with what it has, and
    // says so; the owner can ask again.
    bool incomplete = false;
    const Json *director = member(proposal, "director");
    if (!director || !director->is_object())
        incomplete = true;
    Json directorCard{{"name", director && director->is_object() ? toStd(textAt(*director, "name")) : std::string()},
                      {"role", "Директор"},
                      {"why", "Принимает твои цели и раздаёт задачи команде"},
                      {"badge", "★"}};
    auto *directorView = new TeamCard(directorCard, true, {});
    directorView->setObjectName(QStringLiteral("director"));
    column->addWidget(directorView);

    for (const Json &dept : objectsAt(proposal, "depts", &incomplete)) {
        auto *name = textLabel(textAt(dept, "name"), 13.5, 900, Tone::muted);
        QFont spaced = name->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        name->setFont(spaced);
        column->addSpacing(6);
        column->addWidget(name);
        const QList<Json> staff = objectsAt(dept, "staff", &incomplete);
        QStringList ids;
        for (const Json &entry : staff)
            ids << textAt(entry, "id");

        if (member(dept, "kit")) {
            auto *note = new QWidget;
            note->setObjectName(QStringLiteral("kitNote"));
            auto *noteBox = new QVBoxLayout(note);
            noteBox->setContentsMargins(0, 0, 0, 4);
            noteBox->setSpacing(6);
            const qint64 repos = member(dept, "kitRepos") ? wholeOf(*member(dept, "kitRepos")).value_or(0) : 0;
            const QString folder = textAt(dept, "kitFolder");
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *icon = new AppIcon(repos > 0 ? icons::parcel : icons::inbox, 18);
            VekTheme::follow(icon, [icon] { icon->setColor(VekTheme::vek(icon).green); });
            row->addWidget(icon, 0, Qt::AlignTop);
            auto *text = textLabel(repos > 0 ? QStringLiteral("Готовый отдел: инструкция и инструменты с GitHub (%1) встанут сами "
                                                               "в папку «%2»")
                                                    .arg(repos)
                                                    .arg(folder)
                                              : QStringLiteral("Готовый отдел: инструкция ляжет в папку «%1»").arg(folder),
                                    13.5, 800);
            text->setObjectName(QStringLiteral("kitText"));
            row->addWidget(text, 1);
            noteBox->addLayout(row);
            QList<QCheckBox *> boxes;
            QList<QLabel *> subtitles;
            for (const Json &extra : objectsAt(dept, "kitExtras")) {
                const QString tool = textAt(extra, "name");
                auto *check = new QCheckBox(QStringLiteral("Поставить ещё %1").arg(toolName(tool)));
                check->setObjectName(QStringLiteral("extra"));
                check->setProperty("tool", tool);
                check->setFont(nunito(14, 900));
                check->setCursor(Qt::PointingHandCursor);
                connect(check, &QCheckBox::toggled, this, [this, tool](bool on) { tick(tool, on); });
                noteBox->addWidget(check);
                QString terms = textAt(extra, "terms");
                if (!terms.isEmpty())
                    terms = terms.left(1).toUpper() + terms.mid(1);
                auto *sub = textLabel(terms, 12.5, 600, Tone::muted);
                sub->setContentsMargins(26, 0, 0, 0);
                sub->setVisible(!terms.isEmpty());
                noteBox->addWidget(sub);
                boxes << check;
                subtitles << sub;
            }
            column->addWidget(note);
            m_teamRefresh << [this, note, text, boxes, ids] {
                bool alive = false;
                for (const QString &id : ids)
                    alive = alive || !m_removed.contains(id);
                note->setProperty("alive", alive);
                const VekColors &c = VekTheme::vek(note);
                const qreal alpha = alive ? 1.0 : 0.45;
                VekTheme::setTextColor(text, withAlpha(c.ink, alpha));
                for (QCheckBox *check : boxes) {
                    check->setEnabled(alive);
                    const QSignalBlocker quiet(check);
                    check->setChecked(m_extras.contains(check->property("tool").toString()));
                }
            };
        }
        for (const Json &entry : staff) {
            const QString id = textAt(entry, "id");
            auto *card = new TeamCard(entry, false, [this, id] { toggle(id); });
            column->addWidget(card);
            m_teamRefresh << [this, card, id] { card->setSelected(!m_removed.contains(id)); };
        }
    }
    column->addSpacing(6);
    column->addWidget(textLabel(QStringLiteral("Сотрудники работают на твоём компьютере: пишут, считают, ищут и готовят. "
                                                "Публикации, письма и траты — только после твоего «да»."),
                                 13.5, 600, Tone::muted));
    if (incomplete) {
        auto *partial = textLabel(QStringLiteral("Директор прислал неполный состав команды. Нажми «Рассказать по-другому» "
                                                  "и попробуй ещё раз."),
                                   14.5, 800, Tone::red);
        partial->setObjectName(QStringLiteral("incomplete"));
        column->addWidget(partial);
    }
    m_teamError = textLabel(QString(), 14.5, 800, Tone::red);
    m_teamError->setObjectName(QStringLiteral("teamError"));
    column->addWidget(m_teamError);
    column->addStretch(1);
}

void OnboardingPage::renderTeam()
{
    if (!m_built || *m_built != *m_proposal || !m_teamContent)
        buildTeam();
    for (const auto &update : std::as_const(m_teamRefresh))
        update();
    m_teamError->setVisible(m_error.has_value());
    if (m_error)
        m_teamError->setText(*m_error);
    m_teamButton->setLabel(teamButtonLabel());
    m_teamButton->setAllowed(!selected().isEmpty());
}

QCoro::Task<> OnboardingPage::install()
{
    const QStringList ids = selected();
    if (ids.isEmpty() || m_status == QLatin1String("installing"))
        co_return;
    QPointer<OnboardingPage> self(this);
    VekStore &store = m_store;
    m_status = QStringLiteral("installing");
    m_error.reset();
    render();
    Json staff = Json::array();
    for (const QString &id : ids)
        staff.push_back(toStd(id));
    Json extras = Json::array();
    for (const QString &tool : std::as_const(m_extras))
        extras.push_back(toStd(tool));
    const VekApi api = store.api;
    std::optional<QString> failure;
    try {
        Json body = Json::object();
        body["staff"] = staff;
        body["extras"] = extras;
        co_await api.post(QStringLiteral("/api/onboard/install"), body);
    } catch (...) {
        failure = shownText(std::current_exception());
    }
    if (!failure) {
        co_await store.connect();
        co_return;
    }
    if (!self)
        co_return;
    m_status = QStringLiteral("ready");
    m_error = failure;
    render();
}

} // namespace vek
