#pragma once

// The small pieces the inbox cards share: who asks, a labelled context line, the corner
// close button, a tinted block, buttons with icons, the text shortener and the size text.
// Everything an agent wrote is shown as plain text.

#include "vek_office/core/records/models.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/clamp_text.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vek {

class StaffAvatar;
class StaffDirectory;
class VekCard;
class VekStore;

// Line breaks turned into spaces, trimmed, and cut to limit characters with "…".
QString _short(const QString &text, int limit);
// Bytes as "512 Б", "3 КБ", "1.5 МБ" or "2.0 ГБ".
QString _size(qint64 bytes);

// The row that says who: the avatar (40, no status dot), the name in bold and under it
// the subtitle, or the role when there is no subtitle (an empty subtitle stays empty).
// A tap on the avatar opens the staff member's agent sheet.
class WhoRow final : public QWidget {
    Q_OBJECT
public:
    WhoRow(VekStore &store, const Staff &staff, std::optional<QString> subtitle = std::nullopt,
           QWidget *parent = nullptr);

    void set(const Staff &staff, std::optional<QString> subtitle = std::nullopt);
    QString name() const;
    QString subtitle() const;
    // Room kept free at the right for a corner button.
    void keepClearRight(int pixels);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VekStore &m_store;
    QString m_staffId;
    StaffAvatar *m_avatar;
    ClampText *m_name;
    ClampText *m_subtitle;
};

// A labelled line of context: "label " in bold muted type, then the text in regular muted
// type, at most four lines.
class CtxLine final : public ClampText {
    Q_OBJECT
public:
    CtxLine(const QString &label, const QString &text, QWidget *parent = nullptr);
    void set(const QString &label, const QString &text);
};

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

// A full-width block tinted with a status colour, with a 4-pixel bar of that colour
// along its left edge and rounded corners.
class TintBlock final : public QWidget {
    Q_OBJECT
public:
    TintBlock(QString status, qreal opacity, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
    qreal m_opacity;
    QVBoxLayout *m_column;
};

// A button of the cards: kind "" (filled), "outlined" or "text", with an optional icon
// drawn in the button's text colour.
QPushButton *cardButton(const QString &text, std::optional<IconData> icon = std::nullopt, const char *kind = "",
                        QWidget *parent = nullptr);
// Keeps a button's text on one line cut with "…" to the button's width; setText on the
// button is replaced by setElidedText.
void setElidedText(QPushButton *button, const QString &text);
// Paints a button filled with a colour of the palette (accent or a status colour), text in
// another, across theme changes.
void fillButton(QPushButton *button, std::function<QColor(const VekColors &)> fill,
                std::function<QColor(const VekColors &)> ink, std::optional<IconData> icon = std::nullopt);

// The frame of every inbox card: a VekCard with a column of content, inside a margin that
// leaves room for a corner button reaching over the card's corner. A card is built once
// and brought up to date by refresh(), which changes its widgets only when what they show
// has changed.
class InboxCard : public QWidget {
    Q_OBJECT
public:
    explicit InboxCard(VekStore &store, std::function<void()> onTap = {}, QWidget *parent = nullptr);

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

} // namespace vek
