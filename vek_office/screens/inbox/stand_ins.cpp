#include "vek_office/screens/inbox/stand_ins.h"

#include "vek_office/gui/palette.h"

#include <QBoxLayout>

namespace vek {

StandInCard::StandInCard(VekStore &store, const QString &title, const QString &text, QWidget *parent)
    : InboxCard(store, {}, parent), m_title(new ClampText(QString(), nunito(15.5, 800), 2)),
      m_text(new ClampText(QString(), nunito(14, 600), 4))
{
    m_text->setTone(ClampText::Tone::muted);
    column()->addWidget(m_title);
    column()->addWidget(m_text);
    set(title, text);
}

void StandInCard::set(const QString &title, const QString &text)
{
    if (title == m_title->text() && text == m_text->text())
        return;
    countRebuild();
    m_title->setText(title);
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

QString StandInCard::title() const
{
    return m_title->text();
}

QString StandInCard::text() const
{
    return m_text->text();
}

} // namespace vek
