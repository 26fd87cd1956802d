#include "vek_office/screens/inbox/inbox_parts.h"

#include "vek_office/core/records/human_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/agent_sheet.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vek {

namespace {

quint64 cardRebuilds = 0;

} // namespace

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

CloseX::CloseX(std::function<void()> action, QWidget *parent) : QAbstractButton(parent)
{
    setToolTip(QStringLiteral("Уже решено — закрыть"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setAction(std::move(action));
}

void CloseX::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

void CloseX::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() && isEnabled()) {
        painter.setBrush(withAlpha(c.ink, 0.08));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
    }
    const qreal icon = 18;
    const QRectF box((width() - icon) / 2, (height() - icon) / 2, icon, icon);
    paintIcon(painter, icons::close, box, isEnabled() ? c.muted : withAlpha(c.muted, 0.45), 2);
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

// ---------------------------------------------------------------------------------------

QPushButton *cardButton(const QString &text, std::optional<IconData> icon, const char *kind, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    if (kind && *kind)
        button->setProperty("kind", QString::fromLatin1(kind));
    if (icon) {
        const IconData data = *icon;
        const bool filled = !(kind && *kind);
        VekTheme::follow(button, [button, data, filled] {
            const VekColors &c = VekTheme::vek(button);
            button->setIcon(AppIcon::pixmap(data, 18, filled ? c.surface : c.ink, 2));
        });
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

namespace {

// Fits the full text of a button into its width whenever the width changes.
class Elider final : public QObject {
public:
    explicit Elider(QPushButton *button) : QObject(button), m_button(button)
    {
        setObjectName(QStringLiteral("vekElider"));
        button->installEventFilter(this);
    }
    void setText(const QString &text)
    {
        m_text = text;
        fit();
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    void fit()
    {
        const int iconRoom = m_button->icon().isNull() ? 0 : m_button->iconSize().width() + 8;
        const int room = qMax(0, m_button->width() - iconRoom - 40);
        const QString shown = m_button->isVisible() ? m_button->fontMetrics().elidedText(m_text, Qt::ElideRight, room) : m_text;
        if (shown != m_button->text())
            m_button->setText(shown);
        m_button->setToolTip(shown == m_text ? QString() : m_text);
    }
    QPushButton *m_button;
    QString m_text;
};

} // namespace

void setElidedText(QPushButton *button, const QString &text)
{
    // Elider has no meta-object of its own: found by name, not by type.
    auto *elider = static_cast<Elider *>(button->findChild<QObject *>(QStringLiteral("vekElider"), Qt::FindDirectChildrenOnly));
    if (!elider)
        elider = new Elider(button);
    elider->setText(text);
}

void fillButton(QPushButton *button, std::function<QColor(const VekColors &)> fill,
                std::function<QColor(const VekColors &)> ink, std::optional<IconData> icon)
{
    VekTheme::follow(button, [button, fill = std::move(fill), ink = std::move(ink), icon] {
        const VekColors &c = VekTheme::vek(button);
        const QColor back = fill(c);
        const QColor text = ink(c);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                             "QPushButton:hover { background: %3; }"
                                             "QPushButton:disabled { background: %4; color: %5; }")
                                  .arg(back.name(QColor::HexArgb), text.name(QColor::HexArgb),
                                       shade(back, c.dark ? 1.1 : 0.92).name(QColor::HexArgb),
                                       c.line.name(QColor::HexArgb), c.muted.name(QColor::HexArgb)));
        if (icon)
            button->setIcon(AppIcon::pixmap(*icon, 18, text, 2));
    });
}

// ---------------------------------------------------------------------------------------

InboxCard::InboxCard(VekStore &store, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_store(store), m_body(new QWidget), m_column(new QVBoxLayout(m_body)),
      m_card(new VekCard(m_body, QMargins(14, 14, 14, 14), std::move(onTap)))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, CloseX::overhang, CloseX::overhang, 0);
    frame->setSpacing(0);
    frame->addWidget(m_card);
}

CloseX *InboxCard::addCloseX(std::function<void()> action)
{
    if (!m_close) {
        m_close = new CloseX(std::move(action), this);
        m_close->raise();
        m_close->move(width() - CloseX::side, 0);
    } else {
        m_close->setAction(std::move(action));
    }
    return m_close;
}

void InboxCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_close) {
        m_close->move(width() - CloseX::side, 0);
        m_close->raise();
    }
}

quint64 InboxCard::rebuilds()
{
    return cardRebuilds;
}

void InboxCard::countRebuild()
{
    ++cardRebuilds;
}

} // namespace vek
