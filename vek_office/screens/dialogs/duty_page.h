#pragma once

// The page on which the owner reads and rewrites one staff member's instruction (what the
// member does and how it works). The engine keeps the instruction at /api/duty and hands
// it to the agent before every task together with the office's general rules; the page
// also shows that complete text. What the page loads stays in the page; the store is not
// changed. The agent sheet opens it for one agent.

#include "vek_office/screens/store_view.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcorotask.h>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vek {

class AppIcon;
class Spinner;

class DutyPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    static constexpr int maxLength = 8000;
    static constexpr int minLines = 6;
    static constexpr int maxLines = 9;

    DutyPage(VekStore &store, const QString &agentId, QWidget *parent = nullptr);

    const QString &agentId() const { return m_agentId; }

    // The page's state, for its owner and its tests.
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool director() const { return m_director; }
    bool showFull() const { return m_showFull; }
    const QString &error() const { return m_error; }
    const QString &savedDuty() const { return m_savedDuty; }
    const QString &fullText() const { return m_fullText; }
    // Not loading, and the field's text, trimmed, differs from the saved duty, trimmed.
    bool changed() const;

    QString title() const;
    QString explanation() const;
    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *revertButton() const { return m_revert; }
    QString counterText() const;
    // The text under the card's header: the complete text when unfolded, else the note.
    QString cardText() const;

    void setShowFull(bool on);
    // Puts the saved duty back into the field.
    void revert();
    // Stores the edited instruction and refreshes the complete text; only while the text
    // is changed and no save runs.
    QCoro::Task<> save();

protected:
    void refresh() override;

private:
    // The builders of the constructor: the stack's pages, the editor's buttons and card.
    QWidget *buildLoading();
    QWidget *buildError();
    QWidget *buildEditor();
    QHBoxLayout *buildButtons();
    QWidget *buildFullCard();
    QCoro::Task<> load();
    void applyState();
    void fitEditor();
    void limitLength();

    QString m_agentId;
    QString m_savedDuty;
    QString m_fullText;
    QString m_error;
    bool m_loading = true;
    bool m_saving = false;
    bool m_showFull = false;
    bool m_director = false;

    QLabel *m_title;
    QStackedWidget *m_stack;
    QLabel *m_errorLabel;
    QLabel *m_explanation;
    QPlainTextEdit *m_editor;
    QLabel *m_counter;
    QPushButton *m_revert;
    QPushButton *m_save;
    Spinner *m_saveSpinner;
    AppIcon *m_arrow;
    QLabel *m_card;
};

} // namespace vek
