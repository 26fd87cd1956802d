#include "vek_office/screens/office_tab.h"

#include "vek_office/shell_counts.h"
#include "vek_office/store.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

QString OfficeTab::demoBannerText()
{
    return QStringLiteral("Это пример офиса — кофейня «Зерно». Нажми, чтобы выйти и подключить свой офис с Мака.");
}

OfficeTab::OfficeTab(VekStore &store, OpenInbox openInbox, OpenStudio openStudio, QWidget *parent)
    : PlaceholderPage(QString(), QString(), false, parent)
    , StoreView(store)
    , m_openInbox(std::move(openInbox))
    , m_openStudio(std::move(openStudio))
    , m_banner(new QPushButton(demoBannerText()))
    , m_needs(new QPushButton)
{
    setObjectName(QStringLiteral("OfficeTab"));
    m_banner->setObjectName(QStringLiteral("demoBanner"));
    m_banner->setCursor(Qt::PointingHandCursor);
    // The banner is the only way out of the sample office.
    connect(m_banner, &QPushButton::clicked, this, [this] { this->store().leaveDemo(); });
    body()->addWidget(m_banner);

    m_needs->setObjectName(QStringLiteral("needsShortcut"));
    m_needs->setFlat(true);
    connect(m_needs, &QPushButton::clicked, this, [this] {
        if (m_openInbox)
            m_openInbox(QStringLiteral("needs"));
    });
    body()->addWidget(m_needs, 0, Qt::AlignLeft);
    followStore(this);
}

void OfficeTab::refresh()
{
    setTitle(store().officeName);
    m_banner->setVisible(store().isDemo());
    const int working = staffCount(store(), QStringLiteral("working"));
    setNote(working > 0 ? QStringLiteral("Сотрудников: %1 · в работе: %2").arg(store().staff.size()).arg(working)
                        : QStringLiteral("Сотрудников: %1 · сейчас никто не занят").arg(store().staff.size()));
    const int waiting = staffCount(store(), QStringLiteral("needs"));
    m_needs->setText(QStringLiteral("Ждут тебя: %1").arg(waiting));
    m_needs->setVisible(waiting > 0);
}

} // namespace vek
