#include "vek_office/widgets/toast.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace vek {

namespace {

constexpr int motionMs = 220;
constexpr int maxWidth = 520;
constexpr int sideInset = 12;
constexpr int topInset = 8;
constexpr int toastPadX = 16;
constexpr int padY = 12;
constexpr int maxLines = 4;
constexpr qreal radius = 14;

QFont toastFont()
{
    return nunito(15, 700);
}

// The process-wide toast: one host, one chip on screen, one pending hide.
struct ToastState {
    QPointer<QWidget> host;
    QPointer<ToastView> view;
    QPointer<Alarm> timer;
    QString lastText;
};

ToastState &state()
{
    static ToastState s;
    return s;
}

} // namespace

ToastView::ToastView(const QString &text, QWidget *host) : QWidget(host), m_text(text), m_motion(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    host->installEventFilter(this);
    m_motion->setDuration(motionMs);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toReal();
        place();
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        if (m_leaving)
            deleteLater();
    });
    place();
    show();
    raise();
    m_motion->start();
}

void ToastView::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    place();
    update();
}

void ToastView::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motion->setDirection(QAbstractAnimation::Backward);
    if (m_motion->state() != QAbstractAnimation::Running)
        m_motion->start();
}

ToastView::Laid ToastView::laidOut() const
{
    const QFont font = toastFont();
    const QFontMetricsF metrics(font);
    const QWidget *host = parentWidget();
    const int band = std::max(0, host->width() - 2 * sideInset);
    const qreal width = std::max(0, std::min(band, maxWidth) - 2 * toastPadX);
    Laid out;
    // Line breaks in the text are line breaks on the chip.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString shown = m_text.mid(line.textStart(), line.textLength()).trimmed();
        if (out.lines.size() == maxLines - 1) {
            // The last line takes all the rest, cut with an ellipsis.
            shown = metrics.elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        }
        out.lines << shown;
        out.width = std::max(out.width, std::min(width, metrics.horizontalAdvance(shown)));
        if (out.lines.size() == maxLines)
            break;
    }
    layout.endLayout();
    return out;
}

QStringList ToastView::lines() const
{
    return laidOut().lines;
}

QRectF ToastView::chipRect() const
{
    return QRectF(rect()).adjusted(6, 2, -6, -8);
}

void ToastView::place()
{
    const Laid laid = laidOut();
    const QFontMetricsF metrics(toastFont());
    const int lineHeight = int(std::ceil(metrics.lineSpacing()));
    const int width = int(std::ceil(laid.width)) + 2 * toastPadX;
    const int height = int(laid.lines.size()) * lineHeight + 2 * padY;
    // Centred in the band below the top edge; it slides down from 0.6 of its height above.
    const int x = (parentWidget()->width() - width) / 2;
    const int y = topInset - int((1.0 - m_t) * 0.6 * height);
    // A margin around the chip leaves room for its shadow.
    setGeometry(QRect(x, y, width, height).adjusted(-6, -2, 6, 8));
    raise();
}

void ToastView::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(m_t, 0.0, 1.0));
    const QRectF chip = chipRect();
    // A soft raised shadow.
    for (int i = 1; i <= 4; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(chip.adjusted(-i * 0.8, i * 0.6, i * 0.8, i * 1.4), radius + i, radius + i);
        painter.fillPath(shadow, QColor(0, 0, 0, 14));
    }
    QPainterPath body;
    body.addRoundedRect(chip, radius, radius);
    painter.fillPath(body, c.ink);
    painter.setFont(toastFont());
    painter.setPen(c.surface);
    const QFontMetricsF metrics(painter.font());
    const qreal lineHeight = std::ceil(metrics.lineSpacing());
    qreal y = chip.top() + padY;
    for (const QString &line : laidOut().lines) {
        painter.drawText(QRectF(chip.left() + toastPadX, y, chip.width() - 2 * toastPadX, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void ToastView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT tapped();
}

bool ToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QWidget::eventFilter(watched, event);
}

void Toast::setHost(QWidget *host)
{
    state().host = host;
}

ToastView *Toast::visible()
{
    return state().view;
}

QString Toast::cleaned(const QString &text)
{
    static const QRegularExpression prefix(QStringLiteral("^(Exception|VekApiError[^:]*): "));
    QString out = text;
    out.remove(prefix);
    return out.trimmed();
}

void Toast::hide()
{
    ToastState &s = state();
    delete s.timer;
    s.lastText.clear();
    // The leaving chip is no longer the toast: a new call makes a new one while it exits.
    if (ToastView *view = s.view.data()) {
        s.view = nullptr;
        view->leave();
    }
}

void toast(const QString &text, int durationMs)
{
    ToastState &s = state();
    if (!s.host)
        return;
    const QString clean = Toast::cleaned(text);
    if (clean.isEmpty())
        return;
    delete s.timer;
    s.timer = Clock::get()->alarm(durationMs, s.host);
    QObject::connect(s.timer, &Alarm::rang, s.host, [] { Toast::hide(); });
    if (s.view) {
        if (clean != s.lastText)
            s.view->setText(clean);
        s.lastText = clean;
        return;
    }
    s.lastText = clean;
    s.view = new ToastView(clean, s.host);
    QObject::connect(s.view, &ToastView::tapped, s.host, [] { Toast::hide(); });
}

} // namespace vek
