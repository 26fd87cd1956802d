#include "vek_office/screens/office/dept_card.h"

#include "vek_office/office/staff_marks.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vek {

QString DeptSubtitle::text() const
{
    QString out = head;
    if (working > 0)
        out += QStringLiteral(" · в работе ") + QString::number(working);
    if (waiting > 0)
        out += QStringLiteral(" · ждут ") + QString::number(waiting);
    return out;
}

DeptSubtitle deptSubtitle(const VekStore &store, const QString &deptId)
{
    DeptSubtitle out;
    int records = 0;
    int active = 0;
    for (const Staff &s : store.deptStaff(deptId)) {
        ++records;
        if (!store.isFired(s.id))
            ++active;
        const QString status = store.statusOf(s.id);
        if (status == u"working" || status == u"queued")
            ++out.working;
        else if (status == u"needs" || status == u"error")
            ++out.waiting;
    }
    const QString level = QString::number(store.levelOf(deptId));
    out.head = records > 0 ? QString::number(active) + QStringLiteral(" чел. · ур. ") + level
                           : QStringLiteral("общая комната · ур. ") + level;
    return out;
}

QList<std::pair<QString, QString>> deptMoreEntries(const VekStore &store, const QString &deptId)
{
    QList<std::pair<QString, QString>> out{{QStringLiteral("Обставить отдел"), QStringLiteral("furnish")},
                                           {QStringLiteral("Переставить вещи пальцем"), QStringLiteral("arrange")}};
    bool director = false;
    for (const Staff &s : store.deptStaff(deptId))
        director = director || s.id == store.director;
    if (!director)
        out.append({QStringLiteral("Убрать отдел из офиса"), QStringLiteral("remove")});
    return out;
}

int swipeStep(qreal velocity)
{
    if (velocity < -DeptCard::swipeSpeed)
        return +1;
    if (velocity > DeptCard::swipeSpeed)
        return -1;
    return 0;
}

QString shortDeptName(const QString &name)
{
    const qsizetype cut = name.indexOf(QStringLiteral(" · "));
    return cut < 0 ? name : name.left(cut);
}

namespace {

// The department's tile: its colour with the first character of its name.
class DeptTile final : public QWidget {
public:
    DeptTile(const QString *text, const QColor *colour)
        : m_text(text)
        , m_colour(colour)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(*m_colour);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(QColor(0xFF23252Bu));
        p.setFont(nunito(17, 800));
        p.drawText(rect(), Qt::AlignCenter, *m_text);
    }

private:
    const QString *m_text;
    const QColor *m_colour;
};

// One staff tile of the strip: the avatar over the name; a tap opens the member.
class StaffTile final : public QWidget {
public:
    StaffTile(VekStore &store, const Staff &staff, bool fired, std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setFixedWidth(62);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(staff.name);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 2, 0, 0);
        box->setSpacing(2);
        box->addWidget(new StaffAvatar(&store.staffDirectory(), staff, 40), 0, Qt::AlignHCenter);
        auto *name = new QLabel;
        name->setTextFormat(Qt::PlainText);
        name->setFont(nunito(11.5, 700));
        name->setAlignment(Qt::AlignHCenter);
        name->setText(QFontMetrics(name->font()).elidedText(staff.name, Qt::ElideRight, 60));
        box->addWidget(name);
        if (fired) {
            auto *fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.4);
            setGraphicsEffect(fade);
        }
        setProperty("staffId", staff.id);
        setProperty("fired", fired);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The tile after the first members of a crowded department: how many more, and a tap
// opens the list.
class MoreTile final : public QWidget {
public:
    MoreTile(int more, std::function<void()> onTap)
        : m_more(more)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("moreTile"));
        setFixedWidth(62);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Ещё %1 — в «Списке»").arg(more));
        setToolTip(accessibleName());
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 2, 0, 0);
        box->setSpacing(2);
        box->addSpacing(40);
        auto *name = new QLabel(QStringLiteral("в «Списке»"));
        name->setFont(nunito(11.5, 700));
        name->setAlignment(Qt::AlignHCenter);
        box->addWidget(name);
        setProperty("more", more);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc((width() - 40) / 2.0, 2, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(c.line);
        p.drawEllipse(disc);
        p.setPen(c.ink);
        p.setFont(nunito(m_more < 1000 ? 12 : 10, 800));
        p.drawText(disc, Qt::AlignCenter, QStringLiteral("+%1").arg(m_more));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    int m_more;
    std::function<void()> m_onTap;
};

} // namespace

DeptCard::DeptCard(VekStore &store, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_header(new QWidget)
    , m_tile(new DeptTile(&m_tileText, &m_tileColour))
    , m_title(new QLabel)
    , m_subtitle(new QLabel)
    , m_furnish(new CardBtn(icons::armchair, QStringLiteral("Обставить отдел"), false))
    , m_more(new CardBtn(icons::dots, QStringLiteral("Ещё"), false))
    , m_hide(new CardBtn(icons::close, QStringLiteral("Скрыть карточку"), true))
    , m_strip(new QScrollArea)
    , m_stripRow(nullptr)
{
    setObjectName(QStringLiteral("deptCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(6);

    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(nunito(16.5, 800));
    m_title->setMinimumWidth(40);
    m_subtitle->setTextFormat(Qt::RichText);
    m_subtitle->setFont(nunito(12.5, 700));
    m_subtitle->setMinimumWidth(40);
    m_subtitle->setWordWrap(true); // a narrow card takes a second line rather than cut the counts
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(m_furnish);
    row->addWidget(m_more);
    row->addWidget(m_hide);
    column->addWidget(m_header);
    m_header->installEventFilter(this);

    connect(m_furnish, &QAbstractButton::clicked, this, [this] { m_actions.more(QStringLiteral("furnish")); });
    connect(m_hide, &QAbstractButton::clicked, this, [this] { m_actions.hide(); });
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        QMenu menu(this);
        for (const auto &[label, value] : moreEntries()) {
            const QString picked = value;
            menu.addAction(label, this, [this, picked] { m_actions.more(picked); });
        }
        menu.exec(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });

    m_strip->setFixedHeight(76);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setWidgetResizable(true);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                          "{background: transparent;}"));
    column->addWidget(m_strip);
    VekTheme::follow(this, [this] {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_subtitle, c.muted);
        setDept(m_deptId);
    });
}

void DeptCard::setDept(const QString &deptId)
{
    m_deptId = deptId;
    const Dept *dept = m_store.depts.find(deptId);
    if (!dept)
        return;
    const VekColors &c = VekTheme::vek(this);
    const QString title = shortDeptName(dept->name);
    const QString tile = firstGrapheme(dept->name).toUpper();
    const QColor colour = QColor::fromRgba(dept->color);
    if (tile != m_tileText || colour != m_tileColour) {
        m_tileText = tile;
        m_tileColour = colour;
        m_tile->update();
    }
    if (m_title->property("full").toString() != title || m_title->property("w").toInt() != m_title->width()) {
        m_title->setProperty("full", title);
        m_title->setProperty("w", m_title->width());
        m_title->setText(QFontMetrics(m_title->font()).elidedText(title, Qt::ElideRight, std::max(40, m_title->width())));
    }
    const DeptSubtitle sub = deptSubtitle(m_store, deptId);
    QString rich = sub.head.toHtmlEscaped();
    if (sub.working > 0)
        rich += QStringLiteral(" · <span style=\"color:%1\">в работе %2</span>").arg(c.blue.name()).arg(sub.working);
    if (sub.waiting > 0)
        rich += QStringLiteral(" · <span style=\"color:%1\">ждут %2</span>").arg(c.amber.name()).arg(sub.waiting);
    if (m_subtitle->text() != rich) {
        m_subtitle->setText(rich);
        m_subtitle->setProperty("plain", sub.text());
    }
    fillStrip();
}

void DeptCard::fillStrip()
{
    QString key = m_deptId;
    for (const Staff &s : m_store.deptStaff(m_deptId))
        key += QLatin1Char('|') + s.id + QLatin1Char('/') + s.name + (m_store.isFired(s.id) ? QStringLiteral("!") : QString());
    if (key == m_stripKey)
        return;
    m_stripKey = key;
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    m_stripRow = new QHBoxLayout(strip);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(4);
    int shown = 0;
    int more = 0;
    for (const Staff &s : m_store.deptStaff(m_deptId)) {
        if (shown == stripTiles) {
            ++more;
            continue;
        }
        const QString id = s.id;
        m_stripRow->addWidget(new StaffTile(m_store, s, m_store.isFired(id), [this, id] { m_actions.openStaff(id); }));
        ++shown;
    }
    if (more > 0)
        m_stripRow->addWidget(new MoreTile(more, [this] {
            if (m_actions.openList)
                m_actions.openList();
        }));
    m_stripRow->addStretch(1);
    if (QWidget *old = m_strip->takeWidget())
        old->deleteLater();
    m_strip->setWidget(strip);
}

QString DeptCard::titleText() const
{
    return m_title->property("full").toString();
}

QString DeptCard::subtitleText() const
{
    return m_subtitle->property("plain").toString();
}

QList<std::pair<QString, bool>> DeptCard::tiles() const
{
    QList<std::pair<QString, bool>> out;
    if (!m_strip->widget())
        return out;
    for (const QWidget *tile : m_strip->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (tile->property("staffId").isValid())
            out.append({tile->property("staffId").toString(), tile->property("fired").toBool()});
    return out;
}

QWidget *DeptCard::moreTile() const
{
    return m_strip->widget() ? m_strip->widget()->findChild<QWidget *>(QStringLiteral("moreTile")) : nullptr;
}

int DeptCard::moreTileCount() const
{
    const QWidget *tile = moreTile();
    return tile ? tile->property("more").toInt() : 0;
}

QList<std::pair<QString, QString>> DeptCard::moreEntries() const
{
    return deptMoreEntries(m_store, m_deptId);
}

void DeptCard::swipe(qreal dx, qint64 ms)
{
    const qreal velocity = ms > 0 ? dx * 1000.0 / ms : 0;
    const int step = swipeStep(velocity);
    if (step > 0 && m_actions.next)
        m_actions.next();
    else if (step < 0 && m_actions.previous)
        m_actions.previous();
}

bool DeptCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = true;
            m_pressAt = mouse->globalPosition();
            m_pressMs = qint64(mouse->timestamp());
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = false;
            const QPointF moved = mouse->globalPosition() - m_pressAt;
            // The speed comes from the events' own time stamps, not from when they are handled.
            if (std::abs(moved.x()) > std::abs(moved.y()))
                swipe(moved.x(), qint64(mouse->timestamp()) - m_pressMs);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeptCard::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, c.dark ? 70 : 28));
    p.drawRoundedRect(card.translated(0, 2), 22, 22);
    p.setBrush(c.surface);
    p.setPen(QPen(c.line, 1));
    p.drawRoundedRect(card, 22, 22);
}

CardSlot::CardSlot(DeptCard *card, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
    , m_enter(enterMs, QEasingCurve::Linear, [this] { frame(); }, this)
    , m_size(sizeMs, QEasingCurve::OutCubic, [this] { frame(); }, this)
{
    setObjectName(QStringLiteral("cardSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_card->setParent(this);
    m_card->hide();
    m_enter.jump(1);
}

int CardSlot::cardHeight() const
{
    return m_card->sizeHint().height();
}

void CardSlot::setKey(const QString &key)
{
    if (key == m_key)
        return;
    const bool animate = isVisible();
    // The card on show leaves as a picture of itself.
    m_leaving = animate && !m_card->isHidden() ? m_card->grab() : QPixmap();
    m_key = key;
    if (!key.isEmpty())
        m_card->setDept(key);
    m_card->setVisible(!key.isEmpty());
    const int height = key.isEmpty() ? 0 : cardHeight();
    if (animate) {
        m_enter.start(0, 1);
        m_size.startTo(height);
    } else {
        m_enter.jump(1);
        m_size.jump(height);
    }
    frame();
}

qreal CardSlot::cardDrop() const
{
    return (1 - m_enter.value()) * cardHeight() / 4.0;
}

int CardSlot::slotHeight() const
{
    return int(std::round(m_size.value()));
}

QSize CardSlot::sizeHint() const
{
    return {m_card->sizeHint().width(), slotHeight()};
}

void CardSlot::frame()
{
    const bool entering = m_enter.running();
    if (!entering)
        m_leaving = QPixmap();
    // The card fades through an opacity effect only while it comes in.
    if (entering && !m_card->isHidden()) {
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(this);
            m_card->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(m_enter.value());
    } else if (m_fade) {
        m_card->setGraphicsEffect(nullptr); // deletes the effect
        m_fade = nullptr;
    }
    placeCard();
    if (height() != slotHeight()) {
        updateGeometry();
        Q_EMIT resized();
    }
    update();
}

void CardSlot::placeCard()
{
    const int h = cardHeight();
    m_card->setGeometry(0, height() - h + int(std::round(cardDrop())), width(), h);
}

void CardSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void CardSlot::paintEvent(QPaintEvent *)
{
    if (m_leaving.isNull())
        return;
    // The replaced card fades out and slides down, anchored at the bottom like the card.
    const qreal e = m_enter.value();
    const qreal h = m_leaving.height() / m_leaving.devicePixelRatio();
    QPainter p(this);
    p.setOpacity(1 - e);
    p.drawPixmap(QPointF(0, height() - h + e * h / 4), m_leaving);
}

} // namespace vek
