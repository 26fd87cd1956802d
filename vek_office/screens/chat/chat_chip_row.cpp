#include "vek_office/screens/chat/chat_chip_row.h"

#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace vek {

namespace {

// A quick chip, 36 pixels high with its border, in a look of its own (colours, border)
// over the outlined button's. The height goes in the chip's own sheet: the theme's
// minimum button height would otherwise win over a fixed height at every polish.
QPushButton *chipButton(const QString &label, QWidget *parent, const QString &look = {})
{
    auto *chip = new QPushButton(label, parent);
    setButtonKind(chip, ButtonKind::outlined);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 34px; max-height: 34px; border-width: 1px; %1 }").arg(look));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// The row's content: as wide as its chips want, whatever minimums they carry. Under the
// app's style sheet every push button gets an explicit minimum width (its min-width and
// padding) at each polish, and a layout honours that minimum rather than the size hint,
// so a scroll area that grows its widget only to the layout's minimum would squeeze the
// chips to fit its width. Its height is the viewport's, the chips centred in it, so a
// scroll bar along the bottom takes room from the margins, not from the chips.
class ChipStrip final : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return {sizeHint().width(), 0}; }
    QSize sizeHint() const override { return {layout()->totalSizeHint().width(), 0}; }
};

} // namespace

ChatChipRow::ChatChipRow(RecentPhoto *photo, std::function<void()> addRecent, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(52);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto *chips = new ChipStrip(this);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(14, 0, 14, 0);
    m_chipRow->setSpacing(8);
    setWidget(chips);
    chips->setAutoFillBackground(false); // setWidget turns it on: the chat's colour shows between the chips
    m_photoChip = new RecentPhotoChip(photo, std::move(addRecent), chips);
    m_photoChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_photoChip->installEventFilter(this);
    m_chipRow->addWidget(m_photoChip);
}

// A vertical wheel (or a sideways swipe) moves the row sideways.
void ChatChipRow::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    QScrollBar *bar = horizontalScrollBar();
    if (bar->maximum() == 0) {
        event->ignore();
        return;
    }
    bar->setValue(bar->value() - (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()));
    event->accept();
}

// A chip that takes the keyboard focus comes into view, however the focus got there.
bool ChatChipRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *chip = qobject_cast<QWidget *>(watched); chip && chip->parentWidget() == widget())
            ensureWidgetVisible(chip, 14, 0);
    return QScrollArea::eventFilter(watched, event);
}

// Tab goes through the chips in the order they stand.
void ChatChipRow::chain()
{
    QWidget *previous = nullptr;
    for (int i = 0; i < m_chipRow->count(); ++i)
        if (QWidget *chip = m_chipRow->itemAt(i)->widget()) {
            if (previous)
                QWidget::setTabOrder(previous, chip);
            previous = chip;
        }
}

void ChatChipRow::setUploading(bool uploading)
{
    m_photoChip->setHeld(uploading);
}

void ChatChipRow::setChips(const QList<QuickAction> &quick, bool browser)
{
    QString signature = browser ? QStringLiteral("b|") : QStringLiteral("-|");
    for (const QuickAction &a : quick)
        signature += a.kind + QLatin1Char('\x1f') + a.label + QLatin1Char('\x1f') + a.prompt + QLatin1Char('\x1e');
    if (signature == m_chipSignature)
        return;
    m_chipSignature = signature;
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        if (item->widget() && item->widget() != m_photoChip)
            item->widget()->deleteLater();
        delete item;
    }
    const VekColors &c = VekTheme::vek(this);
    if (browser) {
        auto *chip = chipButton(QStringLiteral("Смотреть браузер"), m_chipRow->parentWidget(),
                                QStringLiteral("color: %1;").arg(c.accent.name()));
        chip->setIcon(QIcon(AppIcon::pixmap(icons::eye, 18, c.accent)));
        connect(chip, &QPushButton::clicked, this, [this] {
            if (onBrowser)
                onBrowser();
        });
        chip->installEventFilter(this);
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addWidget(m_photoChip);
    for (const QuickAction &a : quick) {
        const bool next = a.kind == QLatin1String("next");
        auto *chip = chipButton(a.label, m_chipRow->parentWidget(),
                                next ? QStringLiteral("background: %1; color: %2; border-color: %1;")
                                           .arg(c.accent.name(), c.onAccent.name())
                                     : QString());
        if (next)
            chip->setIcon(QIcon(AppIcon::pixmap(icons::arrowRight, 18, c.onAccent)));
        chip->installEventFilter(this);
        const std::optional<QString> label = next ? std::nullopt : std::optional<QString>(a.label);
        connect(chip, &QPushButton::clicked, this, [this, prompt = a.prompt, label] {
            if (onQuick)
                onQuick(prompt, label);
        });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
    chain();
}

QStringList ChatChipRow::labels() const
{
    QStringList out;
    for (int i = 0; i < m_chipRow->count(); ++i)
        if (auto *chip = qobject_cast<QPushButton *>(m_chipRow->itemAt(i)->widget()))
            out.append(chip->text());
    return out;
}

} // namespace vek
