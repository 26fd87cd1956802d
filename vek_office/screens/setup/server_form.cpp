#include "vek_office/screens/setup/server_form.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/enter_key.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace vek {

namespace {

// The box that holds the connection error: a faint error tint with a stronger border.
class ErrorBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(c.red, 0.45), 1));
        p.setBrush(withAlpha(c.red, 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

QLineEdit *field(const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    return edit;
}

} // namespace

ServerForm::ServerForm(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_url(field(QStringLiteral("http://имя-мака.local:4777")))
    , m_url2(field(QStringLiteral("http://100.x.x.x:4777")))
    , m_token(field(QStringLiteral("xxxx-xxxx-xxxx-xxxx")))
    , m_errorBox(new ErrorBox)
    , m_error(textLabel(QString(), 14, 700, Tone::red))
    , m_save(new BusyButton(QStringLiteral("Подключиться")))
{
    setObjectName(QStringLiteral("ServerForm"));
    m_url->setObjectName(QStringLiteral("url"));
    m_url2->setObjectName(QStringLiteral("url2"));
    m_token->setObjectName(QStringLiteral("token"));
    m_url->setInputMethodHints(m_url->inputMethodHints() | Qt::ImhUrlCharactersOnly);
    m_url2->setInputMethodHints(m_url2->inputMethodHints() | Qt::ImhUrlCharactersOnly);
    m_token->setInputMethodHints(m_token->inputMethodHints() | Qt::ImhSensitiveData);
    // Start values, read once: later store changes never overwrite what is typed.
    m_url->setText(store.server1());
    m_url2->setText(store.server2());
    m_token->setText(store.api.token());

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    const auto labelled = [box](const QString &label, QWidget *widget) {
        box->addWidget(textLabel(label, 13.5, 800, Tone::muted));
        box->addWidget(widget);
        box->addSpacing(6);
    };
    labelled(QStringLiteral("Адрес сервера"), m_url);
    labelled(QStringLiteral("Адрес вне дома (Tailscale, не обязательно)"), m_url2);

    m_eye = m_token->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_eye, &QAction::triggered, this, [this] { setHidden(!m_hidden); });
    setHidden(true);
    labelled(QStringLiteral("Токен"), m_token);

    box->addWidget(textLabel(QStringLiteral("Адрес и токен сервер пишет в терминале при запуске: node server.mjs. "
                                             "На этом же компьютере токен не нужен — хватит http://localhost:4777."),
                              13.5, 600, Tone::muted));

    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    auto *info = new AppIcon(icons::alert, 18);
    VekTheme::follow(info, [info] { info->setColor(VekTheme::vek(info).red); });
    errorRow->addWidget(info, 0, Qt::AlignTop);
    m_error->setObjectName(QStringLiteral("error"));
    errorRow->addWidget(m_error, 1);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    box->addSpacing(4);
    box->addWidget(m_errorBox);
    box->addSpacing(4);
    m_save->setObjectName(QStringLiteral("save"));
    box->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    setSubmitButton(this, m_save);

    for (QLineEdit *address : {m_url, m_url2})
        connect(address, &QLineEdit::textEdited, this, [this] {
            m_refused.clear();
            refresh();
        });
    VekTheme::follow(this, [this] { setHidden(m_hidden); });
    followStore(this);
}

void ServerForm::setHidden(bool hidden)
{
    m_hidden = hidden;
    m_token->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setToolTip(hidden ? QStringLiteral("Показать") : QStringLiteral("Скрыть"));
    m_eye->setIcon(AppIcon::pixmap(hidden ? icons::eye : icons::eyeOff, 20, VekTheme::vek(this).muted, 1.8));
}

QString ServerForm::errorText() const
{
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

void ServerForm::refresh()
{
    // Shown whenever the store is not online and holds an error: after a failed first
    // attempt the store is back in setup, and the owner still needs to see why.
    const VekStore &s = store();
    const bool failed = s.conn != Conn::online && s.connError && !s.connError->isEmpty();
    if (!m_refused.isEmpty())
        m_error->setText(m_refused);
    else if (failed)
        m_error->setText(*s.connError);
    m_errorBox->setVisible(failed || !m_refused.isEmpty());
}

QCoro::Task<> ServerForm::save()
{
    if (m_saving)
        co_return;
    QPointer<ServerForm> self(this);
    m_saving = true;
    m_save->setBusy(true);
    const QString address = m_url->text();
    const QString token = m_token->text();
    const QString second = m_url2->text();
    VekStore &s = store();
    m_refused.clear();
    const std::optional<QString> refused = co_await s.saveServer(address, token, second);
    if (!self)
        co_return;
    m_saving = false;
    m_save->setBusy(false);
    m_refused = refused.value_or(QString());
    refresh();
    if (!refused && s.conn == Conn::online)
        toast(QStringLiteral("Офис на связи"));
}

} // namespace vek
