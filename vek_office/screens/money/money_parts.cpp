#include "vek_office/screens/money/money_parts.h"

#include "vek_office/screens/inbox/inbox_parts.h"
#include "vek_office/core/base/json_read.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vek {

namespace {

// Sets the column's side margins from the viewport's width.
class ColumnCap final : public QObject {
public:
    ColumnCap(const PageFrame &frame, int maxWidth)
        : QObject(frame.scroll), m_frame(frame), m_max(maxWidth)
    {
        frame.scroll->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const int side = std::max(20, (m_frame.scroll->viewport()->width() - m_max) / 2);
            const QMargins now = m_frame.column->contentsMargins();
            if (now.left() != side)
                m_frame.column->setContentsMargins(side, now.top(), side, now.bottom());
        }
        return false;
    }

private:
    PageFrame m_frame;
    int m_max;
};

class Divider final : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), VekTheme::vek(this).line);
    }
};

} // namespace

void capColumn(const PageFrame &frame, int maxWidth)
{
    new ColumnCap(frame, maxWidth);
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            inner->deleteLater();
        }
        delete item;
    }
}

QLabel *moneyHeading(const QString &text)
{
    QLabel *label = textLabel(text, nunito(17, 800));
    label->setContentsMargins(2, 10, 0, 0);
    return label;
}

QWidget *moneyRow(const QString &label, const QString &second, const QString &amount,
                  std::function<QColor(const VekColors &)> amountColor)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = textLabel(label, nunito(15, 800));
    name->setObjectName(QStringLiteral("label"));
    texts->addWidget(name);
    if (!second.isEmpty()) {
        QLabel *small = textLabel(second, nunito(13, 600), TextTone::muted);
        small->setObjectName(QStringLiteral("second"));
        texts->addWidget(small);
    }
    line->addLayout(texts, 1);
    QLabel *sum = textLabel(amount, nunito(15, 800));
    sum->setObjectName(QStringLiteral("amount"));
    sum->setWordWrap(false);
    sum->setAlignment(Qt::AlignRight | Qt::AlignTop);
    if (amountColor)
        VekTheme::follow(sum, [sum, amountColor] { VekTheme::setTextColor(sum, amountColor(VekTheme::vek(sum))); });
    line->addWidget(sum, 0, Qt::AlignTop);
    return row;
}

QWidget *moneyCard(const QList<QWidget *> &rows, bool divided)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(divided ? 8 : 6);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (divided && i > 0)
            column->addWidget(new Divider);
        column->addWidget(rows.at(i));
    }
    return new VekCard(inner);
}

QPushButton *moneyChip(const QString &text, bool marked)
{
    auto *chip = new QPushButton(text);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setCheckable(true);
    chip->setChecked(marked);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (marked)
        fillButton(chip, [](const VekColors &c) { return c.ink; }, [](const VekColors &c) { return c.surface; });
    else
        chip->setProperty("kind", QStringLiteral("outlined"));
    // The style sheet's font and padding decide the width: a chip is never squeezed.
    chip->ensurePolished();
    chip->setMinimumWidth(chip->sizeHint().width());
    return chip;
}

QPushButton *tonalButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    fillButton(button, [](const VekColors &c) { QColor t = c.accent; t.setAlphaF(0.2); return t; },
               [](const VekColors &c) { return c.ink; });
    return button;
}

const Json &listOf(const Json &map, const char *key)
{
    static const Json noList = Json::array();
    const Json *value = member(map, key);
    return value && value->is_array() ? *value : noList;
}

QString textOf(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value ? textFormOf(*value) : QString();
}

QLineEdit *formField(QVBoxLayout *column, const QString &label, const QString &hint, const QString &text,
                     const char *name)
{
    column->addSpacing(6);
    column->addWidget(textLabel(label, nunito(13.5, 700), TextTone::muted));
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    column->addWidget(edit);
    return edit;
}

void finishForm(AlertDialog &dialog, QPushButton *save, QLabel *error, const CommandResult<Json> &result)
{
    save->setEnabled(true);
    if (!result.value) {
        error->setText(result.error.value_or(QString()));
        error->show();
        return;
    }
    dialog.finish(QVariant::fromValue(QString::fromStdString(result.value->dump())));
}

} // namespace vek
