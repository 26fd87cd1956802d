#include "vek_office/screens/settings/kits_page.h"

#include "vek_office/screens/office/custom_dept_page.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vek {

KitsPage::KitsPage(VekStore &store, QWidget *parent)
    : PlaceholderPage(QStringLiteral("Готовые отделы"), QStringLiteral("Здесь появятся готовые отделы."), true, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("KitsPage"));
    // The card of a department of the owner's own design, above the kits.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Свой отдел"));
    title->setFont(nunito(16, 800));
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Нет подходящего ниже? Назови отдел, опиши, чем он занимается, и выбери "
                                           "сотрудников: вписать самому или подобрать по описанию."));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *create = new QPushButton(QStringLiteral("Создать свой отдел"));
    create->setObjectName(QStringLiteral("customDept"));
    // The kits list reloads once it is built; until then a new department needs nothing here.
    connect(create, &QPushButton::clicked, this, [this] { openCustomDept(this, m_store, {}); });
    column->addWidget(create, 0, Qt::AlignLeft);
    body()->insertWidget(0, new VekCard(content));
}

} // namespace vek
