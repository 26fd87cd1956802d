#include "vek_office/screens/settings/settings_parts.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/modal_layer.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace vek {

void showCount(TitledRow *row, int count, const QString &plain, const QString &counted)
{
    if (count > 0)
        row->setSubtitle(counted.arg(count), Tone::amber);
    else
        row->setSubtitle(plain, Tone::muted);
}

LoadView::LoadView(QWidget *content, QWidget *parent)
    : QStackedWidget(parent), m_failed(new QWidget)
{
    auto *waiting = new QWidget;
    auto *centre = new QVBoxLayout(waiting);
    centre->addStretch(1);
    centre->addWidget(new Spinner(28, 3), 0, Qt::AlignCenter);
    centre->addStretch(1);
    waiting->setMinimumHeight(160);
    new QVBoxLayout(m_failed);
    addWidget(waiting);
    addWidget(m_failed);
    addWidget(content);
}

void LoadView::showLoading()
{
    m_failure.clear();
    setCurrentIndex(0);
}

void LoadView::showFailure(const QString &text)
{
    m_failure = text;
    QLayout *box = m_failed->layout();
    clearLayout(box);
    auto *again = new BusyButton(QStringLiteral("Ещё раз"));
    again->setObjectName(QStringLiteral("retry"));
    connect(again, &QPushButton::clicked, this, &LoadView::retry);
    box->addWidget(new EmptyState(icons::netLost, QStringLiteral("Не получилось спросить офис"), text, again));
    setCurrentIndex(1);
}

void LoadView::showContent()
{
    m_failure.clear();
    setCurrentIndex(2);
}

LoadedFrame loadedFrame(QWidget *page, const QString &title, const QString &intro)
{
    const PageFrame frame = buildPageFrame(page, title, FrameLook::form(720));
    QVBoxLayout *column = frame.column;
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    list->addWidget(textLabel(intro, 14.5, 600, Tone::muted));
    auto *view = new LoadView(content);
    column->addWidget(view);
    column->addStretch(1);
    return {view, list, frame.actions};
}

void finishLayerOf(QWidget *widget, const QVariant &value)
{
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto *layer = qobject_cast<ModalLayer *>(up)) {
            layer->finish(value);
            return;
        }
}

ToneMark::ToneMark(std::optional<IconData> icon, qreal size, Tone tone, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_tone(tone)
{
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void ToneMark::setTone(Tone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

void ToneMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = toneColor(VekTheme::vek(this), m_tone);
    if (!m_icon) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0, 0, m_size, m_size));
        return;
    }
    p.drawPixmap(QPointF(0, 0), AppIcon::pixmap(*m_icon, m_size, color, 1.8, devicePixelRatioF()));
}

StepBadge::StepBadge(int number, bool done, QWidget *parent)
    : QWidget(parent), m_number(number), m_done(done)
{
    setFixedSize(28, 28);
}

void StepBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const VekColors &c = VekTheme::vek(this);
    QColor fill = m_done ? c.green : c.surface2;
    if (m_done)
        fill.setAlphaF(0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    if (m_done) {
        p.drawPixmap(QPointF(5, 5), AppIcon::pixmap(icons::check, 18, c.green, 2.2, devicePixelRatioF()));
        return;
    }
    p.setPen(c.ink);
    p.setFont(nunito(13, 800));
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

QList<Json> mapsOf(const Json &map, const char *key)
{
    QList<Json> out;
    const Json *list = member(map, key);
    if (list && list->is_array())
        for (const Json &entry : *list)
            if (entry.is_object())
                out << entry;
    return out;
}

bool trueAt(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && value->is_boolean() && value->get<bool>();
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString setupStaffName(const VekStore &store, const QString &agentId, bool sentenceStart)
{
    const Staff *staff = store.staffById(agentId);
    if (staff)
        return staff->name;
    return sentenceStart ? QStringLiteral("Сотрудник") : QStringLiteral("сотрудник");
}

// The needs colour's faint fill with a half-strength edge, behind a request.
void paintNeedsBox(QWidget *box)
{
    QPainter p(box);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = VekTheme::vek(box).amber;
    QColor edge = fill;
    fill.setAlphaF(0.1);
    edge.setAlphaF(0.5);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// A line cut after lines lines.
void clampLines(QLabel *label, int lines)
{
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

} // namespace vek
