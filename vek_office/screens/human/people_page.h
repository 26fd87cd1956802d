#pragma once

// "Мои люди": the owner's trusted contractors, to whom human requests go. The owner adds,
// edits and removes them here and invites each one into a personal cabinet (a web page
// of the office reached by a personal link). The people live in the engine: each change
// is sent and the whole new list comes back in the reply.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QAbstractButton;

namespace vek {

class ClampText;
class IconButton;
class KeyedList;
class VekStore;

class PeoplePage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit PeoplePage(VekStore &store, QWidget *parent = nullptr);

    // The person dialog and its save; a new person when none. The dialog stays open with
    // the error under its fields until the save succeeds or the owner cancels; completes
    // with whether the person was saved.
    static QCoro::Task<bool> edit(QWidget *context, VekStore &store, std::optional<Person> person = std::nullopt);
    // Asks the engine for the person's cabinet link and shows the invitation sheet.
    static QCoro::Task<> invite(QWidget *context, VekStore &store, Person person);
    // Asks yes or no, then removes the person from the list.
    static QCoro::Task<> remove(QWidget *context, VekStore &store, Person person);

    // The body that the dialog saves: id only for an existing person, the note kept.
    static Json saveBody(const std::optional<Person> &person, const QString &name, const QString &skills,
                         const QString &contact, const QString &rate);
    // The invitation: the first word of the name, the link and the warning.
    static QString invitationText(const QString &name, const QString &link);
    // The person's requests in work (open requests that name them).
    static int inWork(const VekStore &store, const QString &personId);

    bool showsEmpty() const;
    KeyedList *cards() const { return m_cards; }

protected:
    void refresh() override;

private:
    QWidget *m_empty;
    QWidget *m_list;
    KeyedList *m_cards;
};

// The card of one person on the people page.
class PersonCard final : public RefreshingCard {
    Q_OBJECT
public:
    PersonCard(VekStore &store, const Person &person, QWidget *parent = nullptr);
    void setPerson(const Person &person);
    void refresh() override;

    QString name() const;
    QString line() const;
    QString cabinet() const;
    IconButton *linkButton() const { return m_link; }
    IconButton *removeButton() const { return m_remove; }

private:
    Person m_person;
    ClampText *m_name;
    ClampText *m_skills;
    ClampText *m_line;
    ClampText *m_cabinet;
    IconButton *m_link;
    IconButton *m_remove;
};

} // namespace vek
