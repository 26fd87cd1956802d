#include "vek_office/widgets/empty_state.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/app_icon.h"

#include <QBoxLayout>
#include <QLabel>

namespace vek {

namespace {

QLabel *centredLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

EmptyState::EmptyState(IconData icon, const QString &title, std::optional<QString> text, QWidget *action,
                       QWidget *parent)
    : QWidget(parent), m_icon(new AppIcon(icon, 44, std::nullopt, 1.8, this)),
      m_title(centredLabel(title, nunito(17, 800), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(m_title);
    if (text) {
        m_text = centredLabel(*text, nunito(14.5, 600), this);
        column->addSpacing(6);
        column->addWidget(m_text);
    }
    if (action) {
        column->addSpacing(16);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    VekTheme::follow(this, [this] { restyle(); });
}

void EmptyState::restyle()
{
    const VekColors &c = VekTheme::vek(this);
    m_icon->setColor(c.muted);
    VekTheme::setTextColor(m_title, c.ink);
    if (m_text)
        VekTheme::setTextColor(m_text, c.muted);
}

} // namespace vek
