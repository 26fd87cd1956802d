#include "vek_office/screens/inbox/inbox_parts.h"

#include "vek_office/core/records/human_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vek {

QString _short(const QString &text, int limit)
{
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat = flat.trimmed();
    if (flat.size() <= limit)
        return flat;
    qsizetype end = qMax(limit, 0);
    // Never split a character made of two UTF-16 units.
    if (end > 0 && flat.at(end - 1).isHighSurrogate())
        --end;
    return flat.left(end) + QStringLiteral("…");
}

QString _size(qint64 bytes)
{
    return humanSize(bytes);
}

// ---------------------------------------------------------------------------------------

WhoRow::WhoRow(VekStore &store, const Staff &staff, std::optional<QString> subtitle, QWidget *parent)
    : QWidget(parent), m_store(store), m_avatar(new StaffAvatar(&store.staffDirectory(), staff, 40, false, this)),
      m_name(new ClampText(QString(), nunito(15.5, 800), 1, this)),
      m_subtitle(new ClampText(QString(), nunito(13.5, 600), 1, this))
{
    m_subtitle->setTone(ClampText::Tone::muted);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_avatar->setCursor(Qt::PointingHandCursor);
    m_avatar->installEventFilter(this);
    set(staff, std::move(subtitle));
}

bool WhoRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_avatar && event->type() == QEvent::MouseButtonRelease && !m_staffId.isEmpty()) {
        openAgentSheet(this, m_store, m_staffId);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WhoRow::set(const Staff &staff, std::optional<QString> subtitle)
{
    m_staffId = staff.id;
    m_avatar->setStaff(staff);
    m_name->setText(staff.name);
    m_subtitle->setText(subtitle ? *subtitle : staff.role);
}

QString WhoRow::name() const
{
    return m_name->text();
}

QString WhoRow::subtitle() const
{
    return m_subtitle->text();
}

void WhoRow::keepClearRight(int pixels)
{
    QMargins margins = layout()->contentsMargins();
    margins.setRight(pixels);
    layout()->setContentsMargins(margins);
}

// ---------------------------------------------------------------------------------------

CtxLine::CtxLine(const QString &label, const QString &text, QWidget *parent)
    : ClampText(text, nunito(13.5, 600), 4, parent)
{
    setTone(Tone::muted);
    setLead(label, nunito(13.5, 800));
}

void CtxLine::set(const QString &label, const QString &text)
{
    setLead(label, nunito(13.5, 800));
    setText(text);
}

// ---------------------------------------------------------------------------------------

TintBlock::TintBlock(QString status, qreal opacity, QWidget *parent)
    : QWidget(parent), m_status(std::move(status)), m_opacity(opacity), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(14, 10, 12, 10);
    m_column->setSpacing(4);
}

void TintBlock::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    const QColor color = c.status(m_status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.setClipPath(shape);
    painter.fillRect(rect(), withAlpha(color, m_opacity));
    painter.fillRect(QRectF(0, 0, 4, height()), color);
}

} // namespace vek
