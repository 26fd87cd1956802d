#include "vek_office/screens/settings/perms_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace vek {

namespace {

const QString kAll = QStringLiteral("all");

// A rounded chip: a rule with its remove mark, a denied rule, or the "Добавить" action.
class Chip final : public QPushButton {
public:
    Chip(const QString &text, std::optional<IconData> icon, bool removable)
        : QPushButton(text), m_icon(icon), m_removable(removable)
    {
        setCursor(removable || icon ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFont(nunito(13.5, 700));
        setFlat(true);
        setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: transparent; min-height: 0px; min-width: 0px; padding: 0px; }"));
        setFixedHeight(32);
    }

    QSize sizeHint() const override
    {
        const int text = fontMetrics().horizontalAdvance(this->text());
        return {text + 24 + (m_icon ? 22 : 0) + (m_removable ? 20 : 0), 32};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const VekColors &c = VekTheme::vek(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.line, 1));
        p.setBrush(m_icon ? c.surface : c.surface2);
        p.drawRoundedRect(box, 10, 10);
        qreal x = 12;
        if (m_icon) {
            p.drawPixmap(QPointF(x, 8), AppIcon::pixmap(*m_icon, 16, c.ink, 1.8, devicePixelRatioF()));
            x += 22;
        }
        p.setPen(c.ink);
        p.setFont(font());
        const int textWidth = fontMetrics().horizontalAdvance(text());
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter, text());
        if (m_removable)
            p.drawPixmap(QPointF(x + textWidth + 6, 9), AppIcon::pixmap(icons::close, 14, c.muted, 2, devicePixelRatioF()));
    }

private:
    std::optional<IconData> m_icon;
    bool m_removable;
};

QWidget *cardOf(const QList<QWidget *> &parts)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (QWidget *part : parts)
        column->addWidget(part);
    return new VekCard(inner);
}

// Avatar, a bold one-line title and an optional line under it.
QWidget *personLine(VekStore &store, const Staff &staff, const QString &title, const QString &under)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new StaffAvatar(&store.staffDirectory(), staff, 32));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *heading = new ElidedLabel;
    heading->setFont(nunito(14.5, 800));
    heading->setFullText(title);
    texts->addWidget(heading);
    if (!under.isEmpty())
        texts->addWidget(textLabel(under, 13, 600, Tone::muted));
    line->addLayout(texts, 1);
    return box;
}

} // namespace

PermsPage::PermsPage(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store)
{
    setObjectName(QStringLiteral("PermsPage"));
    m_column = buildPageFrame(this, QStringLiteral("Права сотрудников"), FrameLook::form(720)).column;
    followStore(this);
    store.loadPerms();
}

bool PermsPage::allowsAnything(const QString &rule)
{
    const QString bare = QString(rule).remove(QLatin1Char(' '));
    return bare == QLatin1String("*") || bare == QLatin1String("Bash") || bare == QLatin1String("Bash(*)") ||
           bare == QLatin1String("Bash(*:*)") || bare == QLatin1String("Bash(:*)");
}

QString PermsPage::historyLine(const PermRequest &request, qint64 nowMs)
{
    QString result;
    if (request.status == QLatin1String("allowed"))
        result = request.scope == kAll ? QStringLiteral("разрешено всем") : QStringLiteral("разрешено");
    else if (request.status == QLatin1String("declined"))
        result = QStringLiteral("не разрешено");
    else if (request.status == QLatin1String("blocked"))
        result = QStringLiteral("нельзя: ") + request.note.value_or(QString());
    else
        result = request.status;
    return withAgo(result, request.at, nowMs);
}

QString PermsPage::shownName(const QString &agentId) const
{
    const Staff *staff = store().staffById(agentId);
    return staff ? staff->name : agentId;
}

void PermsPage::refresh()
{
    // Built again only when what it shows changed (the time of the history counts by minute).
    const VekStore &s = store();
    QStringList key{s.permsError.value_or(QString()), s.permStaff.join(QChar(1)), s.deny.join(QChar(1)),
                    QString::number(Clock::get()->nowMs() / 60'000), m_othersOpen ? QStringLiteral("o") : QString()};
    for (const Staff &staff : s.staff)
        key << staff.id + QChar(2) + staff.name + QChar(2) + staff.role + QChar(2) + (s.isFired(staff.id) ? "f" : "") +
                   QChar(2) + s.permAgents.value(staff.id).join(QChar(1));
    for (const PermRequest &request : s.perms)
        key << request.id + QChar(2) + request.status + QChar(2) + request.what + QChar(2) + request.agentId;
    const QString shown = key.join(QChar(3));
    if (shown == m_shown)
        return;
    m_shown = shown;
    build();
}

void PermsPage::build()
{
    clearLayout(m_column);
    VekStore &s = store();
    if (s.permsError) {
        QLabel *error = textLabel(*s.permsError, 14, 700, Tone::red);
        error->setObjectName(QStringLiteral("error"));
        m_column->addWidget(error);
    }
    m_column->addWidget(textLabel(QStringLiteral("Когда защита не пускает команду сотрудника, тебе приходит пуш, а во "
                                                  "«Входящих» — кнопка «Разрешить». Здесь — всё, что уже разрешено."),
                                   14.5, 600, Tone::muted));
    m_column->addWidget(sectionHeader(QStringLiteral("Каждому отдельно")));
    QList<Staff> without;
    for (const Staff &staff : s.staff) {
        const QStringList rules = s.permAgents.value(staff.id);
        if (rules.isEmpty()) {
            if (!s.isFired(staff.id))
                without << staff;
            continue;
        }
        QWidget *card = cardOf({personLine(s, staff, staff.name + QStringLiteral(" · ") + staff.role, QString()),
                                chips(staff.id, rules)});
        card->setObjectName(QStringLiteral("rules-") + staff.id);
        m_column->addWidget(card);
    }
    if (!without.isEmpty()) {
        QList<QWidget *> rows;
        auto *toggle = new TitledRow(icons::personPlus, QStringLiteral("Дать право другому сотруднику"), QString(),
                                       [this] {
                                           m_othersOpen = !m_othersOpen;
                                           QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
                                       },
                                       false);
        toggle->setObjectName(QStringLiteral("others"));
        rows << toggle;
        if (m_othersOpen)
            for (const Staff &staff : without) {
                auto *row = new TitledRow(icons::personPlus, staff.name, staff.role, [this, id = staff.id] { add(id); }, false);
                row->setObjectName(QStringLiteral("give-") + staff.id);
                rows << row;
            }
        m_column->addWidget(rowsCard(rows));
    }
    m_column->addWidget(sectionHeader(QStringLiteral("Всем сотрудникам")));
    QWidget *all = cardOf({chips(kAll, s.permStaff)});
    all->setObjectName(QStringLiteral("rules-all"));
    m_column->addWidget(all);

    m_column->addWidget(sectionHeader(QStringLiteral("Запрещено всегда")));
    auto *denied = new WrapRow;
    for (const QString &rule : s.deny)
        denied->add(new Chip(rule, std::nullopt, false));
    m_column->addWidget(cardOf({textLabel(QStringLiteral("Удаление файлов — только через корзину офиса, с твоим "
                                                          "подтверждением. Деньги — только если ты прямо написал в задаче."),
                                           14, 600, Tone::muted),
                                denied}));

    QList<QWidget *> history;
    const qint64 now = Clock::get()->nowMs();
    for (const PermRequest &request : s.perms) {
        if (request.status == QLatin1String("pending"))
            continue;
        if (history.size() == historyShown)
            break;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("history"));
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(4, 2, 4, 2);
        lines->setSpacing(2);
        auto *title = new ElidedLabel;
        title->setObjectName(QStringLiteral("title"));
        title->setFont(nunito(14, 800));
        title->setFullText(shownName(request.agentId) + QStringLiteral(": ") + request.what);
        lines->addWidget(title);
        QLabel *under = textLabel(historyLine(request, now), 13, 600, Tone::muted);
        under->setObjectName(QStringLiteral("result"));
        under->setMaximumHeight(under->fontMetrics().lineSpacing() * 2 + 2);
        lines->addWidget(under);
        history << row;
    }
    if (!history.isEmpty()) {
        m_column->addWidget(sectionHeader(QStringLiteral("Последние запросы")));
        QWidget *card = cardOf(history);
        card->setObjectName(QStringLiteral("history"));
        m_column->addWidget(card);
    }
    m_column->addStretch(1);
}

QWidget *PermsPage::chips(const QString &agentId, const QStringList &rules)
{
    auto *flow = new WrapRow;
    for (const QString &rule : rules) {
        auto *chip = new Chip(rule, std::nullopt, true);
        chip->setObjectName(QStringLiteral("rule"));
        connect(chip, &QPushButton::clicked, this, [this, agentId, rule] { remove(agentId, rule); });
        flow->add(chip);
    }
    auto *more = new Chip(QStringLiteral("Добавить"), icons::personPlus, false);
    more->setObjectName(QStringLiteral("add"));
    connect(more, &QPushButton::clicked, this, [this, agentId] { add(agentId); });
    flow->add(more);
    return flow;
}

QCoro::Task<> PermsPage::add(QString agentId)
{
    QPointer<PermsPage> self(this);
    const QString who = agentId == kAll ? QStringLiteral("всем сотрудникам") : shownName(agentId);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("rule"));
    field->setPlaceholderText(QStringLiteral("Bash(fastlane:*)"));
    column->addWidget(field);
    column->addWidget(textLabel(QStringLiteral("Команда: Bash(имя:*) — например Bash(fastlane:*).\nСервис: "
                                                "mcp__claude_ai_Buffer.\nУдаление разрешить нельзя."),
                                 13, 600, Tone::muted));
    AlertDialog *dialog = AlertDialog::open(this, QStringLiteral("Новое право — ") + who, body,
                                            {{QStringLiteral("Отмена"), AlertAction::text, false},
                                             {QStringLiteral("Добавить"), AlertAction::filled, true}});
    field->setFocus();
    QPointer<QLineEdit> typed(field);
    QString rule;
    connect(dialog, &ModalLayer::closed, dialog, [typed, &rule](const QVariant &value) {
        if (typed && value.typeId() == QMetaType::Bool && value.toBool())
            rule = typed->text().trimmed();
    });
    co_await dialog->result();
    if (!self || rule.isEmpty())
        co_return;
    // A rule for everyone, or one that lets any command through, is asked about once more.
    if (agentId == kAll || allowsAnything(rule)) {
        QStringList says;
        says << (agentId == kAll ? QStringLiteral("Все сотрудники получат право: %1.").arg(rule)
                                 : QStringLiteral("%1 получит право: %2.").arg(who, rule));
        if (allowsAnything(rule))
            says << QStringLiteral("Это любые команды без твоего «да».");
        const QString title = QStringLiteral("Точно разрешить?");
        QWidget *said = AlertDialog::paragraphs(says);
        const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                         {QStringLiteral("Разрешить"), AlertAction::filled, true}};
        const bool sure = co_await AlertDialog::ask(this, title, said, actions);
        if (!sure || !self)
            co_return;
    }
    const std::optional<QString> error = co_await store().editRule(agentId, rule, true);
    if (self)
        toast(error ? *error : QStringLiteral("Добавлено: ") + rule);
}

QCoro::Task<> PermsPage::remove(QString agentId, QString rule)
{
    QPointer<PermsPage> self(this);
    const QString who = agentId == kAll ? QStringLiteral("У всех сотрудников") : shownName(agentId);
    const QString title = QStringLiteral("Убрать право?");
    QWidget *body = AlertDialog::paragraphs({rule + QStringLiteral("\n\n") + who});
    const QList<AlertAction> actions{{QStringLiteral("Оставить"), AlertAction::text, false},
                                     {QStringLiteral("Убрать"), AlertAction::danger, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self)
        co_return;
    const std::optional<QString> error = co_await store().editRule(agentId, rule, false);
    if (self && error)
        toast(*error);
}

} // namespace vek
