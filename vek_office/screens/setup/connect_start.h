#pragma once

// The first screen on a computer without a reachable office: it checks this computer for
// Node.js, the AI coding tool and an office engine that already answers here, then offers
// to install the office here, to connect to the one that runs here, to look at the sample
// office, or to type the address of an office on another computer.
//
// The screen lives as long as the root keeps it: after a failed attempt it still shows
// what the owner typed and why it failed, and it checks this computer again whenever it
// is shown again. Every step after a wait acts only while the screen still exists.

#include "vek_office/core/base/json_read.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

class AppIcon;
class ServerForm;
class BusyButton;
class Spinner;
class VekStore;

class ConnectStart final : public QWidget {
    Q_OBJECT
public:
    explicit ConnectStart(VekStore &store, QWidget *parent = nullptr);

    // The state, for the tests.
    struct State {
        bool probed = false;
        bool busy = false;
        bool remote = false;
        bool installingClaude = false;
        bool nodeFailed = false;
        std::optional<QString> nodeLabel;
        std::optional<QString> claudePath;
        std::optional<QString> claudeError;
        std::optional<int> port;
        std::optional<QString> step;
        std::optional<QString> error;
    };
    const State &state() const { return m_state; }

    // The check of this computer, the office installation, the connection to the office
    // that runs here and the coding tool's installation.
    QCoro::Task<> check();
    QCoro::Task<> install();
    QCoro::Task<> useLocal(int port);
    QCoro::Task<> installClaude();
    // The sample office.
    QCoro::Task<> showSample();
    // "Офис на другом компьютере: ввести адрес".
    void chooseRemote();

    // The step line's text for a reported step: first letter in upper case, "…" after it.
    static QString stepLine(const QString &step);

    ServerForm *serverForm() const { return m_form; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *requirementLine(AppIcon *&icon, QLabel *&title, QLabel *&text, QWidget *control);
    void setLine(AppIcon *icon, bool ok, bool soon);

    VekStore &m_store;
    State m_state;
    bool m_shownOnce = false;
    int m_checking = 0;

    Spinner *m_probing;
    QWidget *m_body;
    // The office to install here.
    QWidget *m_installPart;
    QLabel *m_installTitle;
    QLabel *m_installText;
    AppIcon *m_nodeIcon = nullptr;
    QLabel *m_nodeTitle = nullptr;
    QLabel *m_nodeText = nullptr;
    QPushButton *m_nodeManual;
    AppIcon *m_claudeIcon = nullptr;
    QLabel *m_claudeTitle = nullptr;
    QLabel *m_claudeText = nullptr;
    BusyButton *m_claudeButton;
    QLabel *m_claudeNote;
    QLabel *m_claudeErrorLine;
    QPushButton *m_claudeManual;
    QLabel *m_runYourself;
    BusyButton *m_again;
    BusyButton *m_installButton;
    // The office that already runs here.
    QWidget *m_localPart;
    BusyButton *m_localButton;
    // Status lines.
    QWidget *m_stepRow;
    QLabel *m_stepText;
    QLabel *m_errorLine;
    // Other roads.
    QPushButton *m_sample;
    QPushButton *m_remoteLink;
    QVBoxLayout *m_column;
    ServerForm *m_form = nullptr;
};

// The whole window while the store is in setup: one ConnectStart.
} // namespace vek
