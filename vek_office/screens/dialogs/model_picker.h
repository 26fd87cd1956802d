#pragma once

// Which AI model a staff member works with, and the two confirmations that go with the
// office's make-up:
//   ModelChip           the small chip in the chat header and the agent sheet; a click
//                       opens the model picker;
//   showModelPicker     a bottom sheet that moves one staff member between the office's
//                       Claude models and ChatGPT (a move to ChatGPT asks first);
//   confirmChatgptFor   that question;
//   confirmRemoveDept   asks whether to remove a department, says who leaves with it and
//                       how much running work stops, and removes it.
// All of them read the live store and change the office only through its commands; the
// outcome is told with a toast. A choice that finishes after its sheet (or the screen
// that asked) has closed shows nothing.

#include "vek_office/gui/icons.h"
#include "vek_office/screens/store_view.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace vek {

class AppIcon;
class BottomSheet;
struct ModelOption;

class ModelChip final : public QAbstractButton, public StoreView {
    Q_OBJECT
public:
    ModelChip(VekStore &store, const QString &agentId, QWidget *parent = nullptr);

    const QString &agentId() const { return m_agentId; }
    // What the chip reads: the store's model label, or "модель" when that is empty.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_agentId;
    QString m_label; // the store's model label, maybe empty
};

// One choice of the picker: an optional mark in front, a title, a subtitle, and a check
// in a circle at the end when it is the current one.
class ModelRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModelRow(QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &subtitle);
    void setMark(std::optional<IconData> mark);
    void setTicked(bool ticked);
    // A row that is not usable shows its title and mark muted and takes no clicks.
    void setUsable(bool usable);

    QString title() const;
    QString subtitle() const;
    bool ticked() const { return m_ticked; }
    bool usable() const { return m_usable; }

    // The model id a Claude row stands for ("" for the office default).
    QString modelId;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    AppIcon *m_mark;
    QLabel *m_title;
    QLabel *m_subtitle;
    AppIcon *m_check;
    bool m_ticked = false;
    bool m_usable = true;
};

// The picker's content, inside its bottom sheet.
class ModelPicker final : public QWidget, public StoreView {
    Q_OBJECT
public:
    ModelPicker(VekStore &store, const QString &agentId, QWidget *parent = nullptr);
    ~ModelPicker() override;

    void setSheet(BottomSheet *sheet);
    // The heading ("Модель — <name>") that the sheet shows as its title.
    QString heading() const;
    QString note() const;
    // The Claude rows, the default row first; then the ChatGPT row.
    QList<ModelRow *> claudeRows() const;
    ModelRow *chatgptRow() const { return m_chatgpt; }

protected:
    void refresh() override;

private:
    ModelRow *addClaudeRow();
    QCoro::Task<> chooseClaude(QString modelId, QString name);
    QCoro::Task<> chooseChatgpt();
    void finishWith(const std::optional<QString> &error, const QString &label);

    QString m_agentId;
    QPointer<BottomSheet> m_sheet;
    QLabel *m_note;
    QVBoxLayout *m_claude;
    ModelRow *m_default;
    QList<ModelRow *> m_models;
    QList<ModelOption> m_shownModels;
    ModelRow *m_chatgpt;
    bool m_busy = false; // a choice is being sent
};

// Opens the picker for the agent over context's window; completes when it closes.
QCoro::Task<> showModelPicker(QWidget *context, VekStore &store, QString agentId);

// "<name> на ChatGPT?": true only when the owner confirmed.
QCoro::Task<bool> confirmChatgptFor(QWidget *context, QString name);

// Asks, removes the department and tells the outcome (unless context has closed
// meanwhile); true when the department was removed.
QCoro::Task<bool> confirmRemoveDept(QWidget *context, VekStore &store, QString deptId, QString name);

// The texts of the removal question for a department of the store: its body line and,
// when work is running, the line about it (empty when none).
struct RemoveDeptText {
    QString title;
    QString members;
    QString busy;
};
RemoveDeptText removeDeptText(const VekStore &store, const QString &deptId, const QString &name);

} // namespace vek
