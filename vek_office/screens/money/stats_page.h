#pragma once

// "Статистика приложений": what the office's analyst gathered about the owner's apps: a
// few key figures, per app the accounts, active users, paying users and rating, and what
// is not measured yet, with a button to the analyst's chat. Opening the page loads the
// statistics once and then marks them seen; it shows whatever the store holds.

#include "vek_office/core/base/json_read.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vek {

class VekStore;
class WrapRow;

class StatsPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit StatsPage(VekStore &store, QWidget *parent = nullptr);

    // The width of a key-figure tile for the width available: four a line from 640, else
    // two, 10 apart; never below 0.
    static qreal tileWidth(qreal available);
    // The agent the chat button opens: the analyst, else the director.
    static QString chatAgent(const VekStore &store);
    static QString chatLabel(const VekStore &store);

    bool showsStats() const;
    QStringList texts() const;
    QPushButton *chatButton() const { return m_chat; }
    WrapRow *tiles() const { return m_tiles; }

protected:
    void refresh() override;

private:
    QCoro::Task<> loadThenMarkSeen();
    void fill(const Json &stats);

    std::optional<Json> m_shown;
    QStackedWidget *m_stack;
    QVBoxLayout *m_column;
    WrapRow *m_tiles = nullptr;
    QPushButton *m_chat;
};

} // namespace vek
