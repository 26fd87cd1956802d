#include "vek_office/screens/human/people_page.h"

#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

Json PeoplePage::saveBody(const std::optional<Person> &person, const QString &name, const QString &skills,
                          const QString &contact, const QString &rate)
{
    Json body = Json::object();
    if (person)
        body["id"] = toStd(person->id);
    body["name"] = toStd(name);
    body["skills"] = toStd(skills);
    body["contact"] = toStd(contact);
    body["rate"] = toStd(rate);
    body["note"] = toStd(person ? person->note : QString());
    return body;
}

QString PeoplePage::invitationText(const QString &name, const QString &link)
{
    const QString first = name.section(QLatin1Char(' '), 0, 0);
    return first + QStringLiteral(", вот твой кабинет: там задачи от меня, сроки, оплата и чат по каждой задаче.") +
           QLatin1Char('\n') + link + QLatin1Char('\n') + QStringLiteral("Ссылка личная, не пересылай её.");
}

int PeoplePage::inWork(const VekStore &store, const QString &personId)
{
    int n = 0;
    for (const HumanRequest &request : store.human)
        if (request.personId == personId && request.open())
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------
// The person dialog

namespace {

// The four fields of the dialog and the line for a failed save.
class PersonForm final : public QWidget {
public:
    explicit PersonForm(const std::optional<Person> &person)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        name = field(column, QStringLiteral("Имя"), QString(), person ? person->name : QString());
        name->setObjectName(QStringLiteral("name"));
        skills = field(column, QStringLiteral("Что умеет"), QStringLiteral("монтаж, цвет, озвучка"),
                       person ? person->skills : QString());
        skills->setObjectName(QStringLiteral("skills"));
        contact = field(column, QStringLiteral("Как связаться"), QStringLiteral("Telegram или телефон"),
                        person ? person->contact : QString());
        contact->setObjectName(QStringLiteral("contact"));
        rate = field(column, QStringLiteral("Ставка"), QStringLiteral("15 000 ₸ за ролик"), person ? person->rate : QString());
        rate->setObjectName(QStringLiteral("rate"));
        error = textLabel(QString(), nunito(13.5, 700), Tone::red);
        error->setObjectName(QStringLiteral("error"));
        error->hide();
        column->addSpacing(4);
        column->addWidget(error);
    }

    QLineEdit *name;
    QLineEdit *skills;
    QLineEdit *contact;
    QLineEdit *rate;
    QLabel *error;

private:
    static QLineEdit *field(QVBoxLayout *column, const QString &label, const QString &hint, const QString &text)
    {
        column->addSpacing(6);
        column->addWidget(textLabel(label, nunito(13.5, 700), Tone::muted));
        auto *edit = new QLineEdit(text);
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(label);
        column->addWidget(edit);
        return edit;
    }
};

// Saves what the dialog holds; closes it only when the save went through, else shows the
// error under the fields and keeps what was typed.
QCoro::Task<> saveFromDialog(QPointer<AlertDialog> dialog, PersonForm *form, QPushButton *save, VekStore &store,
                             std::optional<Person> person)
{
    const Json body = PeoplePage::saveBody(person, form->name->text(), form->skills->text(), form->contact->text(),
                                           form->rate->text());
    save->setEnabled(false);
    const std::optional<QString> error = co_await store.savePerson(body);
    if (!dialog || !dialog->isOpen())
        co_return;
    save->setEnabled(true);
    if (error) {
        form->error->setText(*error);
        form->error->show();
        co_return;
    }
    dialog->finish(true);
}

} // namespace

QCoro::Task<bool> PeoplePage::edit(QWidget *context, VekStore &store, std::optional<Person> person)
{
    auto *form = new PersonForm(person);
    const QString title = person ? person->name : QStringLiteral("Новый человек");
    QPointer<AlertDialog> dialog =
        AlertDialog::open(context, title, form,
                          {{QStringLiteral("Отмена"), AlertAction::text, false},
                           {QStringLiteral("Сохранить"), AlertAction::filled, true}});
    QPushButton *save = dialog->button(QStringLiteral("Сохранить"));
    // The save button saves first and closes the dialog only once the person is stored.
    QObject::disconnect(save, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, form, save, &store, person] {
        saveFromDialog(dialog, form, save, store, person);
    });
    if (!person)
        form->name->setFocus();
    const QVariant saved = co_await dialog->result();
    co_return saved.toBool();
}

// ---------------------------------------------------------------------------------------
// The invitation

namespace {

void copyText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QCoro::Task<> revoke(QPointer<BottomSheet> sheet, QPushButton *button, VekStore &store, QString personId)
{
    button->setEnabled(false);
    const CommandResult<QString> done = co_await store.invitePerson(personId, true);
    if (sheet && sheet->isOpen())
        sheet->dismiss();
    toast(done.error.value_or(QStringLiteral("Кабинет закрыт: старая ссылка больше не работает")));
}

QWidget *invitationSheet(VekStore &store, const Person &person, const QString &link, std::function<BottomSheet *()> sheet)
{
    const QString text = PeoplePage::invitationText(person.name, link);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("invitation"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(textLabel(QStringLiteral("Кабинет: ") + person.name, nunito(18, 800)));
    column->addWidget(textLabel(QStringLiteral("Отправь ссылку человеку. По ней он видит только свои заявки: задание, "
                                               "срок, сумму и чат. Доступа к офису, сотрудникам и файлам у него нет. "
                                               "Пароль не нужен: ключ в самой ссылке."),
                                nunito(14.5, 600), Tone::muted));
    auto *card = new TintCard([](const VekColors &c) { return c.surface2; }, 1.0);
    QLabel *shown = textLabel(text, nunito(14.5, 600), Tone::ink, true);
    shown->setObjectName(QStringLiteral("text"));
    card->column()->addWidget(shown);
    column->addWidget(card);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QPushButton *copyAll = humanButton(QStringLiteral("Скопировать"), icons::copy);
    copyAll->setObjectName(QStringLiteral("copyAll"));
    QPushButton *copyLink = humanButton(QStringLiteral("Только ссылку"), icons::link, ButtonKind::outlined);
    copyLink->setObjectName(QStringLiteral("copyLink"));
    row->addWidget(copyAll, 1);
    row->addWidget(copyLink, 1);
    column->addLayout(row);
    QObject::connect(copyAll, &QPushButton::clicked, content, [text, sheet] {
        copyText(text);
        if (BottomSheet *open = sheet())
            open->dismiss();
        toast(QStringLiteral("Приглашение скопировано"));
    });
    QObject::connect(copyLink, &QPushButton::clicked, content, [link, sheet] {
        copyText(link);
        if (BottomSheet *open = sheet())
            open->dismiss();
        toast(QStringLiteral("Ссылка скопирована"));
    });

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    QPushButton *close = humanButton(QStringLiteral("Закрыть кабинет"), std::nullopt, ButtonKind::text);
    close->setObjectName(QStringLiteral("revoke"));
    closeRow->addWidget(close);
    column->addLayout(closeRow);
    const QString id = person.id;
    QObject::connect(close, &QPushButton::clicked, content,
                     [close, sheet, &store, id] { revoke(QPointer<BottomSheet>(sheet()), close, store, id); });
    return content;
}

} // namespace

QCoro::Task<> PeoplePage::invite(QWidget *context, VekStore &store, Person person)
{
    QPointer<QWidget> alive(context);
    const CommandResult<QString> asked = co_await store.invitePerson(person.id);
    if (!alive)
        co_return;
    if (!asked.value) {
        toast(asked.error.value_or(QStringLiteral("Не получилось")));
        co_return;
    }
    auto holder = std::make_shared<QPointer<BottomSheet>>();
    QWidget *content = invitationSheet(store, person, *asked.value, [holder] { return holder->data(); });
    *holder = BottomSheet::open(alive, content);
}

QCoro::Task<> PeoplePage::remove(QWidget *context, VekStore &store, Person person)
{
    const QString title = QStringLiteral("Убрать из списка?");
    const QString text = person.name.isEmpty() ? QStringLiteral("Человек пропадёт из списка «Мои люди».")
                                               : person.name + QStringLiteral(" пропадёт из списка «Мои люди».");
    QList<AlertAction> actions;
    actions.append(AlertAction{QStringLiteral("Отмена"), AlertAction::text, false});
    actions.append(AlertAction{QStringLiteral("Убрать"), AlertAction::danger, true});
    QWidget *body = AlertDialog::paragraphs(QStringList{text});
    const bool yes = co_await AlertDialog::ask(context, title, body, actions);
    if (!yes)
        co_return;
    co_await store.removePerson(person.id);
}

// ---------------------------------------------------------------------------------------
// The card and the page

PersonCard::PersonCard(VekStore &store, const Person &person, QWidget *parent)
    : RefreshingCard(store, [this] { PeoplePage::edit(this, this->store(), m_person); }, parent),
      m_name(new ClampText(QString(), nunito(15.5, 800), 2)),
      m_skills(new ClampText(QString(), nunito(14, 600), 0)), m_line(new ClampText(QString(), nunito(13.5, 600), 0)),
      m_cabinet(new ClampText(QString(), nunito(13.5, 700), 0)),
      m_link(new IconButton(icons::link, QString(), [](const VekColors &c) { return c.ink; })),
      m_remove(new IconButton(icons::trash, QStringLiteral("Убрать из списка"), [](const VekColors &c) { return c.muted; }))
{
    setObjectName(QStringLiteral("PersonCard"));
    m_skills->setTone(ClampText::Tone::muted);
    m_line->setTone(ClampText::Tone::muted);
    m_link->setObjectName(QStringLiteral("link"));
    m_remove->setObjectName(QStringLiteral("remove"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_name);
    texts->addWidget(m_skills);
    texts->addWidget(m_line);
    texts->addWidget(m_cabinet);
    row->addLayout(texts, 1);
    row->addWidget(m_link, 0, Qt::AlignTop);
    row->addWidget(m_remove, 0, Qt::AlignTop);
    column()->addLayout(row);
    VekTheme::follow(m_cabinet, [this] { m_cabinet->setColor(VekTheme::vek(this).status(u"done")); });
    connect(m_link, &QAbstractButton::clicked, this, [this] { PeoplePage::invite(this, this->store(), m_person); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { PeoplePage::remove(this, this->store(), m_person); });
    setPerson(person);
}

void PersonCard::setPerson(const Person &person)
{
    m_person = person;
    m_name->setText(person.name);
    m_skills->setText(person.skills);
    m_skills->setVisible(!person.skills.isEmpty());
    QStringList parts;
    if (!person.contact.isEmpty())
        parts << person.contact;
    if (!person.rate.isEmpty())
        parts << person.rate;
    const int work = PeoplePage::inWork(store(), person.id);
    if (work > 0)
        parts << QStringLiteral("в работе: ") + QString::number(work);
    m_line->setText(parts.join(QStringLiteral(" · ")));
    m_line->setVisible(!parts.isEmpty());
    QString cabinet;
    if (person.invited)
        cabinet = person.seenAt ? withAgo(QStringLiteral("кабинет открыт · заходил"), *person.seenAt, u" ")
                                : QStringLiteral("кабинет открыт · ещё не заходил");
    m_cabinet->setText(cabinet);
    m_cabinet->setVisible(!cabinet.isEmpty());
    m_link->setToolTipText(person.invited ? QStringLiteral("Ссылка в кабинет") : QStringLiteral("Пригласить в кабинет"));
    if (person.invited)
        m_link->setColor([](const VekColors &c) { return c.status(u"done"); });
    else
        m_link->setColor([](const VekColors &c) { return c.ink; });
    m_remove->setEnabled(work == 0);
    if (work == 0)
        m_remove->setColor([](const VekColors &c) { return c.muted; });
    else
        m_remove->setColor([](const VekColors &c) { return c.line; });
}

void PersonCard::refresh()
{
    for (const Person &person : store().people)
        if (person.id == m_person.id)
            setPerson(person);
}

QString PersonCard::name() const
{
    return m_name->text();
}

QString PersonCard::line() const
{
    return m_line->text();
}

QString PersonCard::cabinet() const
{
    return m_cabinet->text();
}

PeoplePage::PeoplePage(VekStore &store, QWidget *parent)
    : QWidget(parent), StoreView(store)
{
    setObjectName(QStringLiteral("PeoplePage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Мои люди"));
    QPushButton *emptyAdd = humanButton(QStringLiteral("Добавить человека"), icons::personPlus);
    emptyAdd->setObjectName(QStringLiteral("emptyAdd"));
    connect(emptyAdd, &QPushButton::clicked, this, [this] { edit(this, this->store()); });
    m_empty = new EmptyState(icons::people, QStringLiteral("Список пуст"),
                             QStringLiteral("Добавь тех, кому доверяешь: монтажёра, колориста, диктора. Заявки уходят "
                                            "только им."),
                             emptyAdd);
    frame.column->addWidget(m_empty, 1);
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    m_cards = new KeyedList(10);
    list->addWidget(m_cards);
    QPushButton *add = humanButton(QStringLiteral("Добавить человека"), icons::personPlus, ButtonKind::outlined);
    add->setObjectName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { edit(this, this->store()); });
    list->addWidget(add);
    list->addStretch(1);
    frame.column->addWidget(m_list, 1);
    followStore(this);
}

bool PeoplePage::showsEmpty() const
{
    return !m_empty->isHidden();
}

void PeoplePage::refresh()
{
    const QList<Person> &people = store().people;
    m_empty->setVisible(people.isEmpty());
    m_list->setVisible(!people.isEmpty());
    QList<KeyedList::Entry> entries;
    for (const Person &person : people) {
        entries.append({itemKey(QStringLiteral("person"), person.id),
                        [this, person](QWidget *parent) { return new PersonCard(store(), person, parent); },
                        [person](QWidget *w) { static_cast<PersonCard *>(w)->setPerson(person); }});
    }
    m_cards->setEntries(entries);
}

} // namespace vek
