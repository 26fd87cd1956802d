#include "vek_office/screens/human/human_blocks.h"

#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

HumanSectionLabel::HumanSectionLabel(const QString &text, const QString &hint)
    : m_text(textLabel(text, nunito(14, 800), Tone::muted)), m_hint(textLabel(hint, nunito(12.5, 600), Tone::muted))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(1);
    column->addWidget(m_text);
    column->addWidget(m_hint);
    m_hint->setVisible(!hint.isEmpty());
}

void HumanSectionLabel::set(const QString &text, const QString &hint)
{
    if (m_text->text() != text)
        m_text->setText(text);
    if (m_hint->text() != hint)
        m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

QString HumanSectionLabel::text() const
{
    return m_text->text();
}

QString HumanSectionLabel::hint() const
{
    return m_hint->text();
}

HumanReadBlock::HumanReadBlock(const QString &label)
    : m_label(new HumanSectionLabel(label)), m_text(textLabel(QString(), nunito(15, 600), Tone::ink, true))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_text);
}

void HumanReadBlock::set(const QString &text)
{
    if (m_text->text() != text)
        m_text->setText(text);
    setVisible(!text.trimmed().isEmpty());
}

HumanMessageCard::HumanMessageCard(std::function<void(QString)> copy, std::function<void()> folder,
                                   std::function<void()> zip, QList<QPushButton *> &sending)
    : m_card(new TintCard([](const VekColors &c) { return c.surface2; }, 1.0)),
      m_title(textLabel(QString(), nunito(13, 800), Tone::muted)),
      m_text(textLabel(QString(), nunito(15, 600), Tone::ink, true))
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_card);
    m_card->column()->setSpacing(8);
    m_card->column()->addWidget(m_title);
    m_card->column()->addWidget(m_text);
    auto *row = new WrapRow;
    QPushButton *copyButton = humanButton(QStringLiteral("Скопировать"), icons::copy, ButtonKind::outlined);
    m_folder = humanButton(QStringLiteral("Папка пакета"), icons::parcel, ButtonKind::outlined);
    m_zip = humanButton(QStringLiteral("Одним архивом"), icons::clip, ButtonKind::outlined);
    row->add(copyButton);
    row->add(m_folder);
    row->add(m_zip);
    m_card->column()->addWidget(row);
    sending << m_folder << m_zip;
    QObject::connect(copyButton, &QPushButton::clicked, this, [this, copy] { copy(m_text->text()); });
    QObject::connect(m_folder, &QPushButton::clicked, this, [folder] { folder(); });
    QObject::connect(m_zip, &QPushButton::clicked, this, [zip] { zip(); });
}

void HumanMessageCard::set(const QString &title, const QString &message, bool hasFolder)
{
    if (m_title->text() != title)
        m_title->setText(title);
    if (m_text->text() != message)
        m_text->setText(message);
    m_folder->setVisible(hasFolder);
    m_zip->setVisible(hasFolder);
}

QString HumanMessageCard::title() const
{
    return m_title->text();
}

QVBoxLayout *humanSectionColumn(QWidget *section, int spacing)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace vek
