#include "vek_office/screens/chat/chat_header.h"

#include "vek_office/core/records/status_word.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/chat_parts.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace vek {

namespace {

QString headerStatusWord(const QString &status, const QString &role)
{
    // The role while free or in an unknown state, else the app's word for the status.
    if (status == QLatin1String("idle"))
        return role;
    return vek::statusWord(status).value_or(role);
}

} // namespace

ChatHeader::ChatHeader(VekStore &store, const QString &agentId, bool asPage, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(asPage ? 6 : 14, 8, 8, 8);
    row->setSpacing(10);
    if (asPage) {
        auto *back = chatIconButton(icons::arrowLeft, QStringLiteral("Назад"), this);
        connect(back, &QToolButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        });
        row->addWidget(back);
    }
    Staff none;
    none.id = agentId;
    none.name = agentId;
    m_avatar = new StaffAvatar(&store.staffDirectory(), none, 40, false, this);
    row->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    VekTheme::setTextStyle(m_name, TextRole::titleMedium);
    m_name->setMinimumWidth(40);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(nunito(13, 700));
    names->addWidget(m_name);
    names->addWidget(m_status);
    row->addLayout(names, 1);
    m_modelChip = new ModelChip(store, agentId, this);
    row->addWidget(m_modelChip);
    m_menuButton = chatIconButton(icons::dots, QStringLiteral("Ещё"), this);
    row->addWidget(m_menuButton);
}

void ChatHeader::present(const Staff &member, const AgentState &state, bool fired)
{
    const QString who = member.id + QLatin1Char('\x1f') + member.name + QLatin1Char('\x1f') + member.dept
                        + QLatin1Char('\x1f') + member.icon.value_or(QString()) + QLatin1Char('\x1f')
                        + member.badge.value_or(QString());
    if (who != m_shownStaff) {
        m_shownStaff = who;
        m_avatar->setStaff(member);
    }
    m_name->setText(member.name);
    const QString line = fired ? QStringLiteral("уволен(а)") : headerStatusWord(state.status, member.role);
    m_status->setText(line);
    const bool quiet = fired || state.status == QLatin1String("idle") || line == member.role;
    const VekColors &c = VekTheme::vek(this);
    const QColor tone = quiet ? c.muted : c.status(state.status);
    if (tone != m_statusTone) {
        m_statusTone = tone;
        VekTheme::setTextColor(m_status, tone);
    }
    m_modelChip->setVisible(!fired);
}

QString ChatHeader::statusLine() const
{
    return m_status->text();
}

bool ChatHeader::modelChipShown() const
{
    return !m_modelChip->isHidden();
}

} // namespace vek
