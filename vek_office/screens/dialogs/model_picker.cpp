#include "vek_office/screens/dialogs/model_picker.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vek {

namespace {

const QString kChatgpt = QStringLiteral("chatgpt");

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(nunito(12, 800, 0.8));
    label->setContentsMargins(4, 14, 0, 4);
    VekTheme::follow(label, [label] { VekTheme::setTextColor(label, VekTheme::vek(label).muted); });
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The chip

namespace {
constexpr qreal chipIcon = 16;
constexpr int chipPadX = 10;
constexpr int chipGap = 6;
} // namespace

ModelChip::ModelChip(VekStore &store, const QString &agentId, QWidget *parent)
    : QAbstractButton(parent), StoreView(store), m_agentId(agentId)
{
    setObjectName(QStringLiteral("ModelChip"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(nunito(13, 800));
    connect(this, &QAbstractButton::clicked, this, [this] { showModelPicker(this, this->store(), m_agentId); });
    followStore(this);
}

QString ModelChip::shownText() const
{
    return m_label.isEmpty() ? QStringLiteral("модель") : m_label;
}

void ModelChip::refresh()
{
    const QString label = store().modelLabel(m_agentId);
    setAccessibleName(QStringLiteral("Модель: ") + (label.isEmpty() ? QStringLiteral("по умолчанию") : label) +
                      QStringLiteral(". Сменить"));
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

QSize ModelChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = int(std::ceil(chipPadX + chipIcon + chipGap + metrics.horizontalAdvance(shownText()) + chipPadX));
    return {width, 32};
}

void ModelChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal radius = frame.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    if (isDown() || underMouse())
        painter.fillPath(shape, withAlpha(c.ink, isDown() ? 0.12 : 0.06));
    painter.setPen(QPen(c.line, 1.5));
    painter.drawPath(shape);
    const qreal iconTop = (height() - chipIcon) / 2;
    paintIcon(painter, icons::brain, QRectF(chipPadX, iconTop, chipIcon, chipIcon), c.ink, 1.8);
    painter.setPen(c.ink);
    painter.setFont(font());
    const qreal textLeft = chipPadX + chipIcon + chipGap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - chipPadX, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(shownText(), Qt::ElideRight, width() - textLeft - chipPadX));
}

// ---------------------------------------------------------------------------------------
// A row of the picker

ModelRow::ModelRow(QWidget *parent)
    : QAbstractButton(parent)
    , m_mark(new AppIcon(icons::chatgpt, 22))
    , m_title(new QLabel)
    , m_subtitle(new QLabel)
    , m_check(new AppIcon(icons::checkCircle, 24))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel *label : {m_title, m_subtitle}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    m_title->setFont(nunito(16.5, 800));
    m_subtitle->setFont(nunito(13.5, 600));
    row->addLayout(texts, 1);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    m_mark->hide();
    m_check->hide();
    VekTheme::follow(this, [this] { restyle(); });
}

void ModelRow::setContent(const QString &title, const QString &subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
}

void ModelRow::setMark(std::optional<IconData> mark)
{
    if (mark)
        m_mark->setIcon(*mark);
    m_mark->setVisible(mark.has_value());
}

void ModelRow::setTicked(bool ticked)
{
    m_ticked = ticked;
    m_check->setVisible(ticked);
}

void ModelRow::setUsable(bool usable)
{
    m_usable = usable;
    setEnabled(usable);
    restyle();
}

QString ModelRow::title() const
{
    return m_title->text();
}

QString ModelRow::subtitle() const
{
    return m_subtitle->text();
}

void ModelRow::restyle()
{
    const VekColors &c = VekTheme::vek(this);
    const QColor main = m_usable ? c.ink : c.muted;
    VekTheme::setTextColor(m_title, main);
    VekTheme::setTextColor(m_subtitle, c.muted);
    m_mark->setColor(main);
    m_check->setColor(c.accent);
}

void ModelRow::paintEvent(QPaintEvent *)
{
    if (!isEnabled() || !(isDown() || underMouse()))
        return;
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, withAlpha(c.ink, isDown() ? 0.1 : 0.05));
}

// ---------------------------------------------------------------------------------------
// The picker

ModelPicker::ModelPicker(VekStore &store, const QString &agentId, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_agentId(agentId)
    , m_note(new QLabel)
    , m_claude(new QVBoxLayout)
    , m_default(nullptr)
    , m_chatgpt(new ModelRow)
{
    setObjectName(QStringLiteral("ModelPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setContentsMargins(4, 0, 4, 0);
    VekTheme::setTextStyle(m_note, TextRole::bodySmall);
    column->addWidget(m_note);
    column->addWidget(sectionTitle(QStringLiteral("CLAUDE")));
    m_claude->setSpacing(0);
    column->addLayout(m_claude);
    m_default = addClaudeRow();
    column->addWidget(sectionTitle(QStringLiteral("CHATGPT")));
    m_chatgpt->setObjectName(QStringLiteral("chatgptRow"));
    m_chatgpt->setMark(icons::chatgpt);
    connect(m_chatgpt, &QAbstractButton::clicked, this, [this] { chooseChatgpt(); });
    column->addWidget(m_chatgpt);
    column->addStretch(1);
    followStore(this);
}

ModelPicker::~ModelPicker() = default;

ModelRow *ModelPicker::addClaudeRow()
{
    auto *row = new ModelRow;
    connect(row, &QAbstractButton::clicked, this, [this, row] {
        const QString name = row == m_default ? QString() : row->title();
        chooseClaude(row->modelId, name);
    });
    m_claude->addWidget(row);
    return row;
}

void ModelPicker::setSheet(BottomSheet *sheet)
{
    m_sheet = sheet;
    if (sheet)
        sheet->setTitle(heading());
}

QString ModelPicker::heading() const
{
    const Staff *member = store().staffById(m_agentId);
    return member ? QStringLiteral("Модель — ") + member->name : QStringLiteral("Модель");
}

QString ModelPicker::note() const
{
    return m_note->text();
}

QList<ModelRow *> ModelPicker::claudeRows() const
{
    QList<ModelRow *> rows{m_default};
    rows += m_models;
    return rows;
}

void ModelPicker::refresh()
{
    VekStore &s = store();
    const AgentState &state = s.agent(m_agentId);
    const bool onGpt = state.provider == kChatgpt;
    QString defaultName;
    if (!s.defaultModel.isEmpty())
        defaultName = s.modelName(s.defaultModel);
    else if (!onGpt)
        defaultName = s.modelName(state.realModel);
    const std::optional<QString> selected = onGpt ? std::nullopt : std::optional<QString>(state.model);
    const bool usable = s.chatgpt || onGpt;

    if (m_sheet)
        m_sheet->setTitle(heading());
    if (onGpt)
        m_note->setText(QStringLiteral("Сейчас работает на ChatGPT. Новый выбор — со следующей задачи."));
    else if (!state.realModel.isEmpty())
        m_note->setText(QStringLiteral("Сейчас работает на ") + s.modelName(state.realModel) +
                        QStringLiteral(". Новая модель — со следующей задачи."));
    else
        m_note->setText(QStringLiteral("Новая модель — со следующей задачи."));

    m_default->modelId.clear();
    m_default->setContent(defaultName.isEmpty() ? QStringLiteral("По умолчанию")
                                                : QStringLiteral("По умолчанию (") + defaultName + QLatin1Char(')'),
                          QStringLiteral("как у всего офиса"));

    // The model rows follow the engine's list; they are made again only when it changes.
    if (s.models != m_shownModels) {
        for (ModelRow *row : std::as_const(m_models)) {
            row->hide();
            row->deleteLater();
        }
        m_models.clear();
        for (const ModelOption &option : s.models) {
            ModelRow *row = addClaudeRow();
            row->modelId = option.id;
            row->setContent(option.name, option.note);
            m_models << row;
        }
        m_shownModels = s.models;
    }
    for (ModelRow *row : claudeRows())
        row->setTicked(selected && row->modelId == *selected);

    m_chatgpt->setContent(QStringLiteral("ChatGPT"),
                          usable ? QStringLiteral("только этому сотруднику, остальные остаются на Claude")
                                 : QStringLiteral("сначала подключи ChatGPT: Настройки → Подключения"));
    m_chatgpt->setUsable(usable);
    m_chatgpt->setTicked(onGpt);
}

QCoro::Task<> ModelPicker::chooseClaude(QString modelId, QString name)
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<ModelPicker> self(this);
    VekStore &s = store();
    const QString agentId = m_agentId;
    std::optional<QString> error;
    if (s.agent(agentId).provider == kChatgpt) {
        const QString claude = QStringLiteral("claude");
        error = co_await s.setProvider(agentId, claude);
    }
    // A failed provider change skips the model change.
    if (!error)
        error = co_await s.setModel(agentId, modelId);
    if (!self)
        co_return;
    m_busy = false;
    finishWith(error, modelId.isEmpty() ? QStringLiteral("Claude, модель по умолчанию") : name);
}

QCoro::Task<> ModelPicker::chooseChatgpt()
{
    VekStore &s = store();
    const QString agentId = m_agentId;
    const bool onGpt = s.agent(agentId).provider == kChatgpt;
    if (m_busy || onGpt || !(s.chatgpt || onGpt))
        co_return;
    QPointer<ModelPicker> self(this);
    const Staff *member = s.staffById(agentId);
    const QString name = member ? member->name : QStringLiteral("Сотрудник");
    m_busy = true;
    const bool confirmed = co_await confirmChatgptFor(this, name);
    if (!self)
        co_return;
    if (!confirmed) {
        m_busy = false;
        co_return;
    }
    std::optional<QString> error = co_await s.setProvider(agentId, kChatgpt);
    if (!self)
        co_return;
    m_busy = false;
    finishWith(error, QStringLiteral("ChatGPT"));
}

void ModelPicker::finishWith(const std::optional<QString> &error, const QString &label)
{
    if (!m_sheet || !m_sheet->isOpen())
        return;
    m_sheet->finish(label);
    if (error) {
        toast(*error);
        return;
    }
    const Staff *member = store().staffById(m_agentId);
    toast((member ? member->name : QString()) + QStringLiteral(": ") + label + QStringLiteral(". Со следующей задачи."));
}

QCoro::Task<> showModelPicker(QWidget *context, VekStore &store, QString agentId)
{
    auto *picker = new ModelPicker(store, agentId);
    BottomSheet::Options options;
    options.title = picker->heading();
    options.padding = QMargins(16, 0, 16, 12);
    BottomSheet *sheet = BottomSheet::open(context, picker, options);
    picker->setSheet(sheet);
    co_await sheet->result();
}

// ---------------------------------------------------------------------------------------
// Confirmations

QCoro::Task<bool> confirmChatgptFor(QWidget *context, QString name)
{
    QWidget *body = AlertDialog::paragraphs({
        QStringLiteral("Новые задачи этот сотрудник будет делать через ChatGPT, с чистого листа и с памяткой о "
                       "последних задачах. Остальные сотрудники остаются на Claude."),
        QStringLiteral("На ChatGPT не действуют списки разрешённых и запрещённых команд и кнопка «Разрешить»: "
                       "сотрудник может писать только в своей папке, а правила «только по твоему да» держатся на его "
                       "инструкции."),
        QStringLiteral("Вернуть его на Claude можно здесь же."),
    });
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Да, на ChatGPT"), AlertAction::filled, true}};
    co_return co_await AlertDialog::ask(context, name + QStringLiteral(" на ChatGPT?"), body, actions);
}

RemoveDeptText removeDeptText(const VekStore &store, const QString &deptId, const QString &name)
{
    RemoveDeptText text;
    text.title = QStringLiteral("Убрать отдел ") + quoted(name) + QStringLiteral("?");
    QStringList names;
    int busy = 0;
    for (const Staff &member : store.deptStaff(deptId)) {
        names << member.name;
        const QString status = store.statusOf(member.id);
        if (status == QLatin1String("working") || status == QLatin1String("queued"))
            ++busy;
    }
    text.members = names.isEmpty() ? QStringLiteral("Комната исчезнет с этажа.")
                                   : QStringLiteral("Комната исчезнет с этажа, вместе с ней уйдут: ") +
                                         names.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (busy > 0)
        text.busy = QStringLiteral("Сейчас в работе задач: %1. Они отменятся.").arg(busy);
    return text;
}

QCoro::Task<bool> confirmRemoveDept(QWidget *context, VekStore &store, QString deptId, QString name)
{
    const RemoveDeptText text = removeDeptText(store, deptId, name);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto addLine = [column](const QString &line, const char *name) {
        auto *label = new QLabel(line);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
        return label;
    };
    VekTheme::setTextStyle(addLine(text.members, "members"), TextRole::bodyMedium);
    if (!text.busy.isEmpty()) {
        QLabel *busy = addLine(text.busy, "busy");
        busy->setFont(nunito(15.5, 800));
        VekTheme::follow(busy, [busy] { VekTheme::setTextColor(busy, VekTheme::vek(busy).amber); });
    }
    VekTheme::setTextStyle(addLine(QStringLiteral("Папка отдела с инструкцией и работой останется на диске. Офис "
                                                  "сохранит копию прежнего состава."),
                                   "keep"),
                           TextRole::bodySmall);
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Убрать"), AlertAction::danger, true}};
    const QPointer<QWidget> screen(context);
    const bool yes = co_await AlertDialog::ask(context, text.title, body, actions);
    if (!yes)
        co_return false;
    const std::optional<QString> error = co_await store.removeDept(deptId);
    if (screen && screen->isVisible())
        toast(error ? QStringLiteral("Не получилось: ") + *error
                    : QStringLiteral("Отдел ") + quoted(name) + QStringLiteral(" убран из офиса"));
    co_return !error.has_value();
}

} // namespace vek
