#include "vek_office/screens/settings/setup_request_card.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/settings/setup_page.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>

namespace vek {

SetupRequestCard::SetupRequestCard(VekStore &store, Json request, bool compact, QWidget *parent)
    : QWidget(parent), m_store(store), m_request(std::move(request)), m_compact(compact)
{
    setObjectName(QStringLiteral("SetupRequestCard"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new ToneMark(icons::plug, 20, Tone::amber), 0, Qt::AlignTop);
    m_title = textLabel(QString(), 14.5, 800);
    m_title->setObjectName(QStringLiteral("title"));
    top->addWidget(m_title, 1);
    column->addLayout(top);
    m_why = textLabel(QString(), 14, 600, Tone::muted);
    m_why->setObjectName(QStringLiteral("why"));
    clampLines(m_why, compact ? 2 : 4);
    column->addWidget(m_why);
    auto *buttons = new WrapRow;
    auto *how = new BusyButton(QStringLiteral("Как подключить"), icons::plug);
    how->setObjectName(QStringLiteral("how"));
    connect(how, &QPushButton::clicked, this, [this] {
        showSetupGuide(this, m_store, textOf(m_request, "guide"), m_request);
    });
    auto *no = new BusyButton(QStringLiteral("Не нужно"), std::nullopt, ButtonKind::text);
    no->setObjectName(QStringLiteral("no"));
    connect(no, &QPushButton::clicked, this, [this] { m_store.setupDismiss(textOf(m_request, "id")); });
    buttons->add(how);
    buttons->add(no);
    column->addWidget(buttons);
    auto *outer = new QVBoxLayout(this);
    if (compact) {
        outer->setContentsMargins(12, 12, 12, 12);
        outer->addWidget(inner);
    } else {
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new VekCard(inner));
    }
    setRequest(m_request);
}

QString SetupRequestCard::title() const
{
    return m_title->text();
}

void SetupRequestCard::setRequest(const Json &request)
{
    m_request = request;
    m_title->setText(setupStaffName(m_store, textOf(request, "agentId"), true) + QStringLiteral(" просит подключить: ") +
                     textOf(request, "title"));
    m_why->setText(textOf(request, "why"));
}

void SetupRequestCard::paintEvent(QPaintEvent *)
{
    if (m_compact)
        paintNeedsBox(this);
}

} // namespace vek
