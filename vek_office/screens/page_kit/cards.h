#pragma once

// The screens' cards and rows, shared by every area:
//   - RefreshingCard: the frame of a card that is built once and brought up to date in place
//     (the inbox's cards, the pay card, a partner's ask, a human request), with CloseX,
//     the cross in its corner;
//   - rowsCard: a card of rows one under the other, apart by thin lines, by a gap, or both;
//   - TitledRow: the tappable row of such a card (icon, title, subtitle, chevron or a
//     switch).

#include "vek_office/gui/icons.h"
#include "vek_office/screens/page_kit/text.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace vek {

class AppIcon;
class VekCard;
class VekStore;

// The cross in a card's top-right corner ("Уже решено — закрыть"): at least 44 x 44 to
// tap, reaching 6 pixels over the card's corner; without an action it is disabled.
class CloseX final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 44;
    static constexpr int overhang = 6;

    explicit CloseX(std::function<void()> action = {}, QWidget *parent = nullptr);
    void setAction(std::function<void()> action);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_action;
};

// The frame of a card of the inbox and the pages like it: a VekCard with a column of
// content, inside a margin that leaves room for a corner button reaching over the card's
// corner. A card is built once and brought up to date by refresh(), which changes its
// widgets only when what they show has changed.
class RefreshingCard : public QWidget {
    Q_OBJECT
public:
    explicit RefreshingCard(VekStore &store, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    VekStore &store() const { return m_store; }
    // Re-reads the store; cheap when nothing the card shows has changed.
    virtual void refresh() = 0;

    // How many times any card changed what it shows (tests and benchmarks count rebuilds).
    static quint64 rebuilds();

protected:
    QVBoxLayout *column() const { return m_column; }
    VekCard *card() const { return m_card; }
    CloseX *addCloseX(std::function<void()> action);
    // Called by a card when it changes what it shows.
    static void countRebuild();

    void resizeEvent(QResizeEvent *event) override;

private:
    VekStore &m_store;
    QWidget *m_body;
    QVBoxLayout *m_column;
    VekCard *m_card;
    CloseX *m_close = nullptr;
};

// How the rows of a card stand apart: thin lines between them (indented, the card's own
// padding small: the rows bring theirs), a gap, or a gap with full-width lines.
enum class RowGap { lines, space, spaceAndLines };
// A card holding rows one under the other.
QWidget *rowsCard(const QList<QWidget *> &rows, RowGap gap = RowGap::lines);

class TitledRow final : public QWidget {
    Q_OBJECT
public:
    // A row that runs onTap when tapped; without an action it is not a tap target. A
    // trailing widget (a switch) stands where the chevron would.
    TitledRow(IconData icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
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

} // namespace vek
