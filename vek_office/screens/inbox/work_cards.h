#pragma once

// The inbox cards of the office's work: who works or waits in the queue (WorkCard), whose
// last answer failed (ErrorCard), which task was interrupted (BrokenCard) and what was
// finished today (DoneCard), and the page of one task (TaskPage). They keep nothing of
// their own: each refresh reads the store again and changes only what differs.

#include "vek_office/screens/inbox/inbox_parts.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/store_view.h"

#include <qcorotask.h>

class QLabel;
class QPushButton;

namespace vek {

class AppIcon;
class Md;
class StatusPill;

// How a task's source is named: the work card's label ("Задача:", "Задача от Расписание:",
// "Чат Claude «Отчёт»:") or, without the colon, the task page's heading.
QString taskLabel(const VekStore &store, const VekTask &task, bool page);

class WorkCard final : public RefreshingCard {
    Q_OBJECT
public:
    WorkCard(VekStore &store, const Staff &staff, QWidget *parent = nullptr);
    void setStaff(const Staff &staff);
    void refresh() override;

    StatusPill *pill() const { return m_pill; }
    CtxLine *taskLine() const { return m_task; }
    QString timeLine() const;
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *chatButton() const { return m_chat; }

private:
    Staff m_staff;
    QString m_shownKey;
    WhoRow *m_who;
    StatusPill *m_pill;
    CtxLine *m_task;
    ClampText *m_time;
    QPushButton *m_chat;
    QPushButton *m_stop;
};

class ErrorCard final : public RefreshingCard {
    Q_OBJECT
public:
    ErrorCard(VekStore &store, const Staff &staff, QWidget *parent = nullptr);
    void setStaff(const Staff &staff);
    void refresh() override;

    // "Повторить": the failed task's text again, labelled "Повтор"; a refusal is toasted.
    QCoro::Task<> retry();

    QString errorText() const;
    CtxLine *taskLine() const { return m_task; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *clearButton() const { return m_clear; }

private:
    Staff m_staff;
    std::optional<VekTask> m_failed;
    QString m_shownKey;
    WhoRow *m_who;
    ClampText *m_text;
    CtxLine *m_task;
    QPushButton *m_retry;
    QPushButton *m_clear;
    QPushButton *m_chat;
};

// An interrupted task; shows nothing when its agent is not on the staff.
class BrokenCard final : public RefreshingCard {
    Q_OBJECT
public:
    BrokenCard(VekStore &store, const VekTask &task, QWidget *parent = nullptr);
    void setTask(const VekTask &task);
    void refresh() override;

    QCoro::Task<> again();

    WhoRow *who() const { return m_who; }
    QString text() const;
    QPushButton *againButton() const { return m_again; }

private:
    VekTask m_task;
    QString m_shownKey;
    WhoRow *m_who;
    ClampText *m_text;
    QPushButton *m_again;
    QPushButton *m_clear;
};

// A task done today; a tap opens its page. Shows nothing when its agent is not on the staff.
class DoneCard final : public RefreshingCard {
    Q_OBJECT
public:
    DoneCard(VekStore &store, const VekTask &task, QWidget *parent = nullptr);
    void setTask(const VekTask &task);
    void refresh() override;

    QString nameLine() const;
    QString timeText() const;
    QString resultText() const;
    bool finishedWithResult() const { return m_withResult; }
    void open();

private:
    VekTask m_task;
    QString m_shownKey;
    bool m_withResult = false;
    StaffAvatar *m_avatar;
    ClampText *m_name;
    ClampText *m_claude;
    AppIcon *m_mark;
    ClampText *m_time;
    ClampText *m_result;
};

// The page of one task: the staff member's name (or "Задача"), a chat button when the
// staff member is known, the task's source and age, its whole text and its result as
// markdown ("—" without one).
class TaskPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    TaskPage(VekStore &store, const VekTask &task, QWidget *parent = nullptr);

    QString title() const;
    QString heading() const;
    bool hasChatButton() const;
    Md *result() const { return m_result; }

protected:
    void refresh() override;

private:
    VekTask m_task;
    QLabel *m_title;
    QWidget *m_chat;
    ClampText *m_heading;
    Md *m_result;
};

} // namespace vek
