#include "vek_office/screens/office/furnish_sheet.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/floor_plan_page.h"
#include "vek_office/screens/office/furnish_catalogue.h"
#include "vek_office/screens/office/furnish_maps.h"
#include "vek_office/screens/office/style_swatch.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/clamp_text.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

const QStringList kFloorGroups = {QStringLiteral("Дерево"), QStringLiteral("Ковролин"),
                                  QStringLiteral("Плитка и камень")};

QHash<QString, FurnishTabMaker> &makers()
{
    static QHash<QString, FurnishTabMaker> all;
    return all;
}

// The department's name up to its first " · ".
QString shortDeptName(const QString &name)
{
    const qsizetype cut = name.indexOf(QStringLiteral(" · "));
    return cut < 0 ? name : name.left(cut);
}

} // namespace

const QStringList &furnishTabs(FurnishScope::Kind kind)
{
    static const QStringList office = {QStringLiteral("Стены"),        QStringLiteral("Окна"),
                                       kOfficeArt,                     QStringLiteral("Вокруг офиса"),
                                       QStringLiteral("Пол офиса"),    QStringLiteral("Вид графики")};
    static const QStringList dept = {QStringLiteral("Вещи"), QStringLiteral("Пол"), QStringLiteral("Столы"),
                                     QStringLiteral("Стулья")};
    static const QStringList staff = {QStringLiteral("Стол"),  QStringLiteral("Стул"),  QStringLiteral("Экран"),
                                      QStringLiteral("Ковёр"), QStringLiteral("Слева"), QStringLiteral("Справа")};
    return kind == FurnishScope::Kind::office ? office : kind == FurnishScope::Kind::dept ? dept : staff;
}

void setFurnishTabMaker(const QString &tab, FurnishTabMaker maker)
{
    makers().insert(tab, std::move(maker));
}

LevelView levelView(const DeptLevel *entry)
{
    static constexpr int bases[] = {0, 25, 80};
    LevelView view;
    // Levels outside 1..3 are read as the nearest one: the bar has bases for those only.
    view.level = entry ? int(std::clamp<qint64>(entry->level, 1, 3)) : 1;
    if (!entry || !entry->next) {
        view.fill = 1;
        view.note = QStringLiteral("всё открыто");
        return view;
    }
    const double base = bases[view.level - 1];
    const double next = double(*entry->next);
    view.fill = std::clamp((double(entry->done) - base) / std::max(next - base, 1.0), 0.0, 1.0);
    view.note = QStringLiteral("ещё %1 задач").arg(*entry->next - entry->done);
    return view;
}

// ---------------------------------------------------------------------------------------
// The sheet's small parts

// A horizontally scrolling row of chips, one of them selected; updated in place.
class FurnishChips final : public QScrollArea {
    Q_OBJECT
public:
    explicit FurnishChips(const QString &name, QWidget *parent = nullptr)
        : QScrollArea(parent)
        , m_strip(new QWidget)
        , m_layout(new QHBoxLayout(m_strip))
    {
        setObjectName(name);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedHeight(36);
        setFocusPolicy(Qt::NoFocus);
        m_layout->setContentsMargins(0, 2, 0, 2);
        m_layout->setSpacing(6);
        m_layout->addStretch(1);
        setWidget(m_strip);
        m_strip->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }

    void setChips(const QStringList &labels, int selected)
    {
        while (m_chips.size() < labels.size()) {
            auto *chip = new ChoiceChip(QString(), m_strip, 220);
            const int at = int(m_chips.size());
            connect(chip, &QAbstractButton::clicked, this, [this, at] {
                Q_EMIT picked(at);
                // A tap never unchecks the selected chip: the selection is the sheet's.
                for (int i = 0; i < m_chips.size(); ++i)
                    m_chips.at(i)->setChecked(i == m_selected);
            });
            m_layout->insertWidget(at, chip);
            m_chips.append(chip);
        }
        for (int i = 0; i < m_chips.size(); ++i) {
            ChoiceChip *chip = m_chips.at(i);
            const bool shown = i < labels.size();
            chip->setVisible(shown);
            if (!shown)
                continue;
            if (chip->text() != labels.at(i)) {
                chip->setText(labels.at(i));
                chip->updateGeometry();
            }
            chip->setChecked(i == selected);
        }
        m_selected = selected;
    }
    ChoiceChip *chip(int i) const { return i < m_chips.size() ? m_chips.at(i) : nullptr; }

Q_SIGNALS:
    void picked(int index);

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (delta.x() ? delta.x() : delta.y()) / 2);
    }

private:
    QWidget *m_strip;
    QHBoxLayout *m_layout;
    QList<ChoiceChip *> m_chips;
    int m_selected = -1;
};

// Three stars, "Уровень N", the progress bar and what is left, on one row.
class LevelBar final : public QWidget {
public:
    explicit LevelBar(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("levelBar"));
        setFixedHeight(30);
    }
    void set(const LevelView &view)
    {
        if (view.level == m_view.level && view.fill == m_view.fill && view.note == m_view.note)
            return;
        m_view = view;
        update();
    }
    const LevelView &view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor gold = QColor::fromRgba(0xFFF0A81C);
        qreal x = 0;
        for (int i = 1; i <= 3; ++i, x += 18) {
            QPainterPath star;
            for (int k = 0; k < 10; ++k) {
                const qreal r = k % 2 ? 3.2 : 7.5;
                const qreal a = -M_PI / 2 + k * M_PI / 5;
                const QPointF point(x + 8 + r * std::cos(a), 15 + r * std::sin(a));
                k ? star.lineTo(point) : star.moveTo(point);
            }
            star.closeSubpath();
            p.fillPath(star, i <= m_view.level ? gold : c.line);
        }
        x += 6;
        const QFont bold = nunito(13, 800);
        p.setFont(bold);
        p.setPen(c.ink);
        const QString label = QStringLiteral("Уровень %1").arg(m_view.level);
        p.drawText(QRectF(x, 0, 200, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        x += QFontMetricsF(bold).horizontalAdvance(label) + 12;
        const QFont small = nunito(12, 600);
        const qreal noteWidth = QFontMetricsF(small).horizontalAdvance(m_view.note);
        const qreal barWidth = std::max<qreal>(30, width() - x - noteWidth - 20);
        const QRectF bar(x, 15 - 3.5, barWidth, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(c.line);
        p.drawRoundedRect(bar, 3.5, 3.5);
        if (m_view.fill > 0) {
            p.setBrush(gold);
            p.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * m_view.fill, bar.height())), 3.5, 3.5);
        }
        p.setFont(small);
        p.setPen(c.muted);
        p.drawText(QRectF(bar.right() + 10, 0, noteWidth + 8, height()), Qt::AlignVCenter | Qt::AlignLeft, m_view.note);
    }

private:
    LevelView m_view{0, -1, {}};
};

namespace {

// The title in capitals, three spaces and the subtitle muted, on one line cut with "…".
class TitleLine final : public QWidget {
public:
    explicit TitleLine(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("furnishTitle"));
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void set(const QString &title, const QString &subtitle)
    {
        if (title == m_title && subtitle == m_subtitle)
            return;
        m_title = title;
        m_subtitle = subtitle;
        setAccessibleName(title + QStringLiteral(" ") + subtitle);
        update();
    }
    // The line as drawn at the widget's width.
    QString shown() const
    {
        const auto [title, subtitle] = elided();
        return subtitle.isEmpty() ? title : title + QStringLiteral("   ") + subtitle;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        const auto [title, subtitle] = elided();
        p.setFont(titleFont());
        p.setPen(c.ink);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, title);
        if (subtitle.isEmpty())
            return;
        const qreal x = QFontMetricsF(titleFont()).horizontalAdvance(title + QStringLiteral("   "));
        p.setFont(subFont());
        p.setPen(c.muted);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, subtitle);
    }

private:
    static QFont titleFont() { return nunito(16, 900); }
    static QFont subFont() { return nunito(14, 600); }
    std::pair<QString, QString> elided() const
    {
        const QFontMetricsF metrics(titleFont());
        const QString title = metrics.elidedText(m_title.toUpper(), Qt::ElideRight, width());
        const qreal rest = width() - metrics.horizontalAdvance(title + QStringLiteral("   "));
        if (m_subtitle.isEmpty() || title != m_title.toUpper() || rest < 24)
            return {title, {}};
        return {title, QFontMetricsF(subFont()).elidedText(m_subtitle, Qt::ElideRight, rest)};
    }
    QString m_title;
    QString m_subtitle;
};

class EmptyTab final : public FurnishTab {
public:
    using FurnishTab::FurnishTab;
    void refresh() override {}
};

// What the store keeps as the sheet's close callback: the sheet is the token that tells
// whether the callback is still this sheet's.
struct CloseFurnish {
    QPointer<FurnishSheet> sheet;
    const FurnishSheet *owner = nullptr;
    void operator()() const
    {
        if (sheet)
            sheet->close();
    }
};

} // namespace

FurnishTab::FurnishTab(FurnishSheet &sheet)
    : QWidget(nullptr)
    , m_sheet(sheet)
{
}

// ---------------------------------------------------------------------------------------

FurnishSheet::FurnishSheet(VekStore &store, FurnishScope scope, Focus onFocus, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_scope(std::move(scope))
    , m_onFocus(std::move(onFocus))
    , m_close(barButton(icons::close, QStringLiteral("Закрыть"), QStringLiteral("close")))
    , m_scopeChips(new FurnishChips(QStringLiteral("scopeChips")))
    , m_plan(new QPushButton(QStringLiteral("План комнат и open space")))
    , m_levelBar(new LevelBar)
    , m_tabChips(new FurnishChips(QStringLiteral("tabChips")))
    , m_error(new QLabel)
    , m_groups(new FurnishChips(QStringLiteral("floorGroups")))
    , m_stack(new QStackedWidget)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("FurnishSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    auto *title = new TitleLine;
    m_titleLine = title;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->dismiss();
    });

    column->addWidget(m_scopeChips);
    connect(m_scopeChips, &FurnishChips::picked, this, [this](int at) {
        const QList<QString> ids = this->store().depts.keys();
        const std::optional<QString> dept = at > 0 && at - 1 < ids.size() ? std::optional<QString>(ids.at(at - 1))
                                                                           : std::nullopt;
        setScope(dept ? FurnishScope::dept(*dept) : FurnishScope::office());
        focusDept(dept);
    });

    m_plan->setObjectName(QStringLiteral("floorPlan"));
    setButtonKind(m_plan, ButtonKind::outlined);
    m_plan->setIcon(QIcon(iconPicture(icons::grid)));
    m_plan->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_plan, &QPushButton::clicked, this, &FurnishSheet::showFloorPlan);
    column->addWidget(m_plan, 0, Qt::AlignLeft);
    column->addWidget(m_levelBar);

    column->addWidget(m_tabChips);
    connect(m_tabChips, &FurnishChips::picked, this, [this](int at) {
        const QStringList &tabs = furnishTabs(m_scope.kind);
        if (at >= 0 && at < tabs.size())
            setTab(tabs.at(at));
    });

    m_error->setObjectName(QStringLiteral("errorLine"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(nunito(13, 700));
    m_error->hide();
    column->addWidget(m_error);

    column->addWidget(m_groups);
    connect(m_groups, &FurnishChips::picked, this, [this](int at) {
        if (at >= 0 && at < kFloorGroups.size())
            setFloorGroup(kFloorGroups.at(at));
    });
    column->addWidget(m_stack);

    VekTheme::follow(this, [this] {
        VekTheme::setTextColor(m_error, VekTheme::vek(this).red);
        m_plan->setIcon(QIcon(iconPicture(icons::grid)));
    });

    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_host)
            m_host->setLowered(value.toReal() * 1.05);
    });
    connect(&Furn::ready(), &Notifier::changed, this, [this] { refresh(); });
    // The card pictures are drawn in the palette's colours: a new palette draws them anew.
    connect(VekTheme::get(), &VekTheme::changed, this, [this] { refresh(); });
    followStore(this);
}

FurnishSheet::~FurnishSheet() = default;

FurnishSheet *FurnishSheet::open(QWidget *context, VekStore &store, FurnishScope scope, Focus onFocus)
{
    auto *sheet = new FurnishSheet(store, std::move(scope), std::move(onFocus));
    Navigator *nav = Navigator::of(context);
    sheet->m_basePage = nav ? nav->top() : nullptr;
    BottomSheet::Options options;
    options.maxShare = 0.9;
    options.padding = QMargins(16, 0, 16, 12);
    sheet->m_host = BottomSheet::open(context, sheet, options);
    connect(sheet->m_host, &ModalLayer::closed, sheet, [sheet] { sheet->takenDown(); });
    sheet->refresh();
    return sheet;
}

void FurnishSheet::setScope(const FurnishScope &scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    refresh();
}

void FurnishSheet::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    refresh();
}

void FurnishSheet::setFloorGroup(const QString &group)
{
    if (group == m_floorGroup)
        return;
    m_floorGroup = group;
    refresh();
}

void FurnishSheet::setUploading(bool on)
{
    if (on == m_uploading)
        return;
    m_uploading = on;
    refresh();
}

QString FurnishSheet::title() const
{
    switch (m_scope.kind) {
    case FurnishScope::Kind::office:
        return QStringLiteral("Стиль офиса");
    case FurnishScope::Kind::dept:
        return QStringLiteral("Обставить отдел");
    case FurnishScope::Kind::staff:
        break;
    }
    return QStringLiteral("Обставить место");
}

QString FurnishSheet::subtitle() const
{
    switch (m_scope.kind) {
    case FurnishScope::Kind::office:
        return store().shortName;
    case FurnishScope::Kind::dept: {
        const Dept *dept = store().depts.find(m_scope.id);
        return dept ? shortDeptName(dept->name) : QString();
    }
    case FurnishScope::Kind::staff:
        break;
    }
    const Staff *member = person();
    return member ? member->name : QString();
}

const Staff *FurnishSheet::person() const
{
    return m_scope.kind == FurnishScope::Kind::staff ? store().staffById(m_scope.id) : nullptr;
}

std::optional<QString> FurnishSheet::deptId() const
{
    if (m_scope.kind == FurnishScope::Kind::dept)
        return m_scope.id;
    if (const Staff *member = person())
        return member->dept;
    return std::nullopt;
}

int FurnishSheet::level() const
{
    if (m_scope.kind == FurnishScope::Kind::office)
        return store().officeLevel();
    return store().levelOf(deptId().value_or(QString()));
}

Json FurnishSheet::deptStyle() const
{
    const std::optional<QString> id = deptId();
    const Dept *dept = id ? store().depts.find(*id) : nullptr;
    return dept && dept->style.is_object() ? dept->style : Json::object();
}

Json FurnishSheet::seatFurniture() const
{
    const Staff *member = person();
    return member && member->furniture.is_object() ? member->furniture : Json::object();
}

void FurnishSheet::err(const std::optional<QString> &text)
{
    if (!text || !isOpen())
        return;
    const int seq = ++m_errorSeq;
    m_errorText = text;
    m_error->setText(*text);
    m_error->show();
    Alarm *alarm = Clock::get()->alarm(errorMs, this);
    connect(alarm, &Alarm::rang, this, [this, seq, alarm] {
        alarm->deleteLater();
        if (!isOpen() || seq != m_errorSeq)
            return;
        m_errorText.reset();
        m_error->hide();
    });
}

FurnishCardSpec FurnishSheet::card(const QString &id, const QString &label, const QPixmap &picture, bool selected,
                                   int tier, std::function<void()> action) const
{
    FurnishCardSpec spec;
    spec.id = id;
    spec.label = label;
    spec.picture = picture;
    spec.selected = selected;
    spec.tier = tier;
    spec.locked = level() < tier;
    if (spec.locked) {
        QPointer<FurnishSheet> self(const_cast<FurnishSheet *>(this));
        spec.action = [self, tier] {
            if (self)
                self->err(QStringLiteral("Откроется на %1-м уровне: отдел растёт за выполненные задачи").arg(tier));
        };
    } else {
        spec.action = std::move(action);
    }
    return spec;
}

bool FurnishSheet::pending(const char *key) const
{
    const FurnishSave *save = store().furnishSaving().find(m_scope);
    return save && save->pendingKey(key);
}

QCoro::Task<std::optional<QString>> FurnishSheet::setOffice(QString key, Json value)
{
    QPointer<FurnishSheet> self(this);
    Json style = furnish::withKey(*store().style(), key.toUtf8().constData(), value);
    const std::optional<QString> error = co_await store().styleOffice(std::move(style));
    if (self)
        self->err(error);
    co_return error;
}

QCoro::Task<std::optional<QString>> FurnishSheet::setDept(QString key, Json value)
{
    QPointer<FurnishSheet> self(this);
    const std::optional<QString> id = deptId();
    if (!id)
        co_return std::nullopt;
    Json style = furnish::withKey(deptStyle(), key.toUtf8().constData(), value);
    const std::optional<QString> error = co_await store().furnishDept(*id, std::move(style));
    if (self)
        self->err(error);
    co_return error;
}

QCoro::Task<std::optional<QString>> FurnishSheet::setStaff(QString key, std::optional<Json> value)
{
    QPointer<FurnishSheet> self(this);
    if (m_scope.kind != FurnishScope::Kind::staff)
        co_return std::nullopt;
    const QString staffId = m_scope.id;
    Json furniture = furnish::withKey(seatFurniture(), key.toUtf8().constData(), value);
    const std::optional<QString> error = co_await store().furnishStaff(staffId, std::move(furniture));
    if (self)
        self->err(error);
    co_return error;
}

void FurnishSheet::focusDept(const std::optional<QString> &deptId) const
{
    if (m_onFocus)
        m_onFocus(deptId);
}

QWidget *FurnishSheet::section(const QString &title, const QString &note, std::optional<int> count)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("section"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto *head = new QLabel(title.toUpper());
    head->setObjectName(QStringLiteral("sectionTitle"));
    head->setFont(nunito(12, 900));
    row->addWidget(head);
    if (count) {
        auto *badge = new QLabel(QString::number(*count));
        badge->setObjectName(QStringLiteral("sectionCount"));
        badge->setFont(nunito(11, 900));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumWidth(20);
        badge->setContentsMargins(6, 1, 6, 1);
        VekTheme::follow(badge, [badge] {
            const VekColors &c = VekTheme::vek(badge);
            badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; }")
                                     .arg(c.accent.name(), c.onAccent.name()));
        });
        row->addWidget(badge);
    }
    auto *text = new ClampText(note, nunito(12, 600), 1);
    text->setObjectName(QStringLiteral("sectionNote"));
    text->setTone(ClampText::Tone::muted);
    row->addWidget(text, 1);
    return box;
}

QPixmap FurnishSheet::iconPicture(IconData icon) const
{
    return vek::iconPicture(icon, VekTheme::vek(this).muted);
}

BottomSheet *FurnishSheet::host() const
{
    return m_host;
}

bool FurnishSheet::isOpen() const
{
    return m_host && m_host->isOpen();
}

void FurnishSheet::close()
{
    if (!isOpen() || ModalLayer::topmost(this) != m_host)
        return;
    if (Navigator *nav = m_basePage ? Navigator::of(m_basePage) : nullptr; nav && nav->top() != m_basePage)
        return;
    if (!m_host->isVisible())
        return; // a page is open above it
    m_host->dismiss();
}

FurnishTab *FurnishSheet::currentTab() const
{
    return qobject_cast<FurnishTab *>(m_stack->currentWidget());
}

FurnishTab *FurnishSheet::tabWidget(const QString &name)
{
    // Tabs of the same name in different scopes ("Пол" is only the department's) are
    // kept apart by the scope's kind.
    const QString key = QString::number(int(m_scope.kind)) + u':' + name;
    if (FurnishTab *tab = m_tabs.value(key))
        return tab;
    FurnishTab *tab = nullptr;
    if (const FurnishTabMaker maker = makers().value(name))
        tab = maker(*this);
    if (!tab)
        tab = makeCatalogueTab(*this, name);
    if (!tab)
        tab = new EmptyTab(*this);
    tab->setObjectName(QStringLiteral("tab:") + name);
    m_stack->addWidget(tab);
    m_tabs.insert(key, tab);
    return tab;
}

void FurnishSheet::refresh()
{
    VekStore &s = store();
    using Kind = FurnishScope::Kind;
    // 1. The tab stays when the new scope has it (between two departments), else the
    // scope's first tab.
    const QStringList &tabs = furnishTabs(m_scope.kind);
    if (!tabs.contains(m_tab))
        m_tab = tabs.first();

    // 2. Title and subtitle.
    static_cast<TitleLine *>(m_titleLine)->set(title(), subtitle());

    // 3. The height, once this frame is laid out.
    if (!m_reportQueued) {
        m_reportQueued = true;
        QMetaObject::invokeMethod(this, [this] { reportHeight(); }, Qt::QueuedConnection);
    }

    // 4. The store's sheet fields, without a notification (by the topmost sheet only: a
    // sheet under a newer one leaves the newer one's values alone).
    if (isOpen() && ModalLayer::topmost(this) == m_host) {
        s.furnishingDept = m_scope.kind == Kind::dept ? std::optional<QString>(m_scope.id) : std::nullopt;
        s.artMode = m_scope.kind == Kind::office && m_tab == kOfficeArt;
        s.closeFurnish = CloseFurnish{this, this};
    }

    // 5. Slid away while the office view drags.
    slide(s.furnishHidden);

    // The frame.
    m_scopeChips->setVisible(bool(m_onFocus));
    if (m_onFocus) {
        QStringList labels{QStringLiteral("Весь офис")};
        int selected = m_scope.kind == Kind::office ? 0 : -1;
        int i = 1;
        for (const auto &[id, dept] : s.depts) {
            labels.append(shortDeptName(dept.name));
            if (m_scope.kind == Kind::dept && m_scope.id == id)
                selected = i;
            ++i;
        }
        m_scopeChips->setChips(labels, selected);
    }
    m_plan->setVisible(m_scope.kind == Kind::office);
    m_levelBar->setVisible(m_scope.kind != Kind::office);
    if (m_scope.kind != Kind::office) {
        const std::optional<QString> dept = deptId();
        m_levelBar->set(levelView(s.levels.find(dept.value_or(QString()))));
    }
    m_tabChips->setChips(tabs, int(tabs.indexOf(m_tab)));
    const bool floors = m_tab == u"Пол" || m_tab == u"Пол офиса";
    m_groups->setVisible(floors);
    if (floors)
        m_groups->setChips(kFloorGroups, int(kFloorGroups.indexOf(m_floorGroup)));

    FurnishTab *tab = tabWidget(m_tab);
    if (m_stack->currentWidget() != tab) {
        m_stack->setCurrentWidget(tab);
        // The stack is as tall as the shown tab.
        for (int i = 0; i < m_stack->count(); ++i)
            m_stack->widget(i)->setSizePolicy(QSizePolicy::Preferred, m_stack->widget(i) == tab
                                                                          ? QSizePolicy::Preferred
                                                                          : QSizePolicy::Ignored);
    }
    tab->refresh();
}

void FurnishSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_reportQueued && isOpen()) {
        m_reportQueued = true;
        QMetaObject::invokeMethod(this, [this] { reportHeight(); }, Qt::QueuedConnection);
    }
}

void FurnishSheet::reportHeight()
{
    m_reportQueued = false;
    if (!isOpen())
        return;
    double h = m_host->panel() ? m_host->panel()->height() : 0;
    if (m_scope.kind == FurnishScope::Kind::staff)
        h = 0; // a seat's sheet never makes room in the office
    else
        h = std::min(h, std::floor(insetShare * m_host->height()));
    m_reported = h;
    store().setSheetInset(h);
}

void FurnishSheet::slide(bool hidden)
{
    if (hidden == m_hidden || !m_host)
        return;
    m_hidden = hidden;
    m_host->panel()->setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
    const qreal from = m_slide->state() == QAbstractAnimation::Running ? m_slide->currentValue().toReal()
                                                                        : (hidden ? 0.0 : 1.0);
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(hidden ? 1.0 : 0.0);
    m_slide->start();
}

void FurnishSheet::takenDown()
{
    VekStore &s = store();
    const CloseFurnish *mine = s.closeFurnish.target<CloseFurnish>();
    if (mine && mine->owner == this) {
        s.closeFurnish = nullptr;
        s.furnishingDept.reset();
        s.artMode = false;
    }
    s.setFurnishHidden(false);
    QPointer<VekStore> store(&s);
    QMetaObject::invokeMethod(
        &s,
        [store] {
            if (store)
                store->setSheetInset(0);
        },
        Qt::QueuedConnection);
    Q_EMIT closed();
}

void FurnishSheet::showFloorPlan()
{
    Navigator *nav = m_basePage ? Navigator::of(m_basePage) : Navigator::app();
    if (!nav || !m_host)
        return;
    QPointer<BottomSheet> host = m_host;
    host->hide();
    nav->push(new FloorPlanPage(store()), [host] {
        if (host && host->isOpen())
            host->show();
    });
}

} // namespace vek

#include "furnish_sheet.moc"
