#include "vek_office/screens/money/money_parts.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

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
        QLabel *small = textLabel(second, nunito(13, 600), Tone::muted);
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

namespace {

// A chip never narrower than its text and padding: the theme's button minimum would let a
// full row squeeze it below that, whatever its size policy.
class MoneyChip final : public SizedButton {
public:
    explicit MoneyChip(const QString &text) : SizedButton(text)
    {
        VekTheme::follow(this, [this] { keepSize(); });
    }

protected:
    void keepSize() override
    {
        // Measuring polishes; before its first polish the chip is not measured yet.
        if (testAttribute(Qt::WA_WState_Polished))
            setMinimumWidth(sizeHint().width());
    }
};

} // namespace

QPushButton *moneyChip(const QString &text, bool marked)
{
    auto *chip = new MoneyChip(text);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setCheckable(true);
    chip->setChecked(marked);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (marked)
        fillButton(chip, [](const VekColors &c) { return c.ink; }, [](const VekColors &c) { return c.surface; });
    else
        setButtonKind(chip, ButtonKind::outlined);
    return chip;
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
