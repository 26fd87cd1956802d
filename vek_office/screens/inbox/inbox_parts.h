#pragma once

// The small pieces the inbox cards share: who asks, a labelled context line, a tinted
// block, the text shortener and the size text. The card frame and buttons are the page
// kit's. Everything an agent wrote is shown as plain text.

#include "vek_office/core/records/models.h"
#include "vek_office/widgets/clamp_text.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vek {

class StaffAvatar;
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

} // namespace vek
