#pragma once

// A department of the owner's own design: its name, what it does, and its roles, typed one
// by one or proposed by the engine from the description. The engine makes the room, the
// department's folder with its instruction, and one staff member per role. The page talks
// to the engine through the store's client and closes with true once the department is
// there.

#include "vek_office/core/store/store.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class CustomDeptPage final : public QWidget {
    Q_OBJECT
public:
    explicit CustomDeptPage(VekStore &store, QWidget *parent = nullptr);

    // Whether two roles are the same: their titles as text, in lower case, are equal.
    static bool sameRole(const Json &a, const Json &b);
    // Appends entry unless roles holds the same role; true when it did.
    static bool addUnique(QList<Json> &roles, const Json &entry);

    QCoro::Task<> _propose();
    void _addRole();
    QCoro::Task<> _create();
    void removeRole(int index);

    const QList<Json> &roles() const { return m_roles; }
    bool proposing() const { return m_proposing; }
    bool creating() const { return m_creating; }
    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *aboutField() const { return m_about; }
    QLineEdit *roleField() const { return m_role; }
    QPushButton *proposeButton() const { return m_propose; }
    QPushButton *createButton() const { return m_create; }

Q_SIGNALS:
    // The department was made; the page has left the stack.
    void created();

private:
    void showRoles();

    VekStore &m_store;
    QList<Json> m_roles;
    bool m_proposing = false;
    bool m_creating = false;
    QLineEdit *m_name;
    QPlainTextEdit *m_about;
    QLineEdit *m_role;
    QPushButton *m_propose;
    QPushButton *m_create;
    QLabel *m_empty;
    QVBoxLayout *m_cards;
};

} // namespace vek
