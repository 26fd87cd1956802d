#include "vek_office/screens/dialogs/limits.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/glass.h"
#include "vek_office/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// The start of 2000: the first load always goes out.
constexpr qint64 longAgoMs = 946'684'800'000;

struct LimitsState {
    std::optional<LimitsReading> reading;
    qint64 atMs = longAgoMs;
};

LimitsState &state()
{
    static LimitsState s;
    return s;
}

void setReading(LimitsReading reading)
{
    state().reading = std::move(reading);
    Q_EMIT Limits::changes().changed();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The reading

std::optional<Limit> Limit::from(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto used = value.find("used");
    if (used == value.end() || !used->is_number())
        return std::nullopt;
    Limit limit;
    // Out of range (or not finite) the share still lies within 0 to 100.
    const double share = used->get<double>();
    limit.used = std::isnan(share) ? 0 : int(std::clamp(std::trunc(share), 0.0, 100.0));
    const auto resets = value.find("resetsAt");
    const QString text = resets == value.end() ? QString() : textFormOf(*resets);
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (at.isValid())
        limit.resetsAt = at.toLocalTime();
    return limit;
}

std::optional<Limit> LimitsReading::fuller() const
{
    if (five && week)
        return week->used > five->used ? week : five;
    return five ? five : week;
}

const std::optional<LimitsReading> &Limits::now()
{
    return state().reading;
}

Notifier &Limits::changes()
{
    static Notifier notifier;
    return notifier;
}

void Limits::reset()
{
    state() = LimitsState();
    Q_EMIT changes().changed();
}

QCoro::Task<> Limits::load(VekStore &store, bool force)
{
    const qint64 nowMs = Clock::get()->nowMs();
    if (!force && nowMs - state().atMs < minGapMs)
        co_return;
    // Counted from the start of the load, so a failed load also counts.
    state().atMs = nowMs;
    const VekApi api = store.api;
    Query query;
    if (force)
        query << std::pair(QStringLiteral("fresh"), QStringLiteral("1"));
    try {
        const Json reply = co_await api.get(QStringLiteral("/api/limits"), query);
        if (!reply.is_object())
            throw NetError(QStringLiteral("ответ о лимитах не того вида"));
        LimitsReading reading;
        reading.five = Limit::from(reply.value("fiveHour", Json()));
        reading.week = Limit::from(reply.value("week", Json()));
        setReading(std::move(reading));
    } catch (...) {
        LimitsReading reading;
        reading.error = failureText(std::current_exception());
        if (const auto &before = state().reading) {
            reading.five = before->five;
            reading.week = before->week;
        }
        setReading(std::move(reading));
    }
}

QColor Limits::colorOf(int used, const VekColors &colors)
{
    if (used < 70)
        return colors.green;
    return used < 90 ? colors.amber : colors.red;
}

QString Limits::_left(const std::optional<QDateTime> &resetsAt)
{
    if (!resetsAt)
        return {};
    const qint64 d = resetsAt->toMSecsSinceEpoch() - Clock::get()->nowMs();
    if (d < 0)
        return QStringLiteral("обновится сейчас");
    const qint64 h = d / 3'600'000;
    if (h >= 24) {
        static const char *const days[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
        const QDateTime local = resetsAt->toLocalTime();
        return QStringLiteral("обновится %1 в %2")
            .arg(QString::fromUtf8(days[local.date().dayOfWeek() - 1]), local.time().toString(QStringLiteral("HH:mm")));
    }
    const qint64 m = d / 60'000;
    if (h == 0)
        return QStringLiteral("обновится через %1 мин").arg(m);
    return QStringLiteral("обновится через %1 ч %2 мин").arg(h).arg(m % 60);
}

// ---------------------------------------------------------------------------------------
// The gauge and its button

namespace {
constexpr int ring = 20;
constexpr int ringGap = 6;
} // namespace

LimitsGauge::LimitsGauge(QWidget *parent) : QWidget(parent)
{
    setFont(nunito(14, 800));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LimitsGauge::setUsed(int used)
{
    m_used = used;
    updateGeometry();
    update();
}

QString LimitsGauge::text() const
{
    return QStringLiteral("%1%").arg(m_used);
}

QSize LimitsGauge::sizeHint() const
{
    return {int(std::ceil(ring + ringGap + QFontMetricsF(font()).horizontalAdvance(text()))), ring};
}

void LimitsGauge::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = (height() - ring) / 2.0;
    const QRectF circle(1.5, top + 1.5, ring - 3, ring - 3);
    painter.setPen(QPen(c.line, 3));
    painter.drawEllipse(circle);
    const qreal share = std::clamp(m_used / 100.0, 0.0, 1.0);
    if (share > 0) {
        painter.setPen(QPen(Limits::colorOf(m_used, c), 3, Qt::SolidLine, Qt::FlatCap));
        // From the top, clockwise.
        painter.drawArc(circle, 90 * 16, -int(std::lround(share * 360 * 16)));
    }
    painter.setPen(c.ink);
    painter.setFont(font());
    painter.drawText(QRectF(ring + ringGap, 0, width() - ring - ringGap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

LimitsButton::LimitsButton(VekStore &store, Frame frame, QWidget *parent)
    : QWidget(parent), m_store(store), m_gauge(new LimitsGauge), m_frame(nullptr)
{
    setObjectName(QStringLiteral("LimitsButton"));
    setToolTip(QStringLiteral("Лимиты Claude"));
    if (!frame) {
        frame = [](QWidget *content, std::function<void()> onTap) -> QWidget * {
            return new Glass(content, 19, QMargins(12, 0, 14, 0), std::move(onTap), false, std::nullopt, 38);
        };
    }
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_frame = frame(m_gauge, [this] { tap(); });
    box->addWidget(m_frame);
    connect(&Limits::changes(), &Notifier::changed, this, &LimitsButton::follow);
    follow();
    Limits::load(m_store);
    poll();
}

void LimitsButton::tap()
{
    showLimitsSheet(this, m_store);
}

void LimitsButton::poll()
{
    // Every 60 s, for as long as the button lives; the 50-s rule still applies.
    m_poll = Clock::get()->alarm(Limits::pollMs, this);
    connect(m_poll, &Alarm::rang, this, [this] {
        Limits::load(m_store);
        poll();
    });
}

void LimitsButton::follow()
{
    const auto &reading = Limits::now();
    const std::optional<Limit> shown = reading ? reading->fuller() : std::nullopt;
    m_frame->setVisible(shown.has_value());
    if (shown)
        m_gauge->setUsed(shown->used);
}

// ---------------------------------------------------------------------------------------
// The card

namespace {

// A straight bar filled to a share, with round corners.
class LimitBar final : public QWidget {
public:
    LimitBar()
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setUsed(int used)
    {
        m_used = used;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(track, c.line);
        painter.setClipPath(track);
        const qreal filled = width() * std::clamp(m_used / 100.0, 0.0, 1.0);
        painter.fillRect(QRectF(0, 0, filled, height()), Limits::colorOf(m_used, c));
    }

private:
    int m_used = 0;
};

class LimitRow final : public QWidget {
public:
    explicit LimitRow(const QString &label) : m_label(new QLabel(label)), m_percent(new QLabel), m_bar(new LimitBar), m_left(new QLabel)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 14);
        column->setSpacing(0);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        m_label->setFont(nunito(15.5, 800));
        m_percent->setFont(nunito(15.5, 800));
        line->addWidget(m_label, 1);
        line->addWidget(m_percent);
        column->addLayout(line);
        column->addSpacing(6);
        column->addWidget(m_bar);
        column->addSpacing(4);
        m_left->setFont(nunito(13, 600));
        column->addWidget(m_left);
        VekTheme::follow(this, [this] { restyle(); });
    }

    void setLimit(const Limit &limit)
    {
        m_used = limit.used;
        m_percent->setText(QStringLiteral("%1%").arg(limit.used));
        m_bar->setUsed(limit.used);
        m_left->setText(Limits::_left(limit.resetsAt));
        m_left->setVisible(!m_left->text().isEmpty());
        restyle();
    }

    QString summary() const
    {
        return (m_label->text() + QLatin1Char(' ') + m_percent->text() + QLatin1Char(' ') + m_left->text()).trimmed();
    }

private:
    void restyle()
    {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_label, c.ink);
        VekTheme::setTextColor(m_percent, Limits::colorOf(m_used, c));
        VekTheme::setTextColor(m_left, c.muted);
    }

    QLabel *m_label;
    QLabel *m_percent;
    LimitBar *m_bar;
    QLabel *m_left;
    int m_used = 0;
};

} // namespace

LimitsCard::LimitsCard(VekStore &store, QWidget *parent)
    : QWidget(parent), m_message(new QLabel), m_five(new LimitRow(QStringLiteral("За 5 часов"))),
      m_week(new LimitRow(QStringLiteral("За неделю")))
{
    setObjectName(QStringLiteral("LimitsCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addWidget(m_five);
    column->addWidget(m_week);
    VekTheme::follow(m_message, [this] { VekTheme::setTextColor(m_message, VekTheme::vek(this).muted); });
    connect(&Limits::changes(), &Notifier::changed, this, &LimitsCard::follow);
    follow();
    Limits::load(store);
}

QString LimitsCard::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

QStringList LimitsCard::rows() const
{
    QStringList out;
    for (QWidget *row : {m_five, m_week})
        if (!row->isHidden())
            out << static_cast<LimitRow *>(row)->summary();
    return out;
}

void LimitsCard::follow()
{
    const auto &reading = Limits::now();
    const bool bars = reading && reading->hasWindows();
    m_message->setVisible(!bars);
    if (!reading) {
        m_message->setText(QStringLiteral("Узнаю лимиты…"));
        m_message->setFont(nunito(14.5, 700));
        m_message->setContentsMargins(12, 12, 12, 12);
    } else if (!bars) {
        m_message->setText(QStringLiteral("Лимиты не получены: ") + reading->error.value_or(QStringLiteral("нет данных")));
        m_message->setFont(nunito(14, 600));
        m_message->setContentsMargins(0, 0, 0, 0);
    }
    m_five->setVisible(bars && reading->five);
    m_week->setVisible(bars && reading->week);
    if (bars && reading->five)
        static_cast<LimitRow *>(m_five)->setLimit(*reading->five);
    if (bars && reading->week)
        static_cast<LimitRow *>(m_week)->setLimit(*reading->week);
}

BottomSheet *showLimitsSheet(QWidget *context, VekStore &store)
{
    Limits::load(store, true);
    BottomSheet::Options options;
    options.title = QStringLiteral("Лимиты Claude");
    options.padding = QMargins(20, 0, 20, 20);
    return BottomSheet::open(context, new LimitsCard(store), options);
}

} // namespace vek
