#pragma once

// The small pieces the human-request screens share: the status colour, the status pill,
// the round badge, a tinted card and the buttons. The page frame and labels are the page
// kit's.

#include "vek_office/core/records/human_texts.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace vek {

// The colour of a request's status in a palette.
QColor humanColor(const VekColors &palette, const QString &status);

// The status as a pill: its label (the raw word when it has none) on the status colour
// at 20 % opacity.
class HumanPill final : public QWidget {
    Q_OBJECT
public:
    explicit HumanPill(const QString &status = QString(), QWidget *parent = nullptr);
    void setStatus(const QString &status);
    QString status() const { return m_status; }
    QString text() const { return humanLabel(m_status); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
};

// A round badge of 40 filled with the status colour at 16 % opacity, the people icon in
// the middle in the ink colour.
class HumanBadge final : public QWidget {
    Q_OBJECT
public:
    explicit HumanBadge(QWidget *parent = nullptr);
    void setStatus(const QString &status);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
};

// A rounded card filled with a colour of the palette at an opacity, around a column.
class TintCard final : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<QColor(const VekColors &)>;
    TintCard(Pick color, qreal opacity, QWidget *parent = nullptr);
    void setColor(Pick color, qreal opacity);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pick m_color;
    qreal m_opacity;
    QVBoxLayout *m_column;
};

// A button of the human screens, of a kind, with an icon in the button's text colour drawn
// at the screen's resolution (muted while disabled).
QPushButton *humanButton(const QString &text, std::optional<IconData> icon = std::nullopt,
                         ButtonKind kind = ButtonKind::filled);

} // namespace vek
