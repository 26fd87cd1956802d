#include "vek_office/screens/page_kit/cards.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vek {

namespace {

quint64 cardRebuilds = 0;

// A thin line between the rows of a card, indented from the left.
class Divider final : public QWidget {
public:
    explicit Divider(int inset) : m_inset(inset) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect().adjusted(m_inset, 0, 0, 0), VekTheme::vek(this).line);
    }

private:
    int m_inset;
};

} // namespace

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

RefreshingCard::RefreshingCard(VekStore &store, std::function<void()> onTap, QWidget *parent)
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

CloseX *RefreshingCard::addCloseX(std::function<void()> action)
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

void RefreshingCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_close) {
        m_close->move(width() - CloseX::side, 0);
        m_close->raise();
    }
}

quint64 RefreshingCard::rebuilds()
{
    return cardRebuilds;
}

void RefreshingCard::countRebuild()
{
    ++cardRebuilds;
}

QWidget *rowsCard(const QList<QWidget *> &rows, RowGap gap)
{
    const bool lines = gap != RowGap::space;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap == RowGap::lines ? 0 : gap == RowGap::space ? 6 : 8);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (lines && i > 0)
            column->addWidget(new Divider(gap == RowGap::lines ? 14 : 0));
        column->addWidget(rows.at(i));
    }
    if (gap == RowGap::lines)
        return new VekCard(content, QMargins(0, 4, 0, 4));
    return new VekCard(content);
}

TitledRow::TitledRow(IconData icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                         bool chevron, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_icon(new AppIcon(icon, 22))
    , m_title(textLabel(title, 15.5, 800))
    , m_subtitle(textLabel(subtitle, 13.5, 600, Tone::muted))
    , m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_Hover);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // Without a subtitle the title stands alone, in the middle of the row.
    m_subtitle->setVisible(!subtitle.isEmpty());
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    if (chevron && m_onTap) {
        auto *arrow = new AppIcon(icons::chevronRight, 18);
        VekTheme::follow(arrow, [arrow] { arrow->setColor(VekTheme::vek(arrow).muted); });
        row->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    VekTheme::follow(this, [this] { setIconTone(m_iconTone); });
}

QString TitledRow::title() const { return m_title->text(); }
void TitledRow::setTitle(const QString &text)
{
    if (m_title->text() != text)
        m_title->setText(text);
}

QString TitledRow::subtitle() const { return m_subtitle->text(); }
Tone TitledRow::subtitleTone() const { return Tone(m_subtitle->property("tone").toInt()); }

void TitledRow::setSubtitle(const QString &text, Tone tone)
{
    if (m_subtitle->text() != text)
        m_subtitle->setText(text);
    m_subtitle->setVisible(!text.isEmpty());
    setTone(m_subtitle, tone);
}

void TitledRow::setIconTone(Tone tone)
{
    m_iconTone = tone;
    m_icon->setColor(toneColor(VekTheme::vek(this), tone));
}

void TitledRow::tap()
{
    if (m_onTap && isEnabled())
        m_onTap();
}

void TitledRow::paintEvent(QPaintEvent *)
{
    if (!m_onTap || !m_hovered)
        return;
    QPainter p(this);
    p.fillRect(rect(), withAlpha(VekTheme::vek(this).ink, 0.04));
}

void TitledRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void TitledRow::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
        tap();
    else
        QWidget::keyPressEvent(event);
}

void TitledRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TitledRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace vek
