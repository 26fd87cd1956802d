#pragma once

// The chat's header: "Назад" when the chat is a page, the agent's avatar, name and status
// line (the status in its colour, the role while free), the model chip and the menu
// button. The chat view opens the menu.

#include "vek_office/core/records/models.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace vek {

class StaffAvatar;
class VekStore;

class ChatHeader final : public QWidget {
public:
    ChatHeader(VekStore &store, const QString &agentId, bool asPage, QWidget *parent);

    void present(const Staff &member, const AgentState &state, bool fired);
    // A new palette: the status line takes its colour again at the next present().
    void forgetTone() { m_statusTone = QColor(); }

    QToolButton *menuButton() const { return m_menuButton; }
    QString statusLine() const;
    bool modelChipShown() const;

private:
    StaffAvatar *m_avatar = nullptr;
    QLabel *m_name;
    QLabel *m_status;
    QWidget *m_modelChip = nullptr;
    QToolButton *m_menuButton;
    QString m_shownStaff;
    QColor m_statusTone;
};

} // namespace vek
