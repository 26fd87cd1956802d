#include "vek_office/widgets/copy_box.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/gui/icons.h"
#include "vek_office/widgets/long_words.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <optional>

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

// The box's text: selectable, wrapped even inside long words, and copied without the
// breaks that the wrapping put in (by keys, by its menu, into the selection clipboard).
// Its text is set once. A label lays its text out again for every size asked of it, and
// layouts ask for the same few while they settle: the answers are kept until the font or
// the style changes.
class BoxLabel final : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        for (const auto &[w, h] : m_heights)
            if (w == width)
                return h;
        const int height = QLabel::heightForWidth(width);
        m_heights[m_nextHeight] = {width, height};
        m_nextHeight = (m_nextHeight + 1) % m_heights.size();
        return height;
    }

    QSize sizeHint() const override
    {
        if (!m_sizeHint)
            m_sizeHint = QLabel::sizeHint();
        return *m_sizeHint;
    }

    QSize minimumSizeHint() const override
    {
        if (!m_minimumSizeHint)
            m_minimumSizeHint = QLabel::minimumSizeHint();
        return *m_minimumSizeHint;
    }

protected:
    bool event(QEvent *event) override
    {
        // What the sizes depend on: the font and the room inside the margins (a style sheet
        // that sets either sends these too; one that only colours the text changes nothing).
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
            m_heights.fill({-1, 0});
            m_sizeHint.reset();
            m_minimumSizeHint.reset();
        }
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Copy) && hasSelectedText()) {
                if (event->type() == QEvent::KeyPress)
                    QGuiApplication::clipboard()->setText(shown(selectedText()));
                event->accept();
                return true;
            }
        }
        return QLabel::event(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (hasSelectedText() && clipboard->supportsSelection())
            clipboard->setText(shown(selectedText()), QClipboard::Selection);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        const QString chosen = hasSelectedText() ? shown(selectedText()) : shown(text());
        menu.addAction(QStringLiteral("Скопировать"), this, [chosen] { QGuiApplication::clipboard()->setText(chosen); });
        menu.exec(event->globalPos());
    }

private:
    static QString shown(const QString &text) { return withoutWordBreaks(text); }

    mutable std::array<std::pair<int, int>, 4> m_heights{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}}; // width, height
    mutable std::size_t m_nextHeight = 0;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};

} // namespace

CopyBox::CopyBox(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(text), m_label(new BoxLabel(this)), m_button(new IconLabelButton(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(breakLongWords(shownPart(text)));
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
