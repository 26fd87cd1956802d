#pragma once

// How a row of the chat's log is laid out: a run of steps as a head with a fold and its
// step lines, the owner's message as a bubble on the right (pictures, text folded when
// long, file cards, the sending status), an agent's message as a bubble on the left
// (markdown, code blocks with a copy button, file cards, the time). The builder only
// reads; the log keeps what it makes under the row's layout key.

#include "vek_office/screens/chat/chat_log.h"

#include <functional>

namespace vek {

class ChatRowBuilder {
public:
    static constexpr int bubblePadX = 14;
    static constexpr int bubblePadY = 10;
    static constexpr int segmentGap = 9;
    static constexpr int headHeight = 28;
    static constexpr int stepLineHeight = 20;
    static constexpr int timeHeight = 18;
    static constexpr int labelHeight = 18;

    // lines: the log's lines; fileHeight: the height of a file's card at a width; dark:
    // the palette; queuedUnsaved: queued lines wait in memory only.
    ChatRowBuilder(const QList<LogEntry> &lines, const ChatLog::Hooks &hooks,
                   std::function<int(const QString &path, int width)> fileHeight, bool dark, bool queuedUnsaved);

    // A run of steps; opened: unfolded by the owner; running: the agent's current work.
    void buildSteps(RowLayout &out, const ChatRow &row, bool opened, bool running, int width) const;
    // The owner's message (or one from another sender); expanded: a long text unfolded.
    void buildOwner(RowLayout &out, const LogEntry &line, bool expanded, int width) const;
    void buildAgent(RowLayout &out, const LogEntry &line, int width) const;

private:
    int fileHeight(const QString &path, int width) const { return m_fileHeight(path, width); }

    const QList<LogEntry> &m_lines;
    const ChatLog::Hooks &m_hooks;
    std::function<int(const QString &path, int width)> m_fileHeight;
    bool m_dark;
    bool m_queuedUnsaved;
};

} // namespace vek
