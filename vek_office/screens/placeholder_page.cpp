#include "vek_office/screens/placeholder_page.h"

#include "vek_office/screens/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

PlaceholderPage::PlaceholderPage(const QString &title, const QString &note, bool asPage, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
    , m_note(new QLabel(note))
    , m_body(new QVBoxLayout)
{
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto *header = new QHBoxLayout;
    if (asPage) {
        auto *back = new QPushButton(QStringLiteral("Назад"));
        back->setObjectName(QStringLiteral("back"));
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        });
        header->addWidget(back);
    }
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    column->addLayout(m_body);
    column->addStretch(1);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_note);
    column->addStretch(2);
}

void PlaceholderPage::fillBody()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->removeWidget(m_note);
    for (int i = column->count() - 1; i >= 0; --i) {
        if (column->itemAt(i)->spacerItem())
            delete column->takeAt(i);
    }
    column->insertWidget(1, m_note);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->setStretchFactor(m_body, 1);
}

QString PlaceholderPage::title() const { return m_title->text(); }
QString PlaceholderPage::note() const { return m_note->text(); }
void PlaceholderPage::setTitle(const QString &title) { m_title->setText(title); }
void PlaceholderPage::setNote(const QString &note) { m_note->setText(note); }

} // namespace vek
