#pragma once

// Pieces shared by the settings pages: the loading, failed and loaded looks of a page that
// loads a document of the engine, a toned mark, a step's badge, the reading of replies,
// the count in a row's subtitle and the needs box behind a staff member's request. The
// page frame, rows and cards are the page kit's.

#include "vek_office/gui/icons.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/screens/page_kit/text.h"

#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vek {

class TitledRow;
class VekStore;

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
// view over a column that starts with the page's muted intro.
struct LoadedFrame {
    LoadView *view;
    QVBoxLayout *list;    // the content's column, after the intro
    QHBoxLayout *actions; // the bar's right end
};
LoadedFrame loadedFrame(QWidget *page, const QString &title, const QString &intro);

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

// The maps of a reply's list (entries of another kind are skipped; a missing or wrong list
// gives none) and a reply's flags (only true counts).
QList<Json> mapsOf(const Json &map, const char *key);
bool trueAt(const Json &map, const char *key);
// The text with its first letter in upper case.
QString capitalised(const QString &text);

// The subtitle of a row that counts what waits: the counted text in the needs colour while
// count is above 0, else the plain text, muted.
void showCount(TitledRow *row, int count, const QString &plain, const QString &counted);

// The name of the staff member who asks (a word for one when the office does not know
// the id), for the start of a sentence or inside one.
QString setupStaffName(const VekStore &store, const QString &agentId, bool sentenceStart);
// Paints the needs colour's faint fill with a half-strength edge over a box's area.
void paintNeedsBox(QWidget *box);
// Cuts a label after lines lines.
void clampLines(QLabel *label, int lines);

} // namespace vek
