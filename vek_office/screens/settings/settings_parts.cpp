#include "vek_office/screens/settings/settings_parts.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/money/money_parts.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/empty_state.h"
#include "vek_office/widgets/modal_layer.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace vek {

namespace {

// What a pushed page stands on: the palette's background (pages of the stack are opaque).
class SettingsBackdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { paintPageBackground(this); }
};

// A thin line between the rows of a card.
class SettingsDivider final : public QWidget {
public:
    SettingsDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(14, 0, 0, 0), VekTheme::vek(this).line);
    }
};

} // namespace

QVBoxLayout *settingsFrame(QWidget *page, const QString &title, int maxWidth, QHBoxLayout **barOut)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new SettingsBackdrop;
    outer->addWidget(backdrop);
    auto *box = new QVBoxLayout(backdrop);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    bar->setSpacing(4);
    QPushButton *back = backButton(page);
    bar->addWidget(back);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(nunito(19, 800));
    bar->addWidget(heading, 1);
    box->addLayout(bar);
    if (barOut)
        *barOut = bar;
    const SetupColumn column = setupColumn(maxWidth);
    column.scroll->setObjectName(QStringLiteral("scroll"));
    box->addWidget(column.scroll, 1);
    return column.column;
}

QLabel *sectionHeader(const QString &text)
{
    QLabel *label = setupLabel(text, 13.5, 800, Tone::muted);
    label->setContentsMargins(4, 10, 0, 0);
    return label;
}

QWidget *rowsCard(const QList<QWidget *> &rows)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column->addWidget(new SettingsDivider);
        column->addWidget(rows[i]);
    }
    return new VekCard(content, QMargins(0, 4, 0, 4));
}

SettingsRow::SettingsRow(IconData icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                         bool chevron, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_icon(new AppIcon(icon, 22))
    , m_title(setupLabel(title, 15.5, 800))
    , m_subtitle(setupLabel(subtitle, 13.5, 600, Tone::muted))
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

QString SettingsRow::title() const { return m_title->text(); }
void SettingsRow::setTitle(const QString &text)
{
    if (m_title->text() != text)
        m_title->setText(text);
}

QString SettingsRow::subtitle() const { return m_subtitle->text(); }
Tone SettingsRow::subtitleTone() const { return Tone(m_subtitle->property("tone").toInt()); }

void SettingsRow::setSubtitle(const QString &text, Tone tone)
{
    if (m_subtitle->text() != text)
        m_subtitle->setText(text);
    setTone(m_subtitle, tone);
}

void SettingsRow::setIconTone(Tone tone)
{
    m_iconTone = tone;
    m_icon->setColor(toneColor(VekTheme::vek(this), tone));
}

void SettingsRow::tap()
{
    if (m_onTap && isEnabled())
        m_onTap();
}

void SettingsRow::paintEvent(QPaintEvent *)
{
    if (!m_onTap || !m_hovered)
        return;
    QPainter p(this);
    p.fillRect(rect(), withAlpha(VekTheme::vek(this).ink, 0.04));
}

void SettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void SettingsRow::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
        tap();
    else
        QWidget::keyPressEvent(event);
}

void SettingsRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void showCount(SettingsRow *row, int count, const QString &plain, const QString &counted)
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
    auto *again = new SetupButton(QStringLiteral("Ещё раз"));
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

LoadedFrame loadedFrame(QWidget *page, const QString &title, const QString &intro, QHBoxLayout **bar)
{
    QVBoxLayout *column = settingsFrame(page, title, 720, bar);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    list->addWidget(setupLabel(intro, 14.5, 600, Tone::muted));
    auto *view = new LoadView(content);
    column->addWidget(view);
    column->addStretch(1);
    return {view, list};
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

WrapRow::WrapRow(int gap, QWidget *parent)
    : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget *child)
{
    child->setParent(this);
    m_children << child;
    if (isVisible())
        child->show();
    updateGeometry();
}

int WrapRow::place(int width, bool apply) const
{
    int x = 0, y = 0, line = 0;
    for (QWidget *child : m_children) {
        const QSize hint = child->sizeHint();
        const int w = std::min(width, hint.width());
        if (x > 0 && x + w > width) {
            x = 0;
            y += line + m_gap;
            line = 0;
        }
        if (apply)
            child->setGeometry(x, y, w, hint.height());
        x += w + m_gap;
        line = std::max(line, hint.height());
    }
    return m_children.isEmpty() ? 0 : y + line;
}

QSize WrapRow::sizeHint() const
{
    int w = 0, h = 0;
    for (QWidget *child : m_children) {
        w += child->sizeHint().width() + m_gap;
        h = std::max(h, child->sizeHint().height());
    }
    return {w, width() > 0 ? place(width(), false) : h};
}

QSize WrapRow::minimumSizeHint() const
{
    return {0, width() > 0 ? place(width(), false) : 0};
}

void WrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = place(width(), true);
    if (minimumHeight() != h)
        setMinimumHeight(h);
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

} // namespace vek
