#pragma once

// The permission rules page ("Права сотрудников"): what staff may run beyond their
// defaults, per staff member and for everyone, what is denied always, and the latest
// decided requests. Everything comes from the store; every change goes through
// VekStore::editRule, which reloads the store's permission data.

#include "vek_office/screens/store_view.h"

#include <QString>
#include <QWidget>
#include <qcorotask.h>

class QVBoxLayout;

namespace vek {

struct PermRequest;

class PermsPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    static constexpr int historyShown = 12;

    explicit PermsPage(VekStore &store, QWidget *parent = nullptr);

    // "<result> · <when>" of a decided request.
    static QString historyLine(const PermRequest &request, qint64 nowMs);
    // Whether a rule allows any command at all.
    static bool allowsAnything(const QString &rule);

    QCoro::Task<> add(QString agentId);
    QCoro::Task<> remove(QString agentId, QString rule);

protected:
    void refresh() override;

private:
    QString shownName(const QString &agentId) const;
    QWidget *chips(const QString &agentId, const QStringList &rules);
    void build();

    QVBoxLayout *m_column;
    QString m_shown; // what the list was built from
    bool m_othersOpen = false;
};

} // namespace vek
