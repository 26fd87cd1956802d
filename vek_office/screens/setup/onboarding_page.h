#pragma once

// The first-run screen of a new office: it makes sure the office's AI tool is installed and
// signed in, takes the owner's description of the business (typed, dictated, or read from
// the owner's earlier AI chats), has the engine's director propose a team, lets the owner
// review it and installs the office. The engine does the composing and installing; the page
// posts what the owner chose and follows the engine's onboarding record.
//
// The root makes a fresh page for each office and drops it when onboarding ends. Polls
// and checks run on vek::Clock alarms owned by the page, so nothing is sent after it is
// gone; every step after a wait first checks that the page still exists.

#include "vek_office/core/base/json_read.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vek {

class Alarm;
class BusyButton;
class VekStore;
class VoiceTextField;

class OnboardingPage final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingPage(VekStore &store, QWidget *parent = nullptr);
    ~OnboardingPage() override;

    enum class Phase { checking, thinking, installing, review, intro, login };
    Phase phase() const;

    // The state, as the steps read it.
    QString status() const { return m_status; }
    std::optional<QString> error() const { return m_error; }
    const std::optional<Json> &proposal() const { return m_proposal; }
    std::optional<bool> aiReady() const { return m_aiReady; }
    const Json &provider() const { return m_provider; }
    QSet<QString> removed() const { return m_removed; }
    QStringList extras() const { return m_extras; }
    bool fromChats() const { return m_fromChats; }
    bool aiInstalling() const { return m_aiInstalling; }

    VoiceTextField *about() const { return m_about; }

    // The steps (public for the tests; the buttons run them).
    QCoro::Task<> checkAi();
    QCoro::Task<> refresh();
    QCoro::Task<> propose(bool fromChats = false);
    QCoro::Task<> openLogin();
    QCoro::Task<> openLoginThere();
    QCoro::Task<> installClaude();
    QCoro::Task<> install();
    // Review: a tap on a member's card, a tick of a kit tool, "Рассказать по-другому".
    void toggle(const QString &staffId);
    void tick(const QString &tool, bool on);
    void retell();

    // The AI step as it reads the chosen provider: title, text, action label ("" none).
    QString aiTitle() const;
    QString aiText() const;
    QString aiActionLabel() const;
    // The team button's label.
    QString teamButtonLabel() const;
    // The staff ids in the order shown, and the selected ones.
    QStringList people() const;
    QStringList selected() const;

    // The Russian word for staff after a number.
    static QString plural(qint64 n);
    // The display name of a kit tool.
    static QString toolName(const QString &name);
    // How long the poll waits after its failure number n (1, 2, ...) while thinking.
    static qint64 pollBackoffMs(int failures);

private:
    enum class AiCase { loginHere, loginThere, goThere, download, installHere };
    AiCase aiCase() const;
    bool isHere() const;
    bool isClaude() const;
    QString providerName() const;
    QString toolTitle() const;

    void render();
    void renderIntro();
    void renderLogin();
    void renderTeam();
    void buildTeam();
    void armPoll(qint64 ms);
    void armAi(qint64 ms);

    QWidget *buildWaiting();
    QWidget *buildIntro();
    QWidget *buildLogin();
    QWidget *buildTeamPage();

    VekStore &m_store;

    QString m_status = QStringLiteral("idle");
    std::optional<QString> m_error;
    std::optional<Json> m_proposal;
    std::optional<Json> m_history;
    bool m_fromChats = false;
    QSet<QString> m_removed;
    QStringList m_extras; // in the order ticked
    std::optional<bool> m_aiReady;
    Json m_provider = Json::object();
    bool m_loginOpened = false;
    bool m_loginBusy = false;
    bool m_loginOpenedThere = false;
    std::optional<QString> m_loginError;
    bool m_aiInstalling = false;
    std::optional<QString> m_aiStep;
    std::optional<QString> m_aiError;
    QPointer<Alarm> m_pollTimer;
    QPointer<Alarm> m_aiTimer;
    int m_pollFailures = 0;
    int m_statusTurn = 0; // counts the statuses the page set itself; an older poll's answer is dropped

    QStackedWidget *m_phases;
    // Waiting
    QWidget *m_waiting;
    QLabel *m_waitTitle;
    QLabel *m_waitText;
    // Description
    QWidget *m_intro;
    VoiceTextField *m_about;
    QLabel *m_introError;
    // AI step
    QWidget *m_login;
    QLabel *m_loginTitle;
    QLabel *m_loginText;
    QLabel *m_claudeNote;
    BusyButton *m_aiAction;
    QLabel *m_goThere;
    QLabel *m_aiErrorLine;
    BusyButton *m_manual;
    QLabel *m_aiStatus;
    // Review
    QWidget *m_team;
    QVBoxLayout *m_teamList;
    QWidget *m_teamContent = nullptr;
    QLabel *m_teamError = nullptr;
    BusyButton *m_teamButton;
    std::optional<Json> m_built;
    QList<std::function<void()>> m_teamRefresh; // in-place updates of the review's parts
};

} // namespace vek
