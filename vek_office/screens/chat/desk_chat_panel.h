#pragma once

// The chat docked beside the tabs in wide windows. It shows the agent that deskChat()
// names, with a "К директору" row above it to go back, or the director's chat alone.
// Its chat view is bound to one agent: another agent gets a fresh view.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace vek {

class ChatView;
class VekStore;

class DeskChatPanel final : public QWidget {
    Q_OBJECT
public:
    explicit DeskChatPanel(VekStore &store, QWidget *parent = nullptr);

    // Follows deskChat() and the director's id; only while the panel is shown.
    void refresh();
    ChatView *chat() const { return m_chat; }
    bool showsBackRow() const;

private:
    VekStore &m_store;
    QAbstractButton *m_back;
    QVBoxLayout *m_column;
    QPointer<ChatView> m_chat;
};

} // namespace vek
