#pragma once

// The API keys page ("Ключи API"): the outside services the engine knows, which of them
// have a key, and pasting, replacing or removing one, or a key for another service. The
// page never sees a stored key: the engine tells only whether one is set and its end.
// A key travels only where a secret may go (secret_route.h); clearing one carries nothing.

#include "vek_office/core/base/json_read.h"

#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class LoadView;
class VekStore;

class KeysPage final : public QWidget {
    Q_OBJECT
public:
    explicit KeysPage(VekStore &store, QWidget *parent = nullptr);

    QCoro::Task<> load();
    LoadView *view() const { return m_view; }

private:
    void show(const QList<Json> &keys);
    QCoro::Task<> edit(std::optional<Json> entry);
    QCoro::Task<> remove(Json entry);

    VekStore &m_store;
    LoadView *m_view;
    QVBoxLayout *m_rows;
};

// The body of the key dialog: the service's name (another service only), the masked key
// with its paste button, where to get a key, and the save's failure.
class KeyForm final : public QWidget {
    Q_OBJECT
public:
    KeyForm(VekStore &store, std::optional<Json> entry, QWidget *parent = nullptr);

    // Opens the dialog over context; true when a key was saved.
    static QCoro::Task<bool> ask(QWidget *context, VekStore &store, std::optional<Json> entry);

    QLineEdit *keyField() const { return m_key; }
    QLineEdit *nameField() const { return m_name; }
    QString error() const;
    void paste();
    QCoro::Task<> save();

private:
    void setBusy(bool busy);
    void updateSave();

    VekStore &m_store;
    std::optional<Json> m_entry;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_key;
    QLabel *m_error;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_ring = nullptr;
    bool m_busy = false;
};

} // namespace vek
