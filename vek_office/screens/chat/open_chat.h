#pragma once

// The chat area's openers: the one way every screen opens the chat with an agent (and the
// docked side chat of wide windows that it may open it in) or an agent's sheet. Other
// areas include this header, never the chat's pages.

#include <QString>

class QWidget;

namespace vek {

class AgentSheet;
class TextNotifier;
class VekStore;

// The agent shown in the docked side chat of wide windows; empty for none (the
// director). openChat sets it; the side chat's "К директору" row clears it. Setting the
// id it already holds notifies nobody.
TextNotifier &deskChat();

// Opens the chat with an agent. On a wide window (Root::deskDocked) whose side chat is
// on screen (Root::deskShown: not on the Director tab) and not covered by a page, and
// when voice is not asked for, only deskChat changes; otherwise the chat is pushed as a
// page, which starts listening when listen is set. context is any widget of the app, for
// finding the navigator.
void openChat(QWidget *context, VekStore &store, const QString &agentId, bool listen = false);

// Opens the agent sheet over the window of context and returns it (it deletes itself when
// it closes).
AgentSheet *openAgentSheet(QWidget *context, VekStore &store, const QString &agentId);

} // namespace vek
