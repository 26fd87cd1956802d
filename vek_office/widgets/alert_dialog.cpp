#include "vek_office/widgets/alert_dialog.h"

#include "vek_office/widgets/enter_key.h"
#include "vek_office/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr qreal cardRadius = 24;

class AlertCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
        painter.fillPath(shape, c.surface);
        painter.setPen(QPen(c.line, 1));
        painter.drawPath(shape);
    }
    // Presses on the card never reach the layer behind it.
    void mousePressEvent(QMouseEvent *) override {}
};

} // namespace

AlertDialog::AlertDialog(QWidget *context, const QString &title, QWidget *body, const QList<AlertAction> &actions)
    : ModalLayer(context, QColor(0, 0, 0, 100)), m_card(new AlertCard(this)), m_title(new QLabel(title)), m_body(body)
{
    setObjectName(QStringLiteral("AlertDialog"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(12);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(nunito(20, 800));
    column->addWidget(m_title);
    if (body)
        column->addWidget(body);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    for (const AlertAction &action : actions) {
        auto *button = new QPushButton(action.label);
        button->setCursor(Qt::PointingHandCursor);
        if (action.kind == AlertAction::text)
            setButtonKind(button, ButtonKind::text);
        const bool value = action.value;
        connect(button, &QPushButton::clicked, this, [this, value] { finish(value); });
        if (action.kind == AlertAction::danger) {
            VekTheme::follow(button, [button] {
                const VekColors &c = VekTheme::vek(button);
                button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; } "
                                                     "QPushButton:hover { background: %2; }")
                                          .arg(c.red.name(), shade(c.red, 0.9).name()));
            });
        }
        row->addWidget(button);
        m_buttons << button;
        // Return in a field of the body presses the dialog's own action, the last that
        // is not a plain text button.
        if (action.kind != AlertAction::text)
            setSubmitButton(this, button);
    }
    column->addLayout(row);
}

AlertDialog *AlertDialog::open(QWidget *context, const QString &title, QWidget *body, const QList<AlertAction> &actions)
{
    auto *dialog = new AlertDialog(context, title, body, actions);
    dialog->ModalLayer::open();
    return dialog;
}

QCoro::Task<bool> AlertDialog::ask(QWidget *context, QString title, QWidget *body, QList<AlertAction> actions)
{
    AlertDialog *dialog = open(context, title, body, actions);
    const QVariant value = co_await dialog->result();
    co_return value.typeId() == QMetaType::Bool && value.toBool();
}

QWidget *AlertDialog::paragraphs(const QStringList &texts)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const QString &text : texts) {
        auto *label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        VekTheme::setTextStyle(label, TextRole::bodyMedium);
        column->addWidget(label);
    }
    return box;
}

QString AlertDialog::title() const
{
    return m_title->text();
}

QPushButton *AlertDialog::button(const QString &label) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == label)
            return b;
    return nullptr;
}

AlertDialog *AlertDialog::topmost(const QWidget *context)
{
    return qobject_cast<AlertDialog *>(ModalLayer::topmost(context));
}

void AlertDialog::placePanel()
{
    const int w = std::min(maxWidth, std::max(200, width() - 48));
    const int h = std::min(m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w) : m_card->sizeHint().height(),
                           std::max(120, height() - 48));
    m_card->setGeometry((width() - w) / 2, std::max(24, (height() - h) / 2), w, h);
}

} // namespace vek
