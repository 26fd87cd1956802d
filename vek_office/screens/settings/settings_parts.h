#pragma once

// Pieces shared by the settings pages: a page with its bar (back and title) over a
// centred scrolling column, a section header, and the tappable row of a settings card
// (icon, title, subtitle, chevron) whose subtitle can carry a count in the needs colour.

#include "vek_office/gui/icons.h"
#include "vek_office/screens/setup/setup_parts.h"

#include "vek_office/core/base/json_read.h"

#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vek {

class AppIcon;

// Makes page a pushed page titled title and gives the column its content goes into; bar,
// when given, receives the title bar's row (for buttons at its right end).
QVBoxLayout *settingsFrame(QWidget *page, const QString &title, int maxWidth = 680, QHBoxLayout **bar = nullptr);

// The three looks of a page that loads a document of the engine: a spinner until the first
// answer, the failure with "Ещё раз" while nothing has loaded, then the content.
class LoadView final : public QStackedWidget {
    Q_OBJECT
public:
    explicit LoadView(QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    void showFailure(const QString &text);
    void showContent();
    bool showsContent() const { return currentIndex() == 2; }
    // The failure shown, or empty.
    QString failure() const { return m_failure; }

Q_SIGNALS:
    void retry();

private:
    QWidget *m_failed;
    QString m_failure;
};

// A pushed page that loads a document of the engine: its frame, and under the bar the load
// view over a column that starts with the page's muted intro. bar as for settingsFrame.
struct LoadedFrame {
    LoadView *view;
    QVBoxLayout *list; // the content's column, after the intro
};
LoadedFrame loadedFrame(QWidget *page, const QString &title, const QString &intro, QHBoxLayout **bar = nullptr);

// Closes the sheet or dialog that holds widget with value.
void finishLayerOf(QWidget *widget, const QVariant &value);

// A stroke icon, or without one a round dot, in a tone of the palette in force.
class ToneMark final : public QWidget {
    Q_OBJECT
public:
    ToneMark(std::optional<IconData> icon, qreal size, Tone tone, QWidget *parent = nullptr);
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<IconData> m_icon;
    qreal m_size;
    Tone m_tone;
};

// The numbered circle of a sheet's step, or its check mark once the step is done.
class StepBadge final : public QWidget {
    Q_OBJECT
public:
    StepBadge(int number, bool done, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
    bool m_done;
};

// Children left to right, wrapped onto further lines when the width runs out (chips, a row
// of buttons); the row keeps itself as tall as its lines.
class WrapRow final : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(int gap = 8, QWidget *parent = nullptr);
    void add(QWidget *child);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    int m_gap;
    QList<QWidget *> m_children;
};

// The maps of a reply's list (entries of another kind are skipped; a missing or wrong list
// gives none) and a reply's flags (only true counts).
QList<Json> mapsOf(const Json &map, const char *key);
bool trueAt(const Json &map, const char *key);
// The text with its first letter in upper case.
QString capitalised(const QString &text);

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
