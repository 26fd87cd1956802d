#include "vek_office/screens/chat/chat_parts.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVariantAnimation>

#include <cmath>

namespace vek {

namespace {

constexpr int maxLines = 5;

QToolButton *roundButton(IconData icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(QIcon(AppIcon::pixmap(icon, 22, VekTheme::vek(parent).ink)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------

ComposerField::ComposerField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ChatComposer"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFont(nunito(15.5, 600));
    document()->setDocumentMargin(4);
    connect(this, &QPlainTextEdit::textChanged, this, &ComposerField::fit);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &ComposerField::fit);
    fit();
}

int ComposerField::shownLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, 1, maxLines);
}

QSize ComposerField::sizeHint() const
{
    const int line = QFontMetrics(font()).lineSpacing();
    const int frame = 2 * int(document()->documentMargin()) + contentsMargins().top() + contentsMargins().bottom() + 8;
    return {200, shownLines() * line + frame};
}

void ComposerField::fit()
{
    const int height = sizeHint().height();
    if (height != maximumHeight()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

bool ComposerField::event(QEvent *event)
{
    const bool done = QPlainTextEdit::event(event);
    // A style sheet brings its padding and border with the polish: the height follows.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        fit();
    return done;
}

void ComposerField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT sendRequested();
        event->accept();
        return;
    }
    if (enter) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!document()->isEmpty() || placeholderText().isEmpty())
        return;
}

// ---------------------------------------------------------------------------------------

LevelDot::LevelDot(QWidget *parent)
    : QWidget(parent)
    , m_ease(new QVariantAnimation(this))
{
    setFixedSize(22, 22);
    m_ease->setDuration(120);
    connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        update();
    });
}

void LevelDot::setLevel(double level)
{
    const qreal target = 1 + 0.7 * std::min(std::abs(level), 12.0) / 12.0;
    if (qFuzzyCompare(target, m_target))
        return;
    m_target = target;
    m_ease->stop();
    m_ease->setStartValue(m_scale);
    m_ease->setEndValue(target);
    m_ease->start();
}

void LevelDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VekTheme::vek(this).red);
    const qreal d = 12 * m_scale;
    painter.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
}

// ---------------------------------------------------------------------------------------

VoiceBar::VoiceBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VoiceBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 8);
    row->setSpacing(6);
    m_cancel = roundButton(icons::close, QStringLiteral("Отменить запись"), this);
    row->addWidget(m_cancel, 0, Qt::AlignBottom);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("VoiceBox"));
    m_box->setMinimumHeight(48);
    m_box->setAccessibleDescription(QStringLiteral("Идёт запись"));
    auto *inside = new QHBoxLayout(m_box);
    inside->setContentsMargins(12, 6, 12, 6);
    inside->setSpacing(8);
    m_dot = new LevelDot(m_box);
    inside->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_scroll = new QScrollArea(m_box);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_text = new QLabel(m_scroll);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setFont(nunito(15.5, 600));
    m_scroll->setWidget(m_text);
    inside->addWidget(m_scroll, 1);
    row->addWidget(m_box, 1);

    m_pause = roundButton(icons::pauseCircle, QStringLiteral("Пауза: текст в поле, можно дописать"), this);
    row->addWidget(m_pause, 0, Qt::AlignBottom);
    m_send = roundButton(icons::arrowUp, QStringLiteral("Остановить и отправить"), this);
    row->addWidget(m_send, 0, Qt::AlignBottom);

    connect(m_cancel, &QToolButton::clicked, this, &VoiceBar::cancelled);
    connect(m_pause, &QToolButton::clicked, this, &VoiceBar::paused);
    connect(m_send, &QToolButton::clicked, this, &VoiceBar::sent);
}

void VoiceBar::present(const Voice &voice, const QString &prefix)
{
    const VekColors &c = VekTheme::vek(this);
    m_dot->setLevel(voice.level());
    const QString words = voice.words();
    QString html;
    if (!prefix.isEmpty())
        html += QStringLiteral("<span style=\"color:%1\">%2 </span>").arg(c.muted.name(), prefix.toHtmlEscaped());
    if (words.isEmpty())
        html += QStringLiteral("<span style=\"color:%1\">Говори…</span>").arg(c.muted.name());
    else
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(c.ink.name(), words.toHtmlEscaped());
    if (html != m_text->text()) {
        m_text->setText(html);
        // The newest words stay in view: once laid out, the text goes to its end.
        QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
    }
    const int most = window() ? int(window()->height() * 0.3) : 200;
    m_scroll->setMaximumHeight(std::max(48, most));
    m_scroll->setMinimumHeight(std::min(m_text->heightForWidth(std::max(50, m_scroll->width())), m_scroll->maximumHeight()));
}

void VoiceBar::follow()
{
    m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
}

void VoiceBar::setStopping(bool stopping)
{
    m_stopping = stopping;
    m_pause->setEnabled(!stopping);
    m_send->setEnabled(!stopping);
}

QString VoiceBar::shownText() const
{
    QTextDocument doc;
    doc.setHtml(m_text->text());
    return doc.toPlainText();
}

void VoiceBar::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(m_box->geometry()).adjusted(1, 1, -1, -1);
    QPainterPath frame;
    frame.addRoundedRect(box, 14, 14);
    painter.fillPath(frame, c.surface);
    painter.setPen(QPen(c.red, 2));
    painter.drawPath(frame);
}

// CardShelf

CardShelf::CardShelf(QWidget *page, double share)
    : QScrollArea(page)
    , m_page(page)
    , m_share(share)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto *cards = new QWidget(this);
    setWidget(cards);
    cards->setAutoFillBackground(false); // setWidget turns it on
    cards->installEventFilter(this);
    page->installEventFilter(this);
}

int CardShelf::cardsHeight() const
{
    const QWidget *cards = widget();
    const int w = viewport()->width() > 0 ? viewport()->width() : width();
    return cards->hasHeightForWidth() ? cards->heightForWidth(w) : cards->sizeHint().height();
}

QSize CardShelf::sizeHint() const
{
    int height = cardsHeight();
    if (m_page->height() > 0)
        height = std::min(height, int(m_page->height() * m_share));
    return {widget()->sizeHint().width(), height};
}

QSize CardShelf::minimumSizeHint() const
{
    // A short page still shows the top of the first card.
    return {0, std::min(sizeHint().height(), 96)};
}

bool CardShelf::eventFilter(QObject *watched, QEvent *event)
{
    // New cards, a card that grew, or a page of another height change what the shelf asks for.
    if ((watched == widget() && event->type() == QEvent::LayoutRequest)
        || (watched == m_page && event->type() == QEvent::Resize))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void ChatStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), VekTheme::vek(this).surface2);
}

QToolButton *chatIconButton(IconData icon, const QString &tip, QWidget *parent, int size)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(size, size);
    button->setAutoRaise(true);
    VekTheme::follow(button, [button, icon] {
        // A disabled button (while a send uploads) shows its icon faint, not in ink.
        const VekColors &c = VekTheme::vek(button);
        QIcon shown(AppIcon::pixmap(icon, 22, c.ink));
        shown.addPixmap(AppIcon::pixmap(icon, 22, lerp(c.muted, c.surface, 0.35)), QIcon::Disabled);
        button->setIcon(shown);
    });
    return button;
}

} // namespace vek
