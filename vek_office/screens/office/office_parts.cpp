#include "vek_office/screens/office/office_parts.h"

#include "vek_office/widgets/theme.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// text laid out at width in at most lines lines, the last one cut with an ellipsis.
QStringList clampLines(const QString &text, const QFont &font, qreal width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == lines - 1) {
            out.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

} // namespace

ClockTween::ClockTween(qint64 ms, QEasingCurve::Type ease, std::function<void()> onFrame, QObject *parent)
    : QObject(parent)
    , m_ms(std::max<qint64>(ms, 1))
    , m_ease(ease)
    , m_onFrame(std::move(onFrame))
{
}

void ClockTween::start(qreal from, qreal to)
{
    m_from = from;
    m_to = to;
    m_startMs = Clock::get()->nowMs();
    m_running = from != to;
    delete m_alarm.data();
    if (m_running)
        schedule();
    if (m_onFrame)
        m_onFrame();
}

void ClockTween::jump(qreal to)
{
    const bool changed = m_running || to != m_to;
    m_from = m_to = to;
    m_running = false;
    delete m_alarm.data();
    if (changed && m_onFrame)
        m_onFrame();
}

qreal ClockTween::value() const
{
    if (!m_running)
        return m_to;
    const qreal t = std::clamp(qreal(Clock::get()->nowMs() - m_startMs) / qreal(m_ms), 0.0, 1.0);
    return m_from + (m_to - m_from) * m_ease.valueForProgress(t);
}

bool ClockTween::running() const
{
    return m_running && Clock::get()->nowMs() - m_startMs < m_ms;
}

void ClockTween::schedule()
{
    // The last frame falls on the end itself.
    const qint64 left = m_startMs + m_ms - Clock::get()->nowMs();
    m_alarm = Clock::get()->alarm(std::clamp<qint64>(left, 0, frameMs), this);
    connect(m_alarm, &Alarm::rang, this, [this] {
        if (Alarm *rung = m_alarm.data()) {
            m_alarm = nullptr;
            rung->deleteLater();
        }
        if (!running())
            m_running = false;
        else
            schedule();
        if (m_onFrame)
            m_onFrame();
    });
}

QColor officeColour(const VekColors &c, const QString &name)
{
    if (name == u"accent")
        return c.accent;
    if (name == u"muted")
        return c.muted;
    return c.status(name);
}

CardBtn::CardBtn(IconData icon, const QString &label, bool filled, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_filled(filled)
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(38, 38);
}

void CardBtn::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_filled ? Qt::NoPen : QPen(c.line, 1.2));
    p.setBrush(m_filled ? QBrush(c.line) : Qt::NoBrush);
    p.drawEllipse(disc);
    paintIcon(p, m_icon, QRectF(10, 10, 18, 18), m_filled ? c.muted : c.ink);
}

DeptChip::DeptChip(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(nunito(13.5, 700));
}

void DeptChip::set(const QString &label, std::optional<QColor> colour, std::optional<IconData> icon, bool selected,
                   bool dot)
{
    const bool sized = label != text() || icon.has_value() != m_icon.has_value() || dot != m_dot;
    const bool same = !sized && colour == m_colour && selected == m_selected;
    setText(label);
    setAccessibleName(label);
    m_colour = colour;
    m_icon = icon;
    m_selected = selected;
    m_dot = dot;
    if (sized)
        updateGeometry();
    if (!same)
        update();
}

QSize DeptChip::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    return {14 + 14 + 8 + text + (m_dot ? 14 : 0) + 14, 40};
}

void DeptChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    const qreal ratio = devicePixelRatioF();
    const LookOf look{text(),
                      font(),
                      size(),
                      ratio,
                      m_selected,
                      m_dot,
                      m_colour ? m_colour->rgba() : 0,
                      m_icon ? static_cast<const void *>(m_icon->data()) : nullptr,
                      c.ink.rgba(),
                      c.line.rgba(),
                      c.surface.rgba(),
                      c.accent.rgba()};
    if (look != m_lookOf) {
        m_look = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_look.setDevicePixelRatio(ratio);
        m_look.fill(Qt::transparent);
        QPainter painter(&m_look);
        paintLook(painter);
        m_lookOf = look;
    }
    QPainter(this).drawImage(QPointF(0, 0), m_look);
}

void DeptChip::paintLook(QPainter &p)
{
    const VekColors &c = VekTheme::vek(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? c.ink : c.line, 1));
    p.setBrush(m_selected ? c.ink : withAlpha(c.surface, 0.9));
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    const QColor ink = m_selected ? c.surface : c.ink;
    qreal x = 14;
    const qreal mid = height() / 2.0;
    if (m_icon) {
        paintIcon(p, *m_icon, QRectF(x, mid - 8, 16, 16), ink);
    } else if (m_colour) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
        p.setBrush(*m_colour);
        p.drawRoundedRect(QRectF(x + 1, mid - 6, 12, 12), 3, 3);
    }
    x += 22;
    p.setPen(ink);
    p.setFont(font());
    const int textWidth = fontMetrics().horizontalAdvance(text());
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(x + textWidth + 10, mid), 4, 4);
    }
}

ColourMark::ColourMark(QColor colour, int side, bool square, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_square(square)
{
    setFixedSize(side, side);
}

void ColourMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_square ? QPen(QColor(0, 0, 0, 90), 0.8) : Qt::NoPen);
    p.setBrush(m_colour);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_square ? width() / 4.0 : width() / 2.0;
    p.drawRoundedRect(r, radius, radius);
}

FeedToast::FeedToast(std::function<void(const QString &)> onAgent, QWidget *parent)
    : QWidget(parent)
    , m_onAgent(std::move(onAgent))
    , m_fade(fadeMs, QEasingCurve::Linear, [this] { frame(); }, this)
{
    setObjectName(QStringLiteral("feedToast"));
    setFont(nunito(13.5, 700));
    m_fade.jump(1);
    hide();
}

void FeedToast::set(const std::optional<FeedEvent> &event, bool animate)
{
    // The panel is keyed by the line's time: the same line again changes nothing.
    if (event.has_value() == m_event.has_value() && (!event || event->at == m_event->at)) {
        if (event && event->text != m_event->text) {
            m_event = event;
            update();
        }
        return;
    }
    m_leaving = animate && isVisible() ? m_event : std::nullopt;
    m_event = event;
    setCursor(event && event->agentId ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (animate && (m_event || m_leaving))
        m_fade.start(0, 1);
    else
        m_fade.jump(1);
    frame();
}

QString FeedToast::leavingText() const
{
    return m_leaving && m_fade.running() ? m_leaving->text : QString();
}

void FeedToast::frame()
{
    if (!m_fade.running())
        m_leaving.reset();
    const bool visible = m_event || m_leaving;
    if (visible != isVisible())
        setVisible(visible);
    updateGeometry();
    update();
    Q_EMIT resized();
}

int FeedToast::panelHeight(const FeedEvent &event, int width) const
{
    const int lines = int(clampLines(event.text, font(), width - 28, 2).size());
    return 20 + std::max(1, lines) * QFontMetrics(font()).lineSpacing();
}

int FeedToast::heightForWidth(int width) const
{
    int height = 20 + QFontMetrics(font()).lineSpacing();
    for (const std::optional<FeedEvent> *event : {&m_event, &m_leaving})
        if (*event)
            height = std::max(height, panelHeight(**event, width));
    return height;
}

QSize FeedToast::sizeHint() const
{
    return {300, heightForWidth(width() > 0 ? width() : 300)};
}

void FeedToast::paintPanel(QPainter &p, const FeedEvent &event, qreal opacity) const
{
    const VekColors &c = VekTheme::vek(this);
    const int h = panelHeight(event, width());
    const QRectF panel(0, (height() - h) / 2.0, width(), h);
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRoundedRect(panel, 16, 16);
    p.setPen(c.surface);
    p.setFont(font());
    const int step = QFontMetrics(font()).lineSpacing();
    qreal y = panel.top() + 10;
    for (const QString &line : clampLines(event.text, font(), width() - 28, 2)) {
        p.drawText(QRectF(14, y, width() - 28, step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

void FeedToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal f = m_fade.value();
    if (m_leaving)
        paintPanel(p, *m_leaving, 1 - f);
    if (m_event)
        paintPanel(p, *m_event, f);
}

void FeedToast::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_event && m_event->agentId && event->button() == Qt::LeftButton)
        m_onAgent(*m_event->agentId);
}

namespace {

struct Segment {
    OfficeMode mode;
    const char *label;
    const IconData *icon;
};

const Segment segmentsOf[] = {{OfficeMode::iso, "Изометрия", &icons::cube},
                              {OfficeMode::top, "Сверху", &icons::grid},
                              {OfficeMode::list, "Список", &icons::list}};

// One segment: its fill runs to 1 over the switch's fill time when it is chosen, and
// back to 0 when another is.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(const Segment &segment, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(*segment.icon)
        , m_fill(ModeSwitch::fillMs, QEasingCurve::InOutQuad, [this] { update(); }, this)
    {
        const QString label = QString::fromUtf8(segment.label);
        setToolTip(label);
        setAccessibleName(QStringLiteral("Вид: ") + label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 36);
    }
    void choose(bool on, bool animate)
    {
        const qreal to = on ? 1.0 : 0.0;
        if (on == isChecked() && m_fill.target() == to)
            return;
        setChecked(on);
        if (animate)
            m_fill.startTo(to);
        else
            m_fill.jump(to);
        QAccessibleStateChangeEvent event(this, [] {
            QAccessible::State state;
            state.checked = true;
            return state;
        }());
        QAccessible::updateAccessibility(&event);
    }
    qreal fill() const { return m_fill.value(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        const qreal f = m_fill.value();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (f >= 1) {
            // The chosen segment, repainted with the frosting behind it, copies its fill from
            // a picture: filled afresh, its rounded edge's spans go through the raster
            // engine's threads.
            p.drawImage(QPointF(0, 0), chosenFill(withAlpha(c.ink, 0.88), devicePixelRatioF()));
        } else if (f > 0) {
            fillShape(p, withAlpha(c.ink, 0.88 * f));
        }
        paintIcon(p, m_icon, QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), lerp(c.muted, c.surface, f));
    }

private:
    void fillShape(QPainter &p, const QColor &colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    const QImage &chosenFill(const QColor &colour, qreal ratio)
    {
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_chosen.size() != pixels || m_chosen.devicePixelRatio() != ratio || m_chosenColour != colour) {
            m_chosen = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_chosen.setDevicePixelRatio(ratio);
            m_chosen.fill(Qt::transparent);
            QPainter p(&m_chosen);
            p.setRenderHint(QPainter::Antialiasing);
            fillShape(p, colour);
            m_chosenColour = colour;
        }
        return m_chosen;
    }

    IconData m_icon;
    ClockTween m_fill;
    QImage m_chosen;
    QColor m_chosenColour;
};

} // namespace

ModeSwitch::ModeSwitch(const Frost *frost, std::function<void(OfficeMode)> onPick, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QWidget;
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    for (const Segment &segment : segmentsOf) {
        auto *button = new SegmentButton(segment, row);
        const OfficeMode mode = segment.mode;
        connect(button, &QAbstractButton::clicked, this, [this, button, mode, onPick] {
            button->setChecked(m_mode == mode); // the state moves with setMode
            if (onPick)
                onPick(mode);
        });
        box->addWidget(button);
        m_segments.append(button);
    }
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FrostPill(row, 23, QMargins(4, 4, 4, 4), frost));
    static_cast<SegmentButton *>(m_segments.first())->choose(true, false);
}

void ModeSwitch::setMode(OfficeMode mode)
{
    m_mode = mode;
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<SegmentButton *>(m_segments.at(i))->choose(segmentsOf[i].mode == mode, isVisible());
}

qreal ModeSwitch::fill(int segment) const
{
    return static_cast<const SegmentButton *>(m_segments.at(segment))->fill();
}

} // namespace vek
