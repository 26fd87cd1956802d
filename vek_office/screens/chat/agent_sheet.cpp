#include "vek_office/screens/chat/agent_sheet.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/dialogs/duty_page.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/desk_scene_view.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <qcorosignal.h>

#include <cmath>

namespace vek {

namespace {

constexpr int kMaxChips = 9;

// A bottom sheet over a window: the window dimmed behind it, the sheet at the bottom at
// most 82 % of the window's height; a tap outside or Escape closes it.
class SheetOverlay final : public QWidget {
public:
    explicit SheetOverlay(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("sheetOverlay"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::StrongFocus);
        window->installEventFilter(this);
        setGeometry(window->rect());
        m_panel = new QWidget(this);
        m_panel->setObjectName(QStringLiteral("sheetPanel"));
        m_column = new QVBoxLayout(m_panel);
        m_column->setContentsMargins(0, 14, 0, 0);
    }
    void setContent(QWidget *content)
    {
        m_content = content;
        m_column->addWidget(content);
        content->installEventFilter(this);
        place();
    }
    void dismiss()
    {
        if (m_closing)
            return;
        m_closing = true;
        hide();
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        if (watched == m_content && event->type() == QEvent::LayoutRequest)
            place();
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0, 0, 0, 90));
        QPainterPath shape;
        const QRectF panel = QRectF(m_panel->geometry());
        shape.addRoundedRect(panel.adjusted(0, 0, 0, 24), 22, 22);
        painter.fillPath(shape, c.bg);
        painter.setBrush(c.line);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(panel.center().x() - 18, panel.top() + 6, 36, 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_panel->geometry().contains(event->position().toPoint()))
            dismiss();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            dismiss();
        else
            QWidget::keyPressEvent(event);
    }

private:
    void place()
    {
        QWidget *window = parentWidget();
        setGeometry(window->rect());
        const int width = qMin(window->width(), 640);
        const int wanted = m_content ? m_content->heightForWidth(width) + 14 : 200;
        const int height = qMin(wanted, int(window->height() * 0.82));
        m_panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
        raise();
        update();
    }

    QWidget *m_panel;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    bool m_closing = false;
};

// A filled round button with the microphone on the accent colour.
class VoiceButton final : public QAbstractButton {
public:
    VoiceButton()
    {
        setToolTip(QStringLiteral("Сказать голосом"));
        setAccessibleName(toolTip());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? shade(c.accent, 0.9) : c.accent);
        painter.drawEllipse(QRectF(rect()));
        paintIcon(painter, icons::mic, QRectF(13, 13, 22, 22), c.onAccent, 2);
    }
};

QPushButton *sheetButton(const QString &text, IconData icon, ButtonKind kind)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    setButtonKind(button, kind);
    const bool filled = kind == ButtonKind::filled;
    VekTheme::follow(button, [button, icon, filled] {
        const VekColors &c = VekTheme::vek(button);
        button->setIcon(AppIcon::pixmap(icon, 18, filled ? c.surface : c.ink, 2));
    });
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------

ActionChip::ActionChip(const QString &label, qint64 count, bool next, bool recent, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_count(count), m_next(next), m_recent(recent)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(nunito(14, 800));
}

namespace {

constexpr qreal kChipPad = 10;
constexpr qreal kChipIcon = 14;
constexpr qreal kChipIconGap = 6;
constexpr qreal kChipCountGap = 6;

QFont chipCountFont()
{
    return nunito(12, 800);
}

} // namespace

qreal ActionChip::countWidth() const
{
    if (m_count <= 0)
        return 0;
    return kChipCountGap + QFontMetricsF(chipCountFont()).horizontalAdvance(QStringLiteral("×") + QString::number(m_count));
}

qreal ActionChip::labelLeft() const
{
    return kChipPad + (m_next || m_recent ? kChipIcon + kChipIconGap : 0);
}

QString ActionChip::shownLabel() const
{
    // The same measure as sizeHint, so a chip given its wanted width shows its whole label.
    const QFontMetricsF metrics(font());
    const qreal room = width() - labelLeft() - kChipPad - countWidth();
    if (std::ceil(metrics.horizontalAdvance(m_label)) <= std::ceil(room))
        return m_label;
    return metrics.elidedText(m_label, Qt::ElideRight, qMax<qreal>(0, room));
}

QSize ActionChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = labelLeft() + metrics.horizontalAdvance(m_label) + kChipPad + countWidth();
    return {int(std::ceil(width)), qMax(32, int(std::ceil(metrics.height())) + 10)};
}

QSize ActionChip::minimumSizeHint() const
{
    return {60, 32};
}

void ActionChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    painter.setPen(QPen(m_next ? c.accent : c.line, 1.2));
    QColor fill = m_next ? c.accent : c.surface;
    if (isDown())
        fill = shade(fill, c.dark ? 1.15 : 0.93);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    if (m_next || m_recent)
        paintIcon(painter, m_next ? icons::arrowRight : icons::clock,
                  QRectF(kChipPad, (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon), m_next ? c.onAccent : c.muted, 2);
    const qreal left = labelLeft();
    const qreal count = countWidth();
    painter.setFont(font());
    painter.setPen(m_next ? c.onAccent : c.ink);
    painter.drawText(QRectF(left, 0, qMax<qreal>(0, width() - left - kChipPad - count) + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownLabel());
    if (m_count > 0) {
        painter.setFont(chipCountFont());
        painter.setPen(m_next ? c.onAccent : c.muted);
        painter.drawText(QRectF(width() - kChipPad - count + kChipCountGap, 0, count, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("×") + QString::number(m_count));
    }
}

// ---------------------------------------------------------------------------------------

AgentSheet::AgentSheet(VekStore &store, const QString &agentId, Navigator *nav, std::function<void()> close,
                       QWidget *parent)
    : QWidget(parent), StoreView(store), m_agentId(agentId), m_nav(nav), m_close(std::move(close))
{
    setObjectName(QStringLiteral("AgentSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(18, 4, 18, 14);
    column->setSpacing(12);

    // The desk scene of a member with a sticker; its header row lies over it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_scene = new DeskScene(store, agentId, screen ? std::min(260, int(0.3 * screen->size().height())) : 200);
    m_scene->setObjectName(QStringLiteral("deskScene"));
    m_scene->hide();
    column->addWidget(m_scene);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_avatar = new StaffAvatar(&store.staffDirectory(), Staff(), 48, false);
    header->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new ClampText(QString(), nunito(22, 800), 1);
    m_second = new ClampText(QString(), nunito(14.5, 600), 1);
    names->addWidget(m_name);
    names->addWidget(m_second);
    header->addLayout(names, 1);
    // The model of the agent; a click opens the model picker.
    m_model = new ModelChip(store, agentId);
    header->addWidget(m_model, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_pill = new StatusPill(QStringLiteral("idle"));
    column->addWidget(m_pill, 0, Qt::AlignLeft);
    m_about = new ClampText(QString(), nunito(15, 600), 0);
    column->addWidget(m_about);

    m_hire = sheetButton(QString(), icons::personPlus, ButtonKind::filled);
    column->addWidget(m_hire);
    m_duty = sheetButton(QStringLiteral("Инструкция: посмотреть и изменить"), icons::book, ButtonKind::outlined);
    column->addWidget(m_duty);
    m_quickTitle = new QLabel(QStringLiteral("Быстрые задачи"));
    m_quickTitle->setFont(nunito(12.5, 800, 0.6));
    column->addWidget(m_quickTitle);
    m_chipBox = new WrapRow(6);
    column->addWidget(m_chipBox);
    column->addStretch();
    scroll->setWidget(m_content);
    outer->addWidget(scroll, 1);

    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("actionBar"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(18, 10, 18, 12);
    bar->setSpacing(10);
    m_chatButton = sheetButton(QStringLiteral("Открыть чат"), icons::chatDots, ButtonKind::filled);
    m_voice = new VoiceButton;
    m_stop = sheetButton(QStringLiteral("Стоп"), icons::stopCircle, ButtonKind::outlined);
    bar->addWidget(m_chatButton, 1);
    bar->addWidget(m_voice);
    bar->addWidget(m_stop);
    outer->addWidget(m_bar);

    VekTheme::follow(this, [this] {
        const VekColors &c = VekTheme::vek(this);
        m_second->setColor(showsSticker() ? c.ink : c.muted);
        VekTheme::setTextColor(m_quickTitle, c.muted);
        m_bar->setStyleSheet(QStringLiteral("#actionBar { background: %1; border-top: 1px solid %2; }")
                                 .arg(c.bg.name(), c.line.name()));
    });

    connect(m_chatButton, &QPushButton::clicked, this, [this] {
        QPointer<Navigator> nav = m_nav;
        closeSheet();
        openChat(nav.data(), this->store(), m_agentId);
    });
    connect(m_voice, &QAbstractButton::clicked, this, [this] {
        QPointer<Navigator> nav = m_nav;
        closeSheet();
        openChat(nav.data(), this->store(), m_agentId, true);
    });
    connect(m_stop, &QPushButton::clicked, this, [this] { this->store().stop(m_agentId); });
    connect(m_duty, &QPushButton::clicked, this, [this] {
        QPointer<Navigator> nav = m_nav;
        VekStore &s = this->store();
        const QString id = m_agentId;
        closeSheet();
        if (nav)
            nav->push(new DutyPage(s, id));
    });
    connect(m_hire, &QPushButton::clicked, this, [this] { hireBack(); });
    followStore(this);
}

int AgentSheet::heightForWidth(int width) const
{
    QLayout *content = m_content->layout();
    const int inner = content->hasHeightForWidth() ? content->totalHeightForWidth(width)
                                                   : content->totalSizeHint().height();
    return inner + (m_bar->isHidden() ? 0 : m_bar->sizeHint().height());
}

bool AgentSheet::empty() const
{
    return m_content->isHidden();
}

QString AgentSheet::nameText() const
{
    return m_name->text();
}

QString AgentSheet::secondLine() const
{
    return m_second->text();
}

bool AgentSheet::showsAvatar() const
{
    return !m_avatar->isHidden();
}

bool AgentSheet::showsModel() const
{
    return !m_model->isHidden();
}

bool AgentSheet::showsSticker() const
{
    return store().stickers.contains(m_agentId);
}

StatusPill *AgentSheet::pill() const
{
    return m_pill->isHidden() ? nullptr : m_pill;
}

QString AgentSheet::aboutText() const
{
    return m_about->isHidden() ? QString() : m_about->text();
}

QList<ActionChip *> AgentSheet::chips() const
{
    QList<ActionChip *> out;
    for (QWidget *item : m_chipBox->items())
        out.append(static_cast<ActionChip *>(item));
    return out;
}

bool AgentSheet::showsActionBar() const
{
    return !m_bar->isHidden();
}

void AgentSheet::refresh()
{
    VekStore &s = store();
    const Staff *member = s.staffById(m_agentId);
    m_content->setVisible(member != nullptr);
    if (!member) {
        m_bar->hide();
        return;
    }
    const bool fired = s.isFired(m_agentId);
    const bool sticker = s.stickers.contains(m_agentId);
    const AgentState *state = s.agents.find(m_agentId);
    const QString status = state ? state->status : QStringLiteral("idle");
    const QString activity = state ? state->activity : QString();

    m_scene->setVisible(sticker && !fired);
    m_avatar->setVisible(!sticker);
    m_avatar->setStaff(*member);
    m_name->setTextFont(nunito(sticker ? 20 : 22, 800));
    m_name->setText(fired ? QStringLiteral("Пустой стол") : member->name);
    QString second;
    if (fired) {
        second = QStringLiteral("здесь сидел(а) ") + member->name;
    } else if (sticker) {
        second = member->role;
    } else {
        const Dept *dept = s.depts.find(member->dept);
        second = member->role + QStringLiteral(" · ") + (dept ? dept->name.section(QStringLiteral(" · "), 0, 0) : QString());
    }
    m_second->setTextFont(sticker ? nunito(13, 800) : nunito(14.5, 600));
    m_second->setText(second);
    const VekColors &c = VekTheme::vek(this);
    m_second->setColor(sticker ? c.ink : c.muted);
    m_model->setVisible(!fired);

    m_pill->setVisible(!fired && status != QLatin1String("idle"));
    m_pill->setStatus(status, status == QLatin1String("working") && !activity.isEmpty()
                                  ? std::optional<QString>(activity)
                                  : std::nullopt);
    const bool about = !fired && member->about && !member->about->isEmpty();
    m_about->setVisible(about);
    m_about->setText(about ? *member->about : QString());

    m_hire->setVisible(fired);
    m_hire->setText(QStringLiteral("Вернуть: ") + member->name);
    m_duty->setVisible(!fired);
    m_quickTitle->setVisible(!fired);
    m_chipBox->setVisible(!fired);
    m_bar->setVisible(!fired);
    m_stop->setVisible(status == QLatin1String("working") || status == QLatin1String("queued"));
    static_cast<QVBoxLayout *>(m_content->layout())->setContentsMargins(18, 4, 18, fired ? 18 : 14);

    if (!fired) {
        const QList<QuickAction> options = s.optionsFor(m_agentId).mid(0, kMaxChips);
        QStringList keyParts;
        for (const QuickAction &option : options)
            keyParts << option.label << option.prompt << option.kind << QString::number(option.count);
        const QString key = keyParts.join(QChar(0x1e));
        if (key != m_chipsKey) {
            m_chipsKey = key;
            m_chipBox->clear();
            for (const QuickAction &option : options) {
                const bool next = option.kind == QLatin1String("next");
                auto *chip = new ActionChip(option.label, option.count, next, option.kind == QLatin1String("recent"));
                const QString prompt = option.prompt;
                const std::optional<QString> label = next ? std::nullopt : std::optional<QString>(option.label);
                connect(chip, &QAbstractButton::clicked, this, [this, prompt, label] { run(prompt, label); });
                m_chipBox->add(chip);
            }
        }
    }
}

void AgentSheet::closeSheet()
{
    if (m_close)
        m_close();
}

QCoro::Task<> AgentSheet::hireBack()
{
    QPointer<AgentSheet> self(this);
    const QString id = m_agentId;
    co_await store().hire(id);
    if (self)
        closeSheet();
}

QCoro::Task<> AgentSheet::run(QString prompt, std::optional<QString> label)
{
    QPointer<Navigator> nav = m_nav;
    VekStore &s = store();
    const QString id = m_agentId;
    closeSheet();
    openChat(nav.data(), s, id);
    const std::optional<QString> error = co_await s.ask(id, prompt, label);
    if (error && nav)
        toast(*error);
}

// ---------------------------------------------------------------------------------------

AgentSheet *openAgentSheet(QWidget *context, VekStore &store, const QString &agentId)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto *overlay = new SheetOverlay(window);
    QPointer<SheetOverlay> guard(overlay);
    auto *sheet = new AgentSheet(store, agentId, navigatorFor(context), [guard] {
        if (guard)
            guard->dismiss();
    });
    overlay->setContent(sheet);
    overlay->show();
    overlay->raise();
    overlay->setFocus();
    return sheet;
}

QCoro::Task<> showAgentSheet(QWidget *context, VekStore &store, QString agentId)
{
    AgentSheet *sheet = openAgentSheet(context, store, agentId);
    if (!sheet)
        co_return;
    QPointer<AgentSheet> alive(sheet);
    co_await qCoro(static_cast<QObject *>(sheet), &QObject::destroyed);
}

} // namespace vek
