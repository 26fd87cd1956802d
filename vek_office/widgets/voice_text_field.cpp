#include "vek_office/widgets/voice_text_field.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace vek {

VoiceTextField::VoiceTextField(const QString &hint, int minLines, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_voice(new Voice(this))
    , m_hint(hint)
    , m_minLines(std::max(1, minLines))
    , m_maxLines(std::max(std::max(1, minLines), maxLines))
    , m_mic(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (maxLines == 1) {
        m_line = new QLineEdit(this);
        m_line->setInputMethodHints(Qt::ImhNone);
        connect(m_line, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (onChanged)
                onChanged(text);
        });
        connect(m_line, &QLineEdit::textChanged, this, [this] { restyle(); });
        row->addWidget(m_line, 1);
    } else {
        m_area = new QPlainTextEdit(this);
        m_area->setInputMethodHints(Qt::ImhMultiLine);
        m_area->setTabChangesFocus(true);
        m_area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(m_area, &QPlainTextEdit::textChanged, this, [this] {
            fitHeight();
            restyle();
            if (!m_writing && onChanged)
                onChanged(m_area->toPlainText());
        });
        row->addWidget(m_area, 1);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_mic->setFixedSize(44, 44);
    m_mic->setIconSize(QSize(24, 24));
    row->addWidget(m_mic, 0, Qt::AlignBottom);
    connect(m_mic, &QToolButton::clicked, this, &VoiceTextField::toggle);
    connect(m_voice, &Voice::changed, this, &VoiceTextField::onVoice);
    VekTheme::follow(this, [this] {
        restyle();
        fitHeight();
    });
}

VoiceTextField::~VoiceTextField()
{
    disconnect(m_voice, nullptr, this, nullptr);
    m_voice->dispose();
}

QString VoiceTextField::text() const
{
    return m_line ? m_line->text() : m_area->toPlainText();
}

void VoiceTextField::setText(const QString &text)
{
    m_writing = true;
    if (m_line) {
        m_line->setText(text);
        m_line->setCursorPosition(int(text.size()));
    } else {
        m_area->setPlainText(text);
        QTextCursor cursor = m_area->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_area->setTextCursor(cursor);
    }
    m_writing = false;
}

QWidget *VoiceTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_area;
}

int VoiceTextField::caret() const
{
    return m_line ? m_line->cursorPosition() : m_area->textCursor().position();
}

bool VoiceTextField::listening() const
{
    return m_voice->listening();
}

QString VoiceTextField::shownHint() const
{
    return listening() && text().isEmpty() ? QStringLiteral("Говори…") : m_hint;
}

void VoiceTextField::toggle()
{
    [](QPointer<VoiceTextField> self) -> QCoro::Task<> {
        Voice *voice = self->m_voice;
        if (voice->listening()) {
            co_await voice->stop();
        } else {
            if (QWidget *focused = QApplication::focusWidget(); focused && self->isAncestorOf(focused))
                focused->clearFocus();
            if (self->onListen)
                self->onListen();
            self->m_base = self->text().trimmed();
            co_await voice->start();
        }
        if (self)
            self->restyle();
    }(this);
}

void VoiceTextField::onVoice()
{
    if (std::optional<QString> error = m_voice->error()) {
        m_voice->clearError();
        toast(*error);
    }
    const QString words = m_voice->words();
    if (!words.isEmpty()) {
        const QString text = m_base.isEmpty() ? words : m_base + QLatin1Char(' ') + words;
        setText(text);
        if (onChanged)
            onChanged(text);
        follow();
    }
    restyle();
}

void VoiceTextField::follow()
{
    QTimer::singleShot(0, this, [this] {
        if (m_area)
            m_area->verticalScrollBar()->setValue(m_area->verticalScrollBar()->maximum());
    });
}

void VoiceTextField::fitHeight()
{
    if (!m_area)
        return;
    m_area->ensurePolished();
    const QFontMetricsF fm(m_area->font());
    const int lines = std::clamp(int(m_area->document()->size().height()), m_minLines, m_maxLines);
    const int margins = int(m_area->contentsMargins().top() + m_area->contentsMargins().bottom()
                            + m_area->document()->documentMargin() * 2);
    m_area->setFixedHeight(int(std::ceil(lines * fm.lineSpacing())) + margins + 4);
    m_area->setVerticalScrollBarPolicy(int(m_area->document()->size().height()) > m_maxLines ? Qt::ScrollBarAsNeeded
                                                                                             : Qt::ScrollBarAlwaysOff);
}

void VoiceTextField::restyle()
{
    const VekColors &c = VekTheme::vek(this);
    const bool on = listening();
    QWidget *field = editor();
    field->setFont(nunito(15, 600));
    const QString hint = shownHint();
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_area->setPlaceholderText(hint);
    const char *type = m_line ? "QLineEdit" : "QPlainTextEdit";
    // The text's own size and weight: the application's style sheet gives fields a larger one.
    QString sheet = QStringLiteral("%1 { %2 }").arg(QLatin1String(type), VekTheme::fontRule(15, 600));
    if (on)
        sheet += QStringLiteral(" %1, %1:focus { border: 2px solid %2; border-radius: 14px; }")
                     .arg(QLatin1String(type), c.red.name());
    if (field->styleSheet() != sheet)
        field->setStyleSheet(sheet);
    m_mic->setIcon(AppIcon::pixmap(on ? icons::stopCircle : icons::mic, 24, on ? c.red : c.ink, 1.8));
    m_mic->setToolTip(on ? QStringLiteral("Остановить запись") : QStringLiteral("Сказать голосом"));
    m_mic->setAccessibleName(m_mic->toolTip());
}

} // namespace vek
