#pragma once

// Pieces shared by the settings pages: a page with its bar (back and title) over a
// centred scrolling column, a section header, and the tappable row of a settings card
// (icon, title, subtitle, chevron) whose subtitle can carry a count in the needs colour.

#include "vek_office/gui/icons.h"
#include "vek_office/screens/setup/setup_parts.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace vek {

class AppIcon;

// Makes page a pushed page titled title and gives the column its content goes into.
QVBoxLayout *settingsFrame(QWidget *page, const QString &title, int maxWidth = 680);

// A small bold muted header over a section.
QLabel *sectionHeader(const QString &text);

// A card holding rows one under the other, with thin lines between them.
QWidget *rowsCard(const QList<QWidget *> &rows);

class SettingsRow final : public QWidget {
    Q_OBJECT
public:
    // A row that runs onTap when tapped; without an action it is not a tap target. A
    // trailing widget (a switch) stands where the chevron would.
    SettingsRow(IconData icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                bool chevron = true, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &text);
    QString subtitle() const;
    // The subtitle and its tone; an amber subtitle also colours the icon when asked.
    void setSubtitle(const QString &text, Tone tone = Tone::muted);
    Tone subtitleTone() const;
    void setIconTone(Tone tone);
    Tone iconTone() const { return m_iconTone; }
    // What a tap does.
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AppIcon *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    std::function<void()> m_onTap;
    Tone m_iconTone = Tone::ink;
    bool m_hovered = false;
};

// The subtitle of a row that counts what waits: the counted text in the needs colour while
// count is above 0, else the plain text, muted.
void showCount(SettingsRow *row, int count, const QString &plain, const QString &counted);

} // namespace vek
