#pragma once

// The agent sheet: a bottom sheet about one staff member (who it is, what its agent does,
// its model, its quick tasks) with the actions open the chat, speak, stop, read the
// instruction, or, for a fired member's empty desk, take it back. It follows the store
// while it is open.

#include "vek_office/screens/store_view.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

class ClampText;
class ModelChip;
class Navigator;
class StaffAvatar;
class StatusPill;
class WrapRow;

// One quick task: an arrow for a next step, a clock for a recent one, the label and
// "×count" when it was used before.
class ActionChip final : public QAbstractButton {
    Q_OBJECT
public:
    ActionChip(const QString &label, qint64 count, bool next, bool recent, QWidget *parent = nullptr);

    bool next() const { return m_next; }
    bool recent() const { return m_recent; }
    qint64 count() const { return m_count; }
    // The label as the chip shows it at its width (cut with "…" only when it does not fit).
    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal labelLeft() const;
    qreal countWidth() const;

    QString m_label;
    qint64 m_count;
    bool m_next;
    bool m_recent;
};

class AgentSheet final : public QWidget, public StoreView {
    Q_OBJECT
public:
    // nav is the navigator the sheet's actions work on; close() closes the sheet.
    AgentSheet(VekStore &store, const QString &agentId, Navigator *nav, std::function<void()> close,
               QWidget *parent = nullptr);

    const QString &agentId() const { return m_agentId; }
    bool empty() const;
    QString nameText() const;
    QString secondLine() const;
    bool showsAvatar() const;
    bool showsModel() const;
    ModelChip *modelChip() const { return m_model; }
    bool showsSticker() const;
    StatusPill *pill() const;
    QString aboutText() const;
    QList<ActionChip *> chips() const;
    QPushButton *hireButton() const { return m_hire; }
    QPushButton *dutyButton() const { return m_duty; }
    QPushButton *chatButton() const { return m_chatButton; }
    QAbstractButton *voiceButton() const { return m_voice; }
    QPushButton *stopButton() const { return m_stop; }
    bool showsActionBar() const;

    // A quick task: closes the sheet, opens the chat and sends the prompt (a next step
    // without a label); a refusal is toasted while the app's navigator is there.
    QCoro::Task<> run(QString prompt, std::optional<QString> label);

    void refresh() override;
    bool hasHeightForWidth() const override { return !m_content->isHidden(); }
    int heightForWidth(int width) const override;

private:
    void closeSheet();
    QCoro::Task<> hireBack();

    QString m_agentId;
    QPointer<Navigator> m_nav;
    std::function<void()> m_close;
    QString m_chipsKey;

    QWidget *m_content;
    QWidget *m_scene;
    StaffAvatar *m_avatar;
    ClampText *m_name;
    ClampText *m_second;
    ModelChip *m_model;
    StatusPill *m_pill;
    ClampText *m_about;
    QPushButton *m_hire;
    QPushButton *m_duty;
    QLabel *m_quickTitle;
    WrapRow *m_chipBox;
    QWidget *m_bar;
    QPushButton *m_chatButton;
    QAbstractButton *m_voice;
    QPushButton *m_stop;
};

// Opens the agent sheet (openAgentSheet in open_chat.h) and completes when it closes.
QCoro::Task<> showAgentSheet(QWidget *context, VekStore &store, QString agentId);

} // namespace vek
