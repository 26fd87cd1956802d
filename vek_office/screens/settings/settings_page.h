#pragma once

// "Настройки": on one scrolling page, how the app reaches the office, one row for each
// management page, the office-wide actions (automatic permissions, clearing every chat,
// leaving the office) and this device's preferences (theme, night in the office, the
// pet, the engine's address), then the fired staff with a way back. The page keeps
// nothing of its own: it shows the store and updates in place on every change.

#include "vek_office/gui/icons.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/store_view.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace vek {

class AppIcon;
class PetCard;
class SegmentedControl;
class ServerForm;
class TitledRow;
class VekSwitch;

class SettingsPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit SettingsPage(VekStore &store, QWidget *parent = nullptr);

    // The connection card's lines, as the store gives them.
    static QString statusLine(const VekStore &store);
    static QString modeLine(const VekStore &store);

    QString statusText() const;
    QString modeText() const;
    Tone statusTone() const { return m_statusTone; }
    bool showsAccount() const { return m_account != nullptr; }
    // The row with that title, or nullptr.
    TitledRow *row(const QString &title) const;
    // The section headers from top to bottom.
    QStringList sections() const;
    VekSwitch *autoSwitch() const { return m_auto; }
    SegmentedControl *themeControl() const { return m_theme; }
    SegmentedControl *nightControl() const { return m_night; }
    PetCard *petCard() const { return m_pet; }
    ServerForm *serverForm() const { return m_server; }
    // The fired section (hidden while nobody is fired) and its names in order.
    QWidget *firedSection() const { return m_fired; }
    QStringList firedNames() const;

    // The switch's change: turning it on asks first; the store keeps the flag only once
    // the engine took it. A refusal is toasted.
    QCoro::Task<> setAutoAllow(bool on);
    // "Очистить все чаты" and "Отключиться от офиса", each after its question.
    QCoro::Task<> clearChats();
    QCoro::Task<> leave();

protected:
    void refresh() override;

private:
    // The builders of the constructor, top to bottom.
    void addSection(QVBoxLayout *column, const QString &text);
    QWidget *buildConnection();
    QWidget *buildOfficeRows();
    void buildRights(QVBoxLayout *column);
    void buildLook(QVBoxLayout *column);
    QWidget *buildFired();
    // A row of a card that runs open when tapped.
    TitledRow *addRow(QList<QWidget *> &rows, IconData icon, const QString &title, const QString &subtitle,
                        std::function<void()> open);
    // Pushes one of the settings' own pages.
    void open(QWidget *page);
    void refreshFired();

    AppIcon *m_statusIcon;
    QLabel *m_status;
    QLabel *m_mode;
    Tone m_statusTone = Tone::muted;
    QWidget *m_account = nullptr;
    QHash<QString, TitledRow *> m_rows;
    QList<QLabel *> m_sections;
    VekSwitch *m_auto;
    SegmentedControl *m_theme;
    SegmentedControl *m_night;
    PetCard *m_pet;
    ServerForm *m_server;
    QWidget *m_fired;
    QVBoxLayout *m_firedRows;
    QStringList m_firedIds;
};

} // namespace vek
