#pragma once

// The names of the office, its departments and its staff in one form. Only labels change:
// the engine keeps folders, rights, task history and chats. Saving sends only what changed
// in one request; nothing changed closes the page at once.

#include "vek_office/core/store/store.h"
#include "vek_office/screens/store_view.h"

#include <QHash>
#include <QWidget>

class QLineEdit;

namespace vek {

class BusyButton;

class NamesPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit NamesPage(VekStore &store, QWidget *parent = nullptr);

    // What saving would send: the departments, the full and short names and the staff that
    // differ from the store, taking only the inputs the page holds.
    struct Changes {
        std::optional<Json> depts;
        std::optional<QString> name;
        std::optional<QString> shortName;
        std::optional<Json> staff;
        bool empty() const { return !depts && !name && !shortName && !staff; }
    };
    Changes changes() const;
    QCoro::Task<> _save();
    bool busy() const { return m_busy; }

    QLineEdit *_name() const { return m_name; }
    QLineEdit *_short() const { return m_short; }
    QLineEdit *deptInput(const QString &id) const { return m_depts.value(id); }
    QLineEdit *nameInput(const QString &id) const { return m_names.value(id); }
    QLineEdit *roleInput(const QString &id) const { return m_roles.value(id); }
    // "Сохранить" at the foot of the form and in the title bar; both save.
    BusyButton *saveButton() const { return m_save; }
    BusyButton *barSaveButton() const { return m_barSave; }

protected:
    void refresh() override;

private:
    QLineEdit *m_name;
    QLineEdit *m_short;
    QHash<QString, QLineEdit *> m_depts;
    QHash<QString, QLineEdit *> m_names;
    QHash<QString, QLineEdit *> m_roles;
    BusyButton *m_save;
    BusyButton *m_barSave;
    bool m_busy = false;
};

} // namespace vek
