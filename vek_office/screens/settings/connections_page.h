#pragma once

// The AI providers page ("Подключения"): each provider the engine reports with its state
// (installed, signed in, used by the office), the way back to Claude as the office's
// provider, and the connect sheet that walks through installing a provider and signing in
// (on this computer it installs Claude Code itself; elsewhere it asks the office).

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/json_read.h"
#include "vek_office/screens/page_kit/text.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

class LoadView;
class VekStore;

class ConnectionsPage final : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionsPage(VekStore &store, QWidget *parent = nullptr);

    // The status line of a provider's card and its colour.
    struct Status {
        QString line;
        Tone tone;
    };
    static Status status(const Json &provider, const Json &reply, const VekStore &store);
    // What the card offers at its right end.
    enum class Control { done, backToClaude, details, connect };
    static Control control(const Json &provider, const Json &reply);
    // The engine's remark as the card shows it: first letter up, one full stop added.
    static QString noteText(const QString &note);
    static bool ready(const Json &provider);

    QCoro::Task<> load();
    bool loading() const { return m_loading; }
    LoadView *view() const { return m_view; }

private:
    void show(const Json &reply);
    QWidget *card(const Json &provider, const Json &reply);
    QCoro::Task<> backToClaude(QString id);
    QCoro::Task<> openSheet(Json provider);

    VekStore &m_store;
    QPushButton *m_refresh;
    LoadView *m_view;
    QVBoxLayout *m_cards;
    QLabel *m_error;
    std::optional<Json> m_data;
    bool m_loading = false;
};

// The connect sheet's content: step 1 installs the provider's program, step 2 signs in;
// it checks the engine quietly every 3 s and closes itself 900 ms after the provider is ready.
class ConnectSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 pollMs = 3'000;
    static constexpr qint64 closeMs = 900;

    ConnectSheet(VekStore &store, Json provider, QWidget *parent = nullptr);

    const Json &provider() const { return m_provider; }
    QString message() const { return m_message.value_or(QString()); }
    // The login button's label when it is not yet opened.
    QString loginName() const;
    bool here() const { return m_here; }
    bool polling() const { return m_poll != nullptr; }
    // The sheet's current content (redrawn whole on every change).
    QWidget *body() const { return m_body; }

    // Asks the engine how the provider stands; quiet checks keep their failures to themselves.
    QCoro::Task<> check(bool quiet);
    QCoro::Task<> installHere();
    QCoro::Task<> loginHere();
    QCoro::Task<> loginOnOffice();

private:
    void redraw();
    QWidget *build();
    QWidget *links() const;
    void armPoll();
    void close();

    VekStore &m_store;
    Json m_provider;
    bool m_here;
    bool m_checking = false;
    bool m_loginStarted = false;
    bool m_remoteBusy = false;
    bool m_remoteOpened = false;
    bool m_installing = false;
    bool m_installFailed = false;
    std::optional<QString> m_message;
    std::optional<QString> m_installStep;
    QPointer<Alarm> m_poll;
    QVBoxLayout *m_box;
    QWidget *m_body = nullptr;
};

} // namespace vek
