#include "vek_office/screens/office/office_tab.h"

#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/dept_card.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/office_view.h"
#include "vek_office/screens/office/staff_list.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/screens/settings/open_settings.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace vek {

namespace {

// A scroll area over the scene: it has no frame and no background of its own, so it paints
// nothing (the scene repaints under it many times a second; its chips paint themselves).
class OverlayScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            return true;
        return QScrollArea::event(event);
    }
};

// A scroll area that shows its row sideways and lets the scene show through.
QScrollArea *sidewaysScroll(int height, QHBoxLayout *&row)
{
    auto *scroll = new OverlayScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(height);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                         "{background: transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // Nor do its viewport and row paint their transparent background (styled, it was looked
    // up and drawn as nothing on every repaint of the scene under it).
    for (QWidget *w : {static_cast<QWidget *>(scroll), scroll->viewport(), content})
        w->setAttribute(Qt::WA_NoSystemBackground);
    row = new QHBoxLayout(content);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// One counter: a dot in its colour, "<label>: <number>"; lit ones are tinted.
class CounterPill final : public FrostPill {
public:
    CounterPill(const Frost *frost, std::function<void()> onTap)
        : FrostPill(new QLabel, 21, QMargins(30, 0, 14, 0), frost, std::move(onTap))
        , m_label(findChild<QLabel *>())
    {
        m_label->setFont(nunito(14, 800));
        setFixedHeight(42);
    }
    void set(const OfficeCounter &counter)
    {
        m_counter = counter;
        m_label->setText(counter.text());
        setAccessibleName(counter.text());
        const VekColors &c = VekTheme::vek(this);
        const QColor colour = officeColour(c, counter.colour);
        setTint(counter.lit ? std::optional<QColor>(c.dark ? lerp(withAlpha(Qt::white, 0.08), colour, 0.22)
                                                            : lerp(withAlpha(Qt::white, 0.5), colour, 0.5))
                            : std::nullopt);
        update();
    }
    const OfficeCounter &counter() const { return m_counter; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        FrostPill::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(officeColour(VekTheme::vek(this), m_counter.colour));
        p.drawEllipse(QPointF(17, height() / 2.0), 5, 5);
    }

private:
    QLabel *m_label;
    OfficeCounter m_counter;
};

// The banner's text: laid out as any label is (the banner's height follows it), painted
// only into the banner's picture.
class BannerText final : public QLabel {
public:
    // Paints the text at at on painter.
    void paintOn(QPainter &painter, QPoint at)
    {
        m_painting = true;
        render(&painter, at, QRegion(), RenderFlags());
        m_painting = false;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_painting)
            QLabel::paintEvent(event);
    }

private:
    bool m_painting = false;
};

// The banner under the counters: a surface box with a border, an icon and the text in
// the banner's colour; the sample office's banner leaves it on a tap. The scene moves
// under it all day, so it is painted from a picture, made again when its looks change.
class OfficeBannerBox final : public QWidget {
public:
    explicit OfficeBannerBox(std::function<void()> onTap)
        : m_onTap(std::move(onTap))
        , m_text(new BannerText)
    {
        setObjectName(QStringLiteral("banner"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(44, 10, 14, 10);
        m_text->setWordWrap(true);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setFont(nunito(13.5, 700));
        row->addWidget(m_text);
    }
    void set(const std::optional<OfficeBanner> &banner)
    {
        setVisible(banner.has_value());
        if (!banner)
            return;
        m_banner = *banner;
        m_text->setText(banner->text);
        setCursor(banner->leavesDemo ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QString text() const { return m_text->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        const QColor colour = officeColour(c, m_banner.colour);
        const Looks looks{size(),
                          devicePixelRatioF(),
                          colour.rgba(),
                          c.surface.rgba(),
                          m_text->palette().color(m_text->foregroundRole()).rgba(),
                          m_text->font(),
                          m_text->geometry(),
                          m_banner};
        if (looks != m_looks || m_picture.isNull()) {
            m_looks = looks;
            m_picture = QImage((QSizeF(size()) * looks.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(looks.ratio);
            m_picture.fill(Qt::transparent);
            QPainter p(&m_picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(colour, 1.5));
            p.setBrush(c.surface);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
            const IconData icon = m_banner.leavesDemo             ? icons::building
                                  : m_banner.staffNote            ? icons::people
                                  : m_banner.colour == u"muted"   ? icons::refresh
                                  : m_banner.colour == u"needs"   ? icons::pauseCircle
                                                                  : icons::netLost;
            paintIcon(p, icon, QRectF(14, height() / 2.0 - 10, 20, 20), colour);
            m_text->paintOn(p, m_text->pos());
        }
        QPainter(this).drawImage(0, 0, m_picture);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_banner.leavesDemo && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    // All that the picture shows.
    struct Looks {
        QSize size;
        qreal ratio = 0;
        QRgb colour = 0, surface = 0, ink = 0;
        QFont font;
        QRect textAt;
        OfficeBanner banner;
        bool operator==(const Looks &) const = default;
    };
    std::function<void()> m_onTap;
    BannerText *m_text;
    OfficeBanner m_banner;
    Looks m_looks;
    QImage m_picture;
};

namespace {

// The office's name stands on the scene itself: at night the scene is dark whatever the
// theme, so the name takes the dark palette's ink there (the list keeps the theme's).
void inkName(QLabel *name, const VekStore &store, OfficeMode mode)
{
    const bool dark = mode != OfficeMode::list && store.isNight();
    VekTheme::setTextColor(name, (dark ? VekColors::night() : VekTheme::vek(name)).ink);
}

// An overlay's height at a width: wrapped texts (the banner) take theirs at the width they get.
// A widget inside whose layout has changed (the banner's new text) tells the overlay its new
// size only once that layout is activated, which Qt leaves for a posted event; until then
// the overlay would measure with the old size. So the layouts inside are activated first,
// innermost first.
int overlayHeight(QWidget *overlay, int width)
{
    const QList<QWidget *> inside = overlay->findChildren<QWidget *>();
    for (auto it = inside.crbegin(); it != inside.crend(); ++it)
        if (QLayout *layout = (*it)->layout())
            layout->activate();
    return overlay->hasHeightForWidth() ? overlay->heightForWidth(width) : overlay->sizeHint().height();
}

// The connection dot: 9 px in its colour, with its tooltip.
class ConnDot final : public QWidget {
public:
    ConnDot() { setFixedSize(13, 13); }
    QString colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(officeColour(VekTheme::vek(this), colour));
        p.drawEllipse(QRectF(2, 2, 9, 9));
    }
};

// A round frosted icon button of the header.
FrostPill *iconPill(IconData icon, const QString &tooltip, const Frost *frost, std::function<void()> onTap)
{
    auto *pill = new FrostPill(new AppIcon(icon, 20), 23, QMargins(13, 13, 13, 13), frost, std::move(onTap));
    pill->setToolTip(tooltip);
    pill->setAccessibleName(tooltip);
    pill->setFixedSize(46, 46);
    return pill;
}

// A button that covers its pill whatever size the pill takes (the limits pill grows with
// its percentage).
class PillButton final : public QPushButton {
public:
    explicit PillButton(FrostPill *pill) : QPushButton(pill)
    {
        setGeometry(pill->rect());
        pill->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// The header's pills are buttons to the keyboard, to tests and to accessibility: a button
// standing over the pill that clicks through to its action.
QAbstractButton *asButton(FrostPill *pill, std::function<void()> onTap)
{
    auto *button = new PillButton(pill);
    button->setFlat(true);
    // None of the app's button look, nor the height and padding it gives every button.
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border:none;min-height:0;min-width:0;padding:0;}"));
    button->setToolTip(pill->toolTip());
    button->setAccessibleName(pill->accessibleName());
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, pill, onTap);
    return button;
}

} // namespace

QString OfficeTab::demoBannerText()
{
    return QStringLiteral("Это пример офиса — кофейня «Зерно». Нажми, чтобы выйти и подключить свой офис.");
}

OfficeTab::OfficeTab(VekStore &store, OpenInbox openInbox, OpenStudio openStudio, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_openInbox(std::move(openInbox))
    , m_openStudio(std::move(openStudio))
    , m_state(new OfficeTabState(store, this))
    , m_content(new QStackedWidget(this))
    , m_view(new OfficeView(store))
    , m_list(new StaffList(store, [this](const QString &id) { openAgentSheet(this, this->store(), id); }))
    , m_frost(new Frost(
          m_view, [this]() -> const QImage & { return m_view->frame(); }, [this] { return m_view->frames(); }, this,
          [this] { return m_view->takeChanged(); }))
{
    setObjectName(QStringLiteral("OfficeTab"));
    m_content->addWidget(m_view);
    m_content->addWidget(m_list);
    m_view->installEventFilter(this);
    connect(m_frost, &Frost::refreshed, this, [this] {
        for (FrostPill *pill : findChildren<FrostPill *>())
            if (pill->isVisible())
                pill->update();
    });

    buildTop();
    buildBottom();
    buildArrangeHint();
    VekTheme::follow(this, [this] { restyle(); });
    // What a tap in the scene does is the tab's to decide.
    hookView();

    connect(m_state, &OfficeTabState::changed, this, &OfficeTab::sync);
    followStore(this);
}

OfficeTab::~OfficeTab() = default;

// The top overlay: header, counters, banner.
void OfficeTab::buildTop()
{
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("topOverlay"));
    auto *top = new QVBoxLayout(m_top);
    top->setContentsMargins(0, 10, 0, 14);
    top->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 12, 0);
    header->setSpacing(8);
    // The name as wide as it is (cut with "…" when the row is short), the dot right after
    // it, then free space before the switch.
    m_name = new ElidedLabel;
    m_name->setObjectName(QStringLiteral("officeName"));
    m_name->setFont(nunito(15, 900, 0.8));
    m_name->setMinimumWidth(30);
    m_name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    header->addWidget(m_name);
    VekTheme::follow(m_name, [this] { inkName(m_name, this->store(), m_state->mode); });
    m_dot = new ConnDot;
    m_dot->setObjectName(QStringLiteral("connDot"));
    header->addWidget(m_dot);
    header->addStretch(1);
    m_switch = new ModeSwitch(m_frost, [this](OfficeMode mode) { m_state->setMode(mode); });
    header->addWidget(m_switch);
    auto *limits = new LimitsButton(this->store(), [this](QWidget *content, std::function<void()> onTap) {
        auto *wrap = new QWidget;
        auto *row = new QHBoxLayout(wrap);
        row->setContentsMargins(0, 0, 8, 0);
        auto *pill = new FrostPill(content, 23, QMargins(12, 0, 12, 0), m_frost, {});
        pill->setFixedHeight(46);
        m_limits = asButton(pill, std::move(onTap));
        row->addWidget(pill);
        return wrap;
    });
    m_limits->setToolTip(limits->toolTip());
    m_limits->setAccessibleName(limits->toolTip());
    header->addWidget(limits);
    const auto openStyle = [this] {
        if (m_state->mode == OfficeMode::list)
            m_state->setMode(OfficeMode::iso);
        showStyleSheet(this, this->store(), m_state->focus,
                       [this](std::optional<QString> id) { m_state->_setFocus(std::move(id)); });
    };
    FrostPill *palette = iconPill(icons::palette, QStringLiteral("Стиль офиса"), m_frost, {});
    m_palette = asButton(palette, openStyle);
    header->addWidget(palette);
    FrostPill *gear = iconPill(icons::gear, QStringLiteral("Настройки"), m_frost, {});
    m_gear = asButton(gear, [this] { openSettings(this, this->store()); });
    header->addWidget(gear);
    top->addLayout(header);
    m_counterScroll = sidewaysScroll(58, m_counterRow);
    top->addWidget(m_counterScroll);
    m_bannerBox = new OfficeBannerBox([this] { this->store().leaveDemo(); });
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(12, 0, 12, 0);
    bannerRow->addWidget(m_bannerBox);
    top->addLayout(bannerRow);
}

// The bottom overlay: feed toast, department card, chips.
void OfficeTab::buildBottom()
{
    m_bottom = new QWidget(this);
    auto *bottom = new QVBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(8);
    m_toast = new FeedToast([this](const QString &id) { openAgentSheet(this, this->store(), id); });
    auto *toastRow = new QHBoxLayout;
    toastRow->setContentsMargins(12, 0, 12, 0);
    toastRow->addWidget(m_toast);
    connect(m_toast, &FeedToast::resized, this, &OfficeTab::place);
    bottom->addLayout(toastRow);
    DeptCard::Actions actions;
    actions.previous = [this] { m_state->_step(-1); };
    actions.next = [this] { m_state->_step(+1); };
    actions.hide = [this] { m_state->_toggleCard(false); };
    actions.openStaff = [this](const QString &id) { openAgentSheet(this, this->store(), id); };
    actions.openList = [this] { m_state->setMode(OfficeMode::list); };
    actions.more = [this](const QString &value) {
        const Dept *dept = m_state->focusedDept();
        if (!dept)
            return;
        if (value == u"furnish") {
            showFurnishDept(this, this->store(), dept->id);
        } else if (value == u"arrange") {
            this->store().setArrange(dept->id);
        } else if (value == u"remove") {
            const QString id = dept->id;
            const QString name = dept->name;
            confirmRemoveDept(this, this->store(), id, name);
        }
    };
    m_card = new DeptCard(this->store(), std::move(actions));
    m_slot = new CardSlot(m_card);
    connect(m_slot, &CardSlot::resized, this, &OfficeTab::place);
    auto *cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(12, 0, 12, 0);
    cardRow->addWidget(m_slot);
    bottom->addLayout(cardRow);
    m_chipScroll = sidewaysScroll(66, m_chipRow);
    connect(m_chipScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &OfficeTab::maskBottom);
    bottom->addWidget(m_chipScroll);
}

// The arrange hint: what to do, and "Готово".
void OfficeTab::buildArrangeHint()
{
    auto *hintBody = new QWidget;
    auto *hintRow = new QHBoxLayout(hintBody);
    hintRow->setContentsMargins(0, 0, 0, 0);
    auto *hintText = new QLabel(QStringLiteral("Возьми вещь пальцем и тащи"));
    hintText->setWordWrap(true);
    hintText->setFont(nunito(14, 700));
    hintRow->addWidget(hintText, 1);
    m_hintDone = new QPushButton(QStringLiteral("Готово"));
    m_hintDone->setObjectName(QStringLiteral("arrangeDone"));
    connect(m_hintDone, &QPushButton::clicked, this, [this] { this->store().setArrange(std::nullopt); });
    hintRow->addWidget(m_hintDone);
    // "Готово" keeps the theme's button height: the pill's 52 px hold it with 2 px to spare
    // above and below.
    m_hint = new FrostPill(hintBody, 26, QMargins(16, 2, 2, 2), m_frost, {}, this);
    m_hint->setFixedHeight(52);
}

// The palette's colours, where the style sheets and the counters' tints hold them.
void OfficeTab::restyle()
{
    const VekColors &c = VekTheme::vek(this);
    m_hintDone->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:24px;"
                                             "padding:8px 18px;font-weight:800;}")
                                  .arg(c.accent.name(), c.onAccent.name()));
    m_counters.clear(); // the tints follow the palette
    m_banner.reset();
    if (m_state)
        sync();
}

void OfficeTab::hookView()
{
    OfficeView::Hooks hooks;
    hooks.onBubble = [this](const QString &id) { onBubble(id); };
    hooks.onFocus = [this](const std::optional<QString> &id) { m_state->_setFocus(id); };
    hooks.onHotspot = [this](const QString &id) { onHotspot(id); };
    hooks.onGuest = [this](const Visitor &visitor) { onGuest(visitor); };
    hooks.onArrangeDone = [this](const QString &id) { onArrangeDone(id); };
    hooks.ringItems = [this](const QString &id, std::function<void()> close) { return ringItems(id, std::move(close)); };
    hooks.onPick = [this](const std::optional<QString> &id) { onPick(id); };
    m_view->setHooks(std::move(hooks));
}

void OfficeTab::setAnimating(bool on)
{
    m_animating = on;
    m_view->setAnimating(on);
}

void OfficeTab::refresh()
{
    m_state->_onStore();
    sync();
}

void OfficeTab::sync()
{
    const bool list = m_state->mode == OfficeMode::list;
    QWidget *content = list ? static_cast<QWidget *>(m_list) : m_view;
    if (m_content->currentWidget() != content)
        m_content->setCurrentWidget(content);
    m_switch->setMode(m_state->mode);
    syncView();
    syncHeader();
    syncCounters();
    syncBanner();
    syncToast();
    const bool card = m_state->cardShown();
    const QString cardKey = card ? m_state->focusedDept()->id : QString();
    if (cardKey != m_slot->key()) {
        m_slot->setKey(cardKey);
        ++m_updates;
    } else if (card) {
        m_card->setDept(cardKey);
    }
    syncChips();
    const bool hint = store().arrangeDept && !store().arrangeItem;
    const bool hintShown = hint && m_hint->isHidden();
    if (hint == m_hint->isHidden()) {
        m_hint->setVisible(hint);
        ++m_updates;
    }
    place();
    if (hintShown)
        m_frost->take(); // its band is frosted from now on: no wait for the next frame
}

void OfficeTab::syncView()
{
    if (m_state->mode == OfficeMode::list)
        return;
    m_view->setMode(m_state->mode);
    m_view->setFocusDept(m_state->focus);
    if (m_state->refit != m_refitSeen) {
        m_refitSeen = m_state->refit;
        m_view->refit();
    }
}

void OfficeTab::syncHeader()
{
    inkName(m_name, store(), m_state->mode);
    const QString name = store().shortName.toUpper();
    if (name != m_nameText) {
        m_nameText = name;
        m_name->setFullText(name);
        ++m_updates;
    }
    const auto [colour, tip] = connectionDot(store().conn);
    if (colour != m_dotColour) {
        m_dotColour = colour;
        static_cast<ConnDot *>(m_dot)->colour = colour;
        m_dot->setToolTip(tip);
        m_dot->setAccessibleName(tip);
        m_dot->update();
        ++m_updates;
    }
}

void OfficeTab::syncCounters()
{
    const QList<OfficeCounter> counters = officeCounters(store());
    if (counters == m_counters)
        return;
    ++m_updates;
    QList<CounterPill *> pills = counterPills();
    const bool sameSet = pills.size() == counters.size() &&
                         std::equal(pills.cbegin(), pills.cend(), counters.cbegin(),
                                    [](CounterPill *p, const OfficeCounter &c) { return p->counter().label == c.label; });
    if (!sameSet) {
        for (CounterPill *pill : pills)
            pill->deleteLater();
        pills.clear();
        for (const OfficeCounter &counter : counters) {
            const QString inbox = counter.inbox;
            auto *pill = new CounterPill(m_frost, [this, inbox] {
                if (inbox.isEmpty()) {
                    if (m_openStudio)
                        m_openStudio(0);
                } else if (m_openInbox) {
                    m_openInbox(inbox);
                }
            });
            m_counterRow->insertWidget(m_counterRow->count() - 1, pill);
            pills.append(pill);
        }
    }
    for (int i = 0; i < counters.size(); ++i)
        if (i >= m_counters.size() || !(m_counters.at(i) == counters.at(i)) || !sameSet)
            pills.at(i)->set(counters.at(i));
    m_counters = counters;
}

QList<CounterPill *> OfficeTab::counterPills() const
{
    QList<CounterPill *> out;
    for (int i = 0; i < m_counterRow->count(); ++i)
        if (auto *pill = dynamic_cast<CounterPill *>(m_counterRow->itemAt(i)->widget()))
            out.append(pill);
    return out;
}

QList<QWidget *> OfficeTab::counterButtons() const
{
    QList<QWidget *> out;
    for (CounterPill *pill : counterPills())
        out.append(pill);
    return out;
}

void OfficeTab::syncBanner()
{
    const std::optional<OfficeBanner> banner = officeBanner(store());
    if (banner == m_banner && m_bannerBox->isHidden() == !banner)
        return;
    m_banner = banner;
    m_bannerBox->set(banner);
    ++m_updates;
}

void OfficeTab::syncToast()
{
    // In list mode the line waits (its timer runs on) but is not shown.
    const bool list = m_state->mode == OfficeMode::list;
    const QString before = m_toast->text();
    m_toast->set(list ? std::nullopt : m_state->shownEvent, !list);
    if (m_toast->text() != before)
        ++m_updates;
}

void OfficeTab::syncChips()
{
    VekStore &s = store();
    struct Chip {
        QString label;
        std::optional<QColor> colour;
        std::optional<IconData> icon;
        bool selected = false;
        bool dot = false;
        ChipTarget target;
    };
    QList<Chip> chips;
    if (const PartnerOffice *partner = s.floorPartner()) {
        const bool ownFirst = partner->upperThan(s.size);
        Chip own{QString(), std::nullopt, std::nullopt, !s.floorView && !m_state->focus, false,
                 {ChipTarget::floor, std::nullopt}};
        Chip theirs{QString(), std::nullopt, std::nullopt, s.floorView == partner->id, false,
                    {ChipTarget::floor, partner->id}};
        own.label = QString::number(ownFirst ? 1 : 2) + QStringLiteral(" этаж · ") + s.shortName;
        theirs.label = QString::number(ownFirst ? 2 : 1) + QStringLiteral(" этаж · ") + partner->name;
        own.icon = ownFirst ? icons::arrowDown : icons::arrowUp;
        theirs.icon = ownFirst ? icons::arrowUp : icons::arrowDown;
        chips << (ownFirst ? own : theirs) << (ownFirst ? theirs : own);
    }
    chips.append({QStringLiteral("Весь офис"), std::nullopt, icons::building, !m_state->focus && !s.viewedPartner(),
                  false, {ChipTarget::office, std::nullopt}});
    for (const auto &[id, dept] : s.depts) {
        bool dot = false;
        for (const Staff &member : s.deptStaff(id)) {
            const QString status = s.statusOf(member.id);
            dot = dot || status == u"needs" || status == u"error";
        }
        chips.append({shortDeptName(dept.name), QColor::fromRgba(dept.color), std::nullopt, m_state->focus == id, dot,
                      {ChipTarget::dept, id}});
    }
    QStringList keys;
    for (const Chip &chip : chips)
        keys.append(chip.label + (chip.target.id ? *chip.target.id : QString()));
    if (keys != m_chipKeys) {
        m_chipKeys = keys;
        for (DeptChip *chip : this->chips())
            chip->deleteLater();
        m_chipTargets.clear();
        for (int i = 0; i < chips.size(); ++i) {
            auto *chip = new DeptChip;
            connect(chip, &QAbstractButton::clicked, this, [this, i] { chipTapped(i); });
            m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        }
        ++m_updates;
    }
    m_chipTargets.clear();
    const QList<DeptChip *> widgets = this->chips();
    for (int i = 0; i < chips.size() && i < widgets.size(); ++i) {
        const Chip &chip = chips.at(i);
        widgets.at(i)->set(chip.label, chip.colour, chip.icon, chip.selected, chip.dot);
        m_chipTargets.append(chip.target);
    }
}

QList<DeptChip *> OfficeTab::chips() const
{
    QList<DeptChip *> out;
    for (int i = 0; i < m_chipRow->count(); ++i)
        if (auto *chip = qobject_cast<DeptChip *>(m_chipRow->itemAt(i)->widget()))
            out.append(chip);
    return out;
}

void OfficeTab::chipTapped(int index)
{
    if (index < 0 || index >= m_chipTargets.size())
        return;
    const ChipTarget target = m_chipTargets.at(index);
    switch (target.kind) {
    case ChipTarget::floor:
        m_state->_showFloor(target.id);
        break;
    case ChipTarget::office:
        m_state->_setFocus(std::nullopt);
        break;
    case ChipTarget::dept:
        if (m_state->focus == target.id)
            m_state->_toggleCard(!m_state->cardOpen);
        else
            m_state->_setFocus(target.id);
        break;
    }
}

void OfficeTab::place()
{
    const int w = width();
    const int h = height();
    m_content->setGeometry(rect());
    const int topHeight = overlayHeight(m_top, w);
    m_top->setGeometry(0, 0, w, topHeight);
    syncInsets();
    m_bottom->setFixedWidth(w);
    QLayout *stack = m_bottom->layout();
    stack->activate();
    const int bottomHeight =
        stack->hasHeightForWidth() ? stack->totalHeightForWidth(w) : stack->totalSizeHint().height();
    m_bottom->setGeometry(0, h - bottomHeight, w, bottomHeight);
    m_hint->setGeometry(14, h - 18 - 52, std::max(0, w - 28), 52);
    // Only the bands of the scene that frosted pills stand in are frosted: the header's,
    // and the arrange hint's while it is shown, as far around it as its frosting reads.
    QList<QRect> bands{m_top->geometry()};
    if (!m_hint->isHidden())
        bands.append(m_hint->geometry().adjusted(-w, -Frost::reach, w, Frost::reach) & rect());
    m_frost->setBands(bands);
    // Bottom to top: the content, the arrange hint, the top overlay, the bottom overlay.
    m_hint->raise();
    m_top->raise();
    m_bottom->raise();
    maskBottom();
}

// The bottom overlay covers the arrange hint where its chips stand; elsewhere over the
// hint it lets presses through, so "Готово" stays in reach beside the chips.
void OfficeTab::maskBottom()
{
    if (m_hint->isHidden()) {
        m_bottom->clearMask();
        return;
    }
    m_chipRow->activate(); // the chips where they stand after the last sync
    QRegion open(m_hint->geometry().translated(-m_bottom->pos()));
    const QRect row(m_chipScroll->viewport()->mapTo(m_bottom, QPoint()), m_chipScroll->viewport()->size());
    for (DeptChip *chip : chips())
        if (chip->isVisible())
            open -= QRect(chip->mapTo(m_bottom, QPoint()), chip->size()) & row;
    m_bottom->setMask(QRegion(m_bottom->rect()) - open);
}

void OfficeTab::paintEvent(QPaintEvent *)
{
    // The list mode's backdrop; the scene paints its own.
    QPainter(this).fillRect(rect(), VekTheme::vek(this).bg);
}

void OfficeTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncHeader();
    place();
}

bool OfficeTab::event(QEvent *event)
{
    // An overlay's layout changed after the last placing (a banner's text wraps anew once
    // a restyle changed its font): place the overlays again.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

// The scene and the list start under the top overlay as it stands (header, counters and
// the banner, the banner wrapping to more lines in a narrow tab), and end above the bottom
// one.
void OfficeTab::syncInsets()
{
    const QMargins insets = viewInsets();
    if (m_state->mode == OfficeMode::list) {
        m_list->set(m_state->focus, insets.top(), chipRow);
        return;
    }
    m_view->setInsets(QMarginsF(insets));
    // The ring stays above the card and the chips.
    m_view->setRingBottom(insets.bottom());
}

bool OfficeTab::eventFilter(QObject *watched, QEvent *event)
{
    // After the scene paints a frame, the frosting may take a new copy of it (at most every
    // 100 ms), once the paint is over.
    if (watched == m_view && event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(m_frost, &Frost::refresh, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

QMargins OfficeTab::viewInsets() const
{
    const int card = m_state->focusedDept() && m_state->cardOpen ? cardSpace : 0;
    const int bottom = store().sheetInset > 0 ? int(store().sheetInset) + 10 : card + chipRow + 6;
    return {10, std::max(topInset, m_top->height()), 10, bottom};
}

QList<PieItem> OfficeTab::ringItems(const QString &staffId, std::function<void()> close)
{
    return ringItemsFor(this, store(), staffId, std::move(close));
}

void OfficeTab::onPick(std::optional<QString> staffId)
{
    m_state->setPicked(std::move(staffId));
}

void OfficeTab::onBubble(const QString &staffId)
{
    openChat(this, store(), staffId);
}

void OfficeTab::onGuest(const Visitor &visitor)
{
    showGuestSheet(this, store(), visitor);
}

void OfficeTab::onHotspot(const QString &id)
{
    routeHotspot(this, store(), id, m_openStudio);
}

void OfficeTab::onArrangeDone(const QString &deptId)
{
    showFurnishDept(this, store(), deptId);
}

QString OfficeTab::headerName() const
{
    return m_nameText;
}

QString OfficeTab::dotTooltip() const
{
    return m_dot->toolTip();
}

QWidget *OfficeTab::bannerWidget() const
{
    return m_bannerBox;
}

QString OfficeTab::toastText() const
{
    return m_toast->text();
}

bool OfficeTab::cardVisible() const
{
    return !m_card->isHidden();
}

} // namespace vek
