#include "vek_office/screens/setup/connect_page.h"

#include "vek_office/screens/setup/connect_start.h"

#include <QBoxLayout>

namespace vek {

ConnectPage::ConnectPage(VekStore &store, QWidget *parent)
    : QWidget(parent), m_start(new ConnectStart(store))
{
    setObjectName(QStringLiteral("ConnectPage"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_start);
}

} // namespace vek
