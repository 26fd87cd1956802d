#include "vek_office/screens/chat/desk_chat_panel.h"

#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace vek {

namespace {

// The row "К директору" with a left arrow, on the deeper surface.
class BackRow final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

    QSize sizeHint() const override { return {200, 18 + 9 + 9}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), isDown() ? shade(c.surface2, c.dark ? 1.15 : 0.94) : c.surface2);
        paintIcon(p, icons::arrowLeft, QRectF(14, (height() - 18) / 2.0, 18, 18), c.ink, 1.8);
        p.setFont(nunito(14, 800));
        p.setPen(c.ink);
        p.drawText(QRectF(14 + 18 + 8, 0, width() - 48, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("К директору"));
    }
};

} // namespace

DeskChatPanel::DeskChatPanel(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_back(new BackRow)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sideChat"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_back->setObjectName(QStringLiteral("toDirector"));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QAbstractButton::clicked, this, [] { deskChat().set(QString()); });
    m_column->addWidget(m_back);
    connect(&deskChat(), &TextNotifier::changed, this, [this] {
        if (!isHidden())
            refresh();
    });
}

bool DeskChatPanel::showsBackRow() const
{
    return !m_back->isHidden();
}

void DeskChatPanel::refresh()
{
    const QString picked = deskChat().value;
    const bool director = picked.isEmpty() || picked == m_store.director;
    const QString agentId = director ? m_store.director : picked;
    m_back->setHidden(director);
    if (m_chat && m_chat->agentId() == agentId)
        return;
    if (m_chat) {
        m_chat->hide();
        m_chat->deleteLater();
    }
    // Made in the panel: one added from outside would be polished again, whole.
    m_chat = new ChatView(m_store, agentId, false, false, {}, this);
    m_column->addWidget(m_chat, 1);
}

} // namespace vek
