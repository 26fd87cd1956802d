#include "vek_office/screens/partners/partners_parts.h"

#include "vek_office/gui/palette.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/partner_texts.h"
#include "vek_office/widgets/toggles.h"

#include <QVBoxLayout>

namespace vek {

QLabel *partnerLabel(const QString &text)
{
    QLabel *label = textLabel(text, nunito(13.5, 800), Tone::muted);
    label->setContentsMargins(2, 12, 0, 4);
    return label;
}

// ---------------------------------------------------------------------------------------
// The layout choice

LayoutPick::LayoutPick(QWidget *parent)
    : QWidget(parent),
      m_control(new SegmentedControl({{QStringLiteral("Рядом"), QStringLiteral("side")},
                                      {QStringLiteral("Вторым этажом"), QStringLiteral("floor")}})),
      m_text(textLabel(QString(), nunito(13, 600), Tone::muted))
{
    setObjectName(QStringLiteral("LayoutPick"));
    m_control->setObjectName(QStringLiteral("layout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_control);
    column->addWidget(m_text);
    connect(m_control, &SegmentedControl::picked, this, [this](const QString &value) {
        m_control->setValue(m_value);
        if (onChanged && value != m_value)
            onChanged(value);
    });
    set(QStringLiteral("side"));
}

void LayoutPick::set(const QString &value, std::optional<QSizeF> ownSize, std::optional<QSizeF> partnerSize,
                     std::optional<QString> partnerName)
{
    m_value = value;
    m_control->setValue(value);
    m_text->setText(layoutExplanation(value, ownSize, partnerSize, std::move(partnerName)));
}

QString LayoutPick::explanation() const
{
    return m_text->text();
}

} // namespace vek
