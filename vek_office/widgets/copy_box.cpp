#include "vek_office/widgets/copy_box.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/gui/icons.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vek {

namespace {

constexpr qreal glyphSize = 17;

// A flat button with a stroke icon and a short label, as the copy box wants it.
class IconLabelButton final : public QAbstractButton {
public:
    explicit IconLabelButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(nunito(13.5, 800));
    }

    void setIcon(IconData icon)
    {
        m_icon = icon;
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(12 + glyphSize + 6 + metrics.horizontalAdvance(text()) + 12)), 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
            painter.fillPath(shape, withAlpha(c.ink, isDown() ? 0.12 : 0.06));
        }
        const qreal iconTop = (height() - glyphSize) / 2;
        paintIcon(painter, m_icon, QRectF(12, iconTop, glyphSize, glyphSize), c.ink, 1.8);
        painter.setPen(c.ink);
        painter.setFont(font());
        painter.drawText(QRectF(12 + glyphSize + 6, 0, width() - (12 + glyphSize + 6), height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    IconData m_icon = icons::copy;
};

// A label lays out all it shows, several times over for a word-wrapped size: a longer text
// shows its beginning, and the button still copies it whole.
constexpr qsizetype kShownChars = 4096;

QString shownPart(const QString &text)
{
    if (text.size() <= kShownChars)
        return text;
    qsizetype cut = kShownChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("\n… ещё %1 знаков: «Скопировать» копирует весь текст").arg(text.size() - cut);
}

} // namespace

CopyBox::CopyBox(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(text), m_label(new QLabel(this)), m_button(new IconLabelButton(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(shownPart(text));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setCursor(Qt::IBeamCursor);
    m_label->setFont(nunito(15, 600));
    m_label->setContentsMargins(12, 10, 12, 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_label);
    layout->addWidget(m_button, 0, Qt::AlignRight);
    connect(m_button, &QAbstractButton::clicked, this, &CopyBox::copy);
    setCopied(false);
    VekTheme::follow(this, [this] { restyle(); });
}

void CopyBox::restyle()
{
    VekTheme::setTextColor(m_label, VekTheme::vek(this).ink);
    update();
}

void CopyBox::copy()
{
    QGuiApplication::clipboard()->setText(m_text);
    setCopied(true);
    // A later copy restarts the two seconds; the alarm dies with the box.
    delete m_reset;
    m_reset = Clock::get()->alarm(2000, this);
    connect(m_reset, &Alarm::rang, this, [this] { setCopied(false); });
}

void CopyBox::setCopied(bool copied)
{
    m_copied = copied;
    auto *button = static_cast<IconLabelButton *>(m_button);
    button->setIcon(copied ? icons::check : icons::copy);
    button->setText(copied ? QStringLiteral("Скопировано") : QStringLiteral("Скопировать"));
    button->updateGeometry();
}

void CopyBox::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(frame, c.surface2);
    painter.setPen(QPen(c.line, 1));
    painter.drawPath(frame);
}

} // namespace vek
