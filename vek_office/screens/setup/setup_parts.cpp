#include "vek_office/screens/setup/setup_parts.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>

namespace vek {

QColor toneColor(const VekColors &colors, Tone tone)
{
    switch (tone) {
    case Tone::muted:
        return colors.muted;
    case Tone::red:
        return colors.red;
    case Tone::green:
        return colors.green;
    case Tone::amber:
        return colors.amber;
    case Tone::ink:
        break;
    }
    return colors.ink;
}

QLabel *setupLabel(const QString &text, qreal size, int weight, Tone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(nunito(size, weight));
    label->setProperty("tone", int(tone));
    VekTheme::follow(label, [label] {
        VekTheme::setTextColor(label, toneColor(VekTheme::vek(label), Tone(label->property("tone").toInt())));
    });
    return label;
}

void setTone(QLabel *label, Tone tone)
{
    if (label->property("tone").toInt() == int(tone))
        return;
    label->setProperty("tone", int(tone));
    VekTheme::setTextColor(label, toneColor(VekTheme::vek(label), tone));
}

QLabel *setupTitle(const QString &text, qreal size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(display(size));
    return label;
}

SetupButton::SetupButton(const QString &text, std::optional<IconData> icon, const char *kind, int height, Busy busyShows,
                         QWidget *parent)
    : QPushButton(text, parent)
    , m_label(text)
    , m_icon(icon)
    , m_kind(QString::fromLatin1(kind ? kind : ""))
    , m_busyShows(busyShows)
    , m_ring(new Spinner(busyShows == Busy::icon ? 18 : 20, busyShows == Busy::icon ? 2.4 : 2.2, std::nullopt, this))
{
    setCursor(Qt::PointingHandCursor);
    if (!m_kind.isEmpty())
        setProperty("kind", m_kind);
    if (height > 0)
        setFixedHeight(height);
    setIconSize(QSize(18, 18));
    m_ring->hide();
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    VekTheme::follow(this, [this] { restyle(); });
}

void SetupButton::restyle()
{
    const VekColors &c = VekTheme::vek(this);
    const QColor fg = m_kind.isEmpty() ? c.surface : c.ink;
    m_ring->setColor(m_kind.isEmpty() ? (m_busy ? c.muted : c.surface) : c.muted);
    if (m_icon && !(m_busy && m_busyShows == Busy::icon))
        setIcon(AppIcon::pixmap(*m_icon, 18, isEnabled() ? fg : c.muted, 2, devicePixelRatioF()));
    else
        setIcon(QIcon());
}

void SetupButton::setLabel(const QString &text)
{
    m_label = text;
    if (!(m_busy && m_busyShows == Busy::label))
        setText(text);
}

void SetupButton::setIconData(std::optional<IconData> icon)
{
    m_icon = icon;
    restyle();
}

void SetupButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy && m_allowed);
    setText(busy && m_busyShows == Busy::label ? QString() : m_label);
    m_ring->setVisible(busy);
    restyle();
    place();
}

void SetupButton::setAllowed(bool allowed)
{
    m_allowed = allowed;
    setEnabled(allowed && !m_busy);
    restyle();
}

void SetupButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    place();
}

void SetupButton::place()
{
    const QSize ring = m_ring->size();
    if (m_busyShows == Busy::label) {
        m_ring->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
        return;
    }
    // Where the icon would be: left of the centred label.
    const int textWidth = fontMetrics().horizontalAdvance(m_label);
    const int x = (width() - textWidth - ring.width() - 8) / 2;
    m_ring->move(std::max(8, x), (height() - ring.height()) / 2);
}

SetupColumn setupColumn(int maxWidth, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(20, 24, 20, 24);
    outer->addStretch(1);
    auto *inner = new QWidget;
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addWidget(inner, 100);
    outer->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false); // setWidget turns it on
    return {scroll, column};
}

void paintPageBackground(QWidget *page)
{
    QPainter painter(page);
    painter.fillRect(page->rect(), VekTheme::vek(page).bg);
}

QString shownText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VekApiError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("неизвестная ошибка");
}

bool openAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        return false;
    Browser *browser = Browser::get();
    return browser && browser->open(url);
}

} // namespace vek
