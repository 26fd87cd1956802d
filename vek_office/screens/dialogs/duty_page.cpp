#include "vek_office/screens/dialogs/duty_page.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr int columnWidth = 720;

enum Pages { loadingPage, errorPage, editorPage };

// A text member of an object reply, or none.
std::optional<QString> dutyText(const Json &reply, const char *key)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto found = reply.find(key);
    if (found == reply.end() || !found->is_string())
        return std::nullopt;
    return toQString(found->get<std::string>());
}

QString savedText()
{
    return QStringLiteral("Сохранено. Сотрудник получит новую инструкцию со следующей задачей");
}

} // namespace

DutyPage::DutyPage(VekStore &store, const QString &agentId, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_agentId(agentId)
    , m_stack(new QStackedWidget)
    , m_errorLabel(new QLabel)
    , m_explanation(new QLabel)
    , m_editor(new QPlainTextEdit)
    , m_counter(new QLabel)
    , m_revert(new QPushButton(QStringLiteral("Вернуть как было")))
    , m_save(new QPushButton(QStringLiteral("Сохранить")))
    , m_saveSpinner(new Spinner(16, 2))
    , m_arrow(new AppIcon(icons::arrowDownLeft, 18))
    , m_card(new QLabel)
{
    setObjectName(QStringLiteral("DutyPage"));
    const PageFrame frame = buildPageFrame(this, QString(), {FrameLook::Bar::wholeTitle, FrameLook::Column::none});
    m_title = frame.title;
    frame.layout->addWidget(m_stack, 1);

    m_stack->addWidget(buildLoading());
    m_stack->addWidget(buildError());
    m_stack->addWidget(buildEditor());

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        limitLength();
        fitEditor();
        applyState();
    });
    // Wrapped lines count too: the field is measured again whenever its layout changes.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitEditor(); });
    connect(m_revert, &QPushButton::clicked, this, &DutyPage::revert);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    followStore(this);
    applyState();
    fitEditor();
    load();
}

QWidget *DutyPage::buildLoading()
{
    auto *loading = new QWidget;
    auto *loadingBox = new QVBoxLayout(loading);
    loadingBox->addWidget(new Spinner(36, 3), 0, Qt::AlignCenter);
    return loading;
}

// A failed load: the failure alone.
QWidget *DutyPage::buildError()
{
    m_errorLabel->setObjectName(QStringLiteral("error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setContentsMargins(24, 24, 24, 24);
    m_errorLabel->setFont(nunito(15, 600));
    VekTheme::follow(m_errorLabel, [this] { VekTheme::setTextColor(m_errorLabel, VekTheme::vek(this).muted); });
    return m_errorLabel;
}

// The explanation, the field with its counter, the buttons and the complete text.
QWidget *DutyPage::buildEditor()
{
    auto *editor = new QWidget;
    QVBoxLayout *list =
        buildPageFrame(editor, QString(), {FrameLook::Bar::none, FrameLook::Column::centred, columnWidth}).column;
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    VekTheme::setTextStyle(m_explanation, TextRole::bodyMedium);
    VekTheme::follow(m_explanation, [this] { VekTheme::setTextColor(m_explanation, VekTheme::vek(this).muted); });
    list->addWidget(m_explanation);

    auto *fieldLabel = new QLabel(QStringLiteral("Инструкция"));
    fieldLabel->setFont(nunito(15, 700));
    VekTheme::follow(fieldLabel, [fieldLabel] { VekTheme::setTextColor(fieldLabel, VekTheme::vek(fieldLabel).muted); });
    list->addWidget(fieldLabel);
    m_editor->setObjectName(QStringLiteral("duty"));
    m_editor->setPlaceholderText(
        QStringLiteral("Например: ведёшь приложение «Список покупок». Перед релизом всегда проверяешь…"));
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleName(QStringLiteral("Инструкция"));
    list->addWidget(m_editor);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setFont(nunito(12, 700));
    VekTheme::follow(m_counter, [this] { VekTheme::setTextColor(m_counter, VekTheme::vek(this).muted); });
    list->addWidget(m_counter, 0, Qt::AlignRight);

    list->addLayout(buildButtons());
    list->addWidget(new VekCard(buildFullCard()));
    list->addStretch(1);
    return editor;
}

// "Вернуть как было", the saving spinner and "Сохранить".
QHBoxLayout *DutyPage::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_revert->setObjectName(QStringLiteral("revert"));
    setButtonKind(m_revert, ButtonKind::text);
    m_revert->setIconSize(QSize(18, 18));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setIconSize(QSize(18, 18));
    for (QPushButton *b : {m_revert, m_save})
        b->setCursor(Qt::PointingHandCursor);
    VekTheme::follow(this, [this] {
        const VekColors &c = VekTheme::vek(this);
        const qreal dpr = devicePixelRatioF();
        m_revert->setIcon(AppIcon::pixmap(icons::undo, 18, c.ink, 1.8, dpr));
        QIcon check(AppIcon::pixmap(icons::check, 18, c.surface, 1.8, dpr));
        check.addPixmap(AppIcon::pixmap(icons::check, 18, c.muted, 1.8, dpr), QIcon::Disabled);
        m_save->setIcon(check);
    });
    buttons->addWidget(m_revert);
    buttons->addStretch(1);
    m_saveSpinner->setObjectName(QStringLiteral("saving"));
    buttons->addWidget(m_saveSpinner, 0, Qt::AlignVCenter);
    buttons->addWidget(m_save);
    return buttons;
}

// The complete text under a header that folds and unfolds it, folded at first.
QWidget *DutyPage::buildFullCard()
{
    auto *cardBody = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardBody);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(10);
    auto *header = new QPushButton;
    header->setObjectName(QStringLiteral("fold"));
    setButtonKind(header, ButtonKind::text);
    header->setCursor(Qt::PointingHandCursor);
    header->setAccessibleName(QStringLiteral("Что сотрудник видит целиком"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto *book = new AppIcon(icons::book, 20);
    book->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(book);
    auto *cardTitle = new QLabel(QStringLiteral("Что сотрудник видит целиком"));
    cardTitle->setFont(nunito(15.5, 800));
    cardTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(cardTitle, 1);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(m_arrow);
    header->setStyleSheet(QStringLiteral("QPushButton { min-height: 28px; padding: 0; }"));
    connect(header, &QPushButton::clicked, this, [this] { setShowFull(!m_showFull); });
    cardColumn->addWidget(header);
    m_card->setObjectName(QStringLiteral("full"));
    m_card->setTextFormat(Qt::PlainText);
    m_card->setWordWrap(true);
    VekTheme::follow(m_card, [this] {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_card, m_showFull ? c.ink : c.muted);
    });
    cardColumn->addWidget(m_card);
    return cardBody;
}

bool DutyPage::changed() const
{
    return !m_loading && m_editor->toPlainText().trimmed() != m_savedDuty.trimmed();
}

QString DutyPage::title() const
{
    return m_title->text();
}

QString DutyPage::explanation() const
{
    return m_explanation->text();
}

QString DutyPage::counterText() const
{
    return m_counter->text();
}

QString DutyPage::cardText() const
{
    return m_card->text();
}

void DutyPage::refresh()
{
    const Staff *member = store().staffById(m_agentId);
    m_title->setText(member ? QStringLiteral("Инструкция · ") + member->name : QStringLiteral("Инструкция"));
    if (m_director) {
        m_explanation->setText(QStringLiteral("Что директор делает и как работает с командой. Он получает это вместе "
                                              "с общими правилами офиса перед каждой задачей."));
    } else {
        const QString first = member ? member->name : QStringLiteral("сотрудник");
        const QString second = member ? member->name : QStringLiteral("Он");
        m_explanation->setText(QStringLiteral("Чем ") + first + QStringLiteral(" занимается и как работает. ") + second +
                               QStringLiteral(" получает это перед каждой задачей, вместе с общими правилами офиса."));
    }
}

void DutyPage::applyState()
{
    m_stack->setCurrentIndex(m_loading ? loadingPage : (!m_error.isEmpty() ? errorPage : editorPage));
    m_errorLabel->setText(m_error);
    const bool isChanged = changed();
    m_revert->setVisible(isChanged);
    m_save->setVisible(!m_saving);
    m_save->setEnabled(isChanged && !m_saving);
    m_saveSpinner->setVisible(m_saving);
    m_counter->setText(QStringLiteral("%1/%2").arg(m_editor->toPlainText().size()).arg(maxLength));
    m_arrow->setIcon(m_showFull ? icons::arrowUpRight : icons::arrowDownLeft);
    m_card->setText(m_showFull ? m_fullText
                               : QStringLiteral("Твоя инструкция плюс общие правила офиса: формат ответа, «да» перед "
                                                "публикацией, деньги, удаление файлов."));
    m_card->setFont(m_showFull ? nunito(13, 600) : nunito(13.5, 600));
    m_card->setTextInteractionFlags(m_showFull ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                               : Qt::NoTextInteraction);
    VekTheme::setTextColor(m_card, m_showFull ? VekTheme::vek(this).ink : VekTheme::vek(this).muted);
}

void DutyPage::setShowFull(bool on)
{
    m_showFull = on;
    applyState();
}

void DutyPage::revert()
{
    m_editor->setPlainText(m_savedDuty);
}

void DutyPage::limitLength()
{
    if (m_editor->document()->characterCount() - 1 <= maxLength)
        return;
    // Input stops at the limit: whatever lies beyond it goes.
    QTextCursor cut(m_editor->document());
    cut.setPosition(maxLength);
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
}

void DutyPage::fitEditor()
{
    // 6 lines at least, 9 at most; the field grows with its text and then scrolls.
    int lines = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, minLines, maxLines);
    const QFontMetrics metrics(m_editor->font());
    const int frame = 2 * (13 + 2) + int(std::ceil(2 * m_editor->document()->documentMargin()));
    m_editor->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

QCoro::Task<> DutyPage::load()
{
    QPointer<DutyPage> self(this);
    const VekApi api = store().api;
    const Query query{{QStringLiteral("id"), m_agentId}};
    std::optional<Json> reply;
    QString failure;
    try {
        reply = co_await api.get(QStringLiteral("/api/duty"), query);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (reply) {
        m_savedDuty = dutyText(*reply, "duty").value_or(QString());
        m_fullText = dutyText(*reply, "full").value_or(QString());
        m_director = reply->is_object() && reply->value("director", Json()) == Json(true);
    } else {
        m_error = failure;
    }
    m_loading = false;
    if (reply)
        m_editor->setPlainText(m_savedDuty);
    refresh();
    applyState();
}

QCoro::Task<> DutyPage::save()
{
    if (!changed() || m_saving)
        co_return;
    QPointer<DutyPage> self(this);
    const VekApi api = store().api;
    const QString agentId = m_agentId;
    const QString sent = m_editor->toPlainText();
    m_saving = true;
    applyState();

    const Json body{{"id", toStd(agentId)}, {"duty", toStd(sent)}};
    try {
        const Json reply = co_await api.post(QStringLiteral("/api/duty"), body);
        if (!self)
            co_return;
        m_savedDuty = dutyText(reply, "duty").value_or(sent);
        // The stored form wins, unless the owner has typed on since the save began.
        if (m_editor->toPlainText() == sent && sent != m_savedDuty)
            m_editor->setPlainText(m_savedDuty);
    } catch (...) {
        const QString failure = failureText(std::current_exception());
        if (!self)
            co_return;
        toast(failure);
        m_saving = false;
        applyState();
        co_return;
    }

    // The instruction is stored. A failed refresh of the complete text leaves the old one
    // until the next load; the save is still done.
    const Query query{{QStringLiteral("id"), agentId}};
    std::optional<QString> full;
    try {
        const Json again = co_await api.get(QStringLiteral("/api/duty"), query);
        full = dutyText(again, "full");
    } catch (...) {
        logPassedOver(lcScreens(), "instruction not read again after saving", std::current_exception());
    }
    if (!self)
        co_return;
    if (full)
        m_fullText = *full;
    toast(savedText());
    m_saving = false;
    applyState();
}

} // namespace vek
