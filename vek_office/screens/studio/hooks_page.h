#pragma once

// The studio's hook sets and trend signals: the list of hook sets (waiting ones first, the
// archive folded under them), the page of one set where the owner picks the best hook,
// and the latest trends report with its sources.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/store/hooks.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

// The hook sets: waiting sets as cards with a pick pill and a close cross; closing shows
// a bar "«<title>» — в архиве" with "Вернуть" that stays until dismissed.
class HooksList final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit HooksList(VekStore &store, QWidget *parent = nullptr);

    void close(const HookSet &set);
    void setArchiveOpen(bool open);
    // The snack bar's text, empty while it is hidden.
    QString snackText() const;
    void undoClose();
    void dismissSnack();
    // What the list shows, one line a row, for tests.
    QStringList rows() const;

protected:
    void refresh() override;

private:
    QWidget *card(const HookSet &set, const std::optional<QString> &why);

    QVBoxLayout *m_column;
    QWidget *m_snack;
    QLabel *m_snackLabel;
    std::optional<HookSet> m_closed;
    bool m_archiveOpen = false;
    QString m_signature;
    QStringList m_rows;
};

// One hook set: every hook as a card, the chosen one tinted, "Беру этот" on the others.
class HookSetPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    HookSetPage(VekStore &store, QString key, QWidget *parent = nullptr);

    // Whether a pick (n, as the store keeps it: text or number) names this hook.
    static bool chosen(const Json &pick, const Hook &hook);
    void pick(const Hook &hook);
    QStringList rows() const { return m_rows; }

protected:
    void refresh() override;

private:
    QString m_key;
    QLabel *m_title;
    QPushButton *m_action;
    QVBoxLayout *m_column;
    QString m_signature;
    QStringList m_rows;
};

// The latest trends report: a header card with the sources' state and one card per item.
class TrendsList final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit TrendsList(VekStore &store, QWidget *parent = nullptr);

    // The muted line of an item: source, region, traffic, views, channel.
    static QString itemLine(const Json &item);
    // Opens an item's address outside the app; only http and https addresses open.
    static bool openLink(const QString &url);
    QStringList rows() const { return m_rows; }

protected:
    void refresh() override;

private:
    QVBoxLayout *m_column;
    QString m_signature;
    QStringList m_rows;
};

} // namespace vek
