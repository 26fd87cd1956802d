#include "vek_office/screens/setup/auth_page.h"

#include "vek_office/core/account/auth_error.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/enter_key.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"
#include "vek_office/widgets/vek_logo.h"

#include <QAction>
#include <QBoxLayout>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace vek {

namespace {

QLineEdit *authField(const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    return edit;
}

QLabel *problemLabel()
{
    auto *label = textLabel(QString(), 13, 700, Tone::red);
    label->hide();
    return label;
}

// One row of the account card: an icon, a title, an optional subtitle and an optional
// chevron; a tap runs the action.
class AccountRow final : public QWidget {
public:
    AccountRow(IconData icon, const QString &title, bool danger, std::function<void()> onTap, QLabel **titleOut = nullptr,
               QLabel **subtitleOut = nullptr, bool chevron = false)
        : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        auto *mark = new AppIcon(icon, 22);
        VekTheme::follow(mark, [mark, danger] {
            const VekColors &c = VekTheme::vek(mark);
            mark->setColor(danger ? c.red : c.ink);
        });
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = textLabel(title, 16, 900, danger ? Tone::red : Tone::ink);
        texts->addWidget(name);
        auto *sub = textLabel(QString(), 13.5, 600, Tone::muted);
        sub->setVisible(subtitleOut != nullptr);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        if (chevron) {
            auto *more = new AppIcon(icons::chevronRight, 18);
            VekTheme::follow(more, [more] { more->setColor(VekTheme::vek(more).muted); });
            row->addWidget(more, 0, Qt::AlignVCenter);
        }
        if (titleOut)
            *titleOut = name;
        if (subtitleOut)
            *subtitleOut = sub;
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QFrame *thinLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// ===== Sign-in page ======================================================================

AuthPage::AuthPage(std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
    , m_onDone(std::move(onDone))
    , m_title(titleLabel(QString(), 24))
    , m_text(textLabel(QString(), 16, 600, Tone::muted))
    , m_google(new BusyButton(QStringLiteral("Продолжить с Google"), icons::google, ButtonKind::outlined, 52))
    , m_nameRow(new QWidget)
    , m_name(authField(QStringLiteral("Как тебя зовут")))
    , m_nameProblem(problemLabel())
    , m_email(authField(QStringLiteral("Почта")))
    , m_emailProblem(problemLabel())
    , m_passwordLabel(textLabel(QString(), 13.5, 800, Tone::muted))
    , m_password(authField(QString()))
    , m_passwordProblem(problemLabel())
    , m_errorLine(textLabel(QString(), 14.5, 800, Tone::red))
    , m_infoLine(textLabel(QString(), 14.5, 800, Tone::green))
    , m_primary(new BusyButton(QString(), std::nullopt, ButtonKind::filled, 52))
    , m_mode(new BusyButton(QString(), std::nullopt, ButtonKind::text))
    , m_reset(new BusyButton(QStringLiteral("Забыл пароль"), std::nullopt, ButtonKind::text))
{
    setObjectName(QStringLiteral("AuthPage"));
    const PageFrame frame = buildPageFrame(this, QString(), FrameLook::bare(420));
    QVBoxLayout *column = frame.column;
    column->setSpacing(10);
    if (m_onDone) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(8, 8, 16, 0);
        QPushButton *close = barButton(icons::close, QStringLiteral("Закрыть"), QStringLiteral("close"));
        connect(close, &QPushButton::clicked, this, [this] {
            if (m_onDone)
                m_onDone();
        });
        bar->addWidget(close);
        bar->addStretch(1);
        frame.layout->insertLayout(0, bar);
    }

    column->addWidget(new VekLogo(38), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addSpacing(6);
    m_google->setObjectName(QStringLiteral("google"));
    connect(m_google, &QPushButton::clicked, this, [this] { google(); });
    column->addWidget(m_google);

    auto *divider = new QHBoxLayout;
    divider->setSpacing(10);
    divider->addWidget(thinLine(), 1);
    divider->addWidget(textLabel(QStringLiteral("или по почте"), 13, 700, Tone::muted), 0);
    divider->addWidget(thinLine(), 1);
    column->addLayout(divider);

    auto *nameBox = new QVBoxLayout(m_nameRow);
    nameBox->setContentsMargins(0, 0, 0, 0);
    nameBox->setSpacing(4);
    m_name->setObjectName(QStringLiteral("name"));
    nameBox->addWidget(textLabel(QStringLiteral("Как тебя зовут"), 13.5, 800, Tone::muted));
    nameBox->addWidget(m_name);
    nameBox->addWidget(m_nameProblem);
    column->addWidget(m_nameRow);

    m_email->setObjectName(QStringLiteral("email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(textLabel(QStringLiteral("Почта"), 13.5, 800, Tone::muted));
    column->addWidget(m_email);
    column->addWidget(m_emailProblem);

    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_eye = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_eye, &QAction::triggered, this, [this] { togglePassword(); });
    column->addWidget(m_passwordLabel);
    column->addWidget(m_password);
    column->addWidget(m_passwordProblem);
    // Return in the name and the e-mail moves on to the next field; in the password it
    // presses the primary button.
    keepReturn(m_name);
    keepReturn(m_email);
    connect(m_name, &QLineEdit::returnPressed, m_email, qOverload<>(&QWidget::setFocus));
    connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    setSubmitButton(m_password, m_primary);

    m_errorLine->setObjectName(QStringLiteral("error"));
    m_infoLine->setObjectName(QStringLiteral("info"));
    column->addWidget(m_errorLine);
    column->addWidget(m_infoLine);
    m_primary->setObjectName(QStringLiteral("primary"));
    connect(m_primary, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_primary);
    m_mode->setObjectName(QStringLiteral("mode"));
    connect(m_mode, &QPushButton::clicked, this, [this] { switchMode(); });
    column->addWidget(m_mode, 0, Qt::AlignHCenter);
    m_reset->setObjectName(QStringLiteral("reset"));
    connect(m_reset, &QPushButton::clicked, this, [this] { reset(); });
    column->addWidget(m_reset, 0, Qt::AlignHCenter);
    column->addStretch(1);
    VekTheme::follow(this, [this] { render(); });
    render();
}

QString AuthPage::checkName(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Впиши имя — так к тебе будут обращаться сотрудники.") : QString();
}

QString AuthPage::checkEmail(const QString &email)
{
    return email.contains(QLatin1Char('@')) ? QString()
                                            : QStringLiteral("Впиши почту целиком, например anna@example.com.");
}

QString AuthPage::checkPassword(const QString &password)
{
    return password.size() < 6 ? QStringLiteral("Нужно хотя бы 6 знаков.") : QString();
}

QString AuthPage::nameProblem() const
{
    return m_nameProblem->isHidden() ? QString() : m_nameProblem->text();
}

QString AuthPage::emailProblem() const
{
    return m_emailProblem->isHidden() ? QString() : m_emailProblem->text();
}

QString AuthPage::passwordProblem() const
{
    return m_passwordProblem->isHidden() ? QString() : m_passwordProblem->text();
}

void AuthPage::render()
{
    m_title->setText(m_signUp ? QStringLiteral("Свой офис в телефоне") : QStringLiteral("С возвращением"));
    m_text->setText(m_signUp ? QStringLiteral("Команда ИИ-сотрудников, которая работает на твоём компьютере. Войди, чтобы офис "
                                              "знал, чей он.")
                             : QStringLiteral("Войди тем же способом, что и в прошлый раз."));
    m_nameRow->setVisible(m_signUp);
    m_passwordLabel->setText(m_signUp ? QStringLiteral("Придумай пароль") : QStringLiteral("Пароль"));
    m_password->setEchoMode(m_showPassword ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setToolTip(m_showPassword ? QStringLiteral("Скрыть пароль") : QStringLiteral("Показать пароль"));
    m_eye->setIcon(AppIcon::pixmap(m_showPassword ? icons::eyeOff : icons::eye, 20, VekTheme::vek(this).muted, 1.8));
    m_errorLine->setVisible(m_error.has_value());
    if (m_error)
        m_errorLine->setText(*m_error);
    m_infoLine->setVisible(m_info.has_value());
    if (m_info)
        m_infoLine->setText(*m_info);
    m_primary->setLabel(m_signUp ? QStringLiteral("Создать аккаунт") : QStringLiteral("Войти"));
    m_primary->setBusy(m_busy);
    m_google->setAllowed(!m_busy);
    m_mode->setLabel(m_signUp ? QStringLiteral("Уже есть аккаунт — войти") : QStringLiteral("Нет аккаунта — создать"));
    m_mode->setAllowed(!m_busy);
    m_reset->setVisible(!m_signUp);
    m_reset->setAllowed(!m_busy);
}

void AuthPage::togglePassword()
{
    m_showPassword = !m_showPassword;
    render();
}

void AuthPage::switchMode()
{
    if (m_busy)
        return;
    m_signUp = !m_signUp;
    m_error.reset();
    m_info.reset();
    for (QLabel *problem : {m_nameProblem, m_emailProblem, m_passwordProblem})
        problem->hide();
    render();
}

QCoro::Task<> AuthPage::run(std::function<QCoro::Task<bool>()> operation, bool logFailure)
{
    if (m_busy)
        co_return;
    QPointer<AuthPage> self(this);
    const std::function<void()> onDone = m_onDone;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    m_busy = true;
    m_info.reset();
    m_error.reset();
    render();
    std::optional<QString> failure;
    bool done = false;
    try {
        done = co_await operation();
    } catch (...) {
        failure = VekAuth::human(std::current_exception());
    }
    if (failure && logFailure)
        qDebug().noquote() << QStringLiteral("Вход: письмо для нового пароля не отправилось:") << *failure;
    if (done && onDone)
        onDone();
    if (!self)
        co_return;
    if (failure)
        m_error = failure;
    m_busy = false;
    render();
}

QCoro::Task<> AuthPage::submit()
{
    if (m_busy)
        co_return;
    // The fields are checked only here, when the owner asks to go on.
    const QString name = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    const auto show = [](QLabel *label, const QString &problem) {
        label->setText(problem);
        label->setVisible(!problem.isEmpty());
    };
    show(m_nameProblem, m_signUp ? checkName(name) : QString());
    show(m_emailProblem, checkEmail(email));
    show(m_passwordProblem, checkPassword(password));
    if (!nameProblem().isEmpty() || !emailProblem().isEmpty() || !passwordProblem().isEmpty())
        co_return;
    // Named, not a temporary inside co_await: GCC 12 may destroy such a temporary twice.
    std::function<QCoro::Task<bool>()> operation;
    if (m_signUp)
        operation = [name, email, password]() -> QCoro::Task<bool> {
            co_await VekAuth::signUp(name, email, password);
            co_return true;
        };
    else
        operation = [email, password]() -> QCoro::Task<bool> {
            co_await VekAuth::signIn(email, password);
            co_return true;
        };
    co_await run(operation);
}

QCoro::Task<> AuthPage::google()
{
    std::function<QCoro::Task<bool>()> operation = []() -> QCoro::Task<bool> {
        co_return co_await VekAuth::signInWithGoogle();
    };
    co_await run(operation);
}

QCoro::Task<> AuthPage::reset()
{
    if (m_busy)
        co_return;
    const QString email = m_email->text().trimmed();
    if (!email.contains(QLatin1Char('@'))) {
        m_info.reset();
        m_error = QStringLiteral("Впиши почту, на которую заведён аккаунт, — пришлю письмо для нового пароля.");
        render();
        co_return;
    }
    QPointer<AuthPage> self(this);
    std::function<QCoro::Task<bool>()> operation = [self, email]() -> QCoro::Task<bool> {
        co_await VekAuth::resetPassword(email);
        if (self)
            self->m_info = QStringLiteral("Письмо для нового пароля отправлено на %1. Проверь и папку «Спам».").arg(email);
        co_return false;
    };
    co_await run(operation, true);
}

// ===== Account card ======================================================================

AccountCard::AccountCard(QWidget *parent)
    : QWidget(parent), m_out(new QWidget), m_in(new QWidget)
{
    setObjectName(QStringLiteral("AccountCard"));
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *out = new QVBoxLayout(m_out);
    out->setContentsMargins(0, 0, 0, 0);
    QLabel *outSub = nullptr;
    auto *signInRow = new AccountRow(icons::personCircle, QStringLiteral("Войти в аккаунт"), false, [this] { signIn(); }, nullptr,
                                     &outSub, true);
    signInRow->setObjectName(QStringLiteral("signIn"));
    outSub->setText(QStringLiteral("Google или почта"));
    out->addWidget(signInRow);
    stack->addWidget(m_out);

    auto *in = new QVBoxLayout(m_in);
    in->setContentsMargins(0, 0, 0, 0);
    in->setSpacing(0);
    in->addWidget(new AccountRow(icons::personCircle, QString(), false, {}, &m_title, &m_subtitle));
    in->addWidget(thinLine());
    auto *out2 = new AccountRow(icons::leave, QStringLiteral("Выйти"), false, [this] { signOut(); });
    out2->setObjectName(QStringLiteral("signOut"));
    in->addWidget(out2);
    in->addWidget(thinLine());
    auto *remove = new AccountRow(icons::trash, QStringLiteral("Удалить аккаунт"), true, [this] { deleteAccount(); });
    remove->setObjectName(QStringLiteral("delete"));
    in->addWidget(remove);
    stack->addWidget(m_in);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new VekCard(body, QMargins(0, 0, 0, 0)));
    connect(VekAuth::changes(), &AuthChanges::userChanged, this,
            [this](const std::optional<AuthUser> &user) { show(user); });
    show(VekAuth::user());
}

void AccountCard::show(const std::optional<AuthUser> &user)
{
    m_user = user;
    m_out->setVisible(!user);
    m_in->setVisible(user.has_value());
    if (user) {
        m_title->setText(title());
        m_subtitle->setText(subtitle());
    }
}

QString AccountCard::title() const
{
    if (!m_user)
        return QStringLiteral("Войти в аккаунт");
    const QString name = m_user->displayName.trimmed();
    if (!name.isEmpty())
        return name;
    return m_user->email.isEmpty() ? QStringLiteral("Аккаунт") : m_user->email;
}

QString AccountCard::subtitle() const
{
    if (!m_user)
        return QStringLiteral("Google или почта");
    QStringList parts;
    if (!m_user->displayName.trimmed().isEmpty() && !m_user->email.isEmpty())
        parts << m_user->email;
    parts << QStringLiteral("вход: ") + VekAuth::providerName();
    return parts.join(QStringLiteral(" · "));
}

void AccountCard::signIn()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        nav = Navigator::app();
    if (!nav)
        return;
    QPointer<Navigator> stack(nav);
    auto *page = new AuthPage([stack] {
        if (stack && qobject_cast<AuthPage *>(stack->top()))
            stack->pop();
    });
    nav->push(page);
}

QCoro::Task<> AccountCard::signOut()
{
    co_await VekAuth::signOut();
}

QStringList AccountCard::deletionText(const std::optional<QString> &provider)
{
    QStringList text{QStringLiteral("Аккаунт Vek будет удалён насовсем, вернуть его нельзя. Офис на твоём компьютере и файлы "
                                    "проектов останутся как есть.")};
    if (provider == VekAuth::appleProvider)
        text << QStringLiteral("Этот аккаунт входит через Apple, а вход через Apple на этом компьютере не работает. Удали аккаунт "
                               "в Vekmora на телефоне или другом компьютере.");
    else if (provider != VekAuth::passwordProvider)
        text << QStringLiteral("Для подтверждения попрошу войти ещё раз через %1.").arg(VekAuth::providerName());
    return text;
}

QCoro::Task<> AccountCard::deleteAccount()
{
    QPointer<AccountCard> self(this);
    const std::optional<QString> provider = VekAuth::provider();
    const bool byPassword = provider == VekAuth::passwordProvider;
    const bool apple = provider == VekAuth::appleProvider;
    QWidget *body = AlertDialog::paragraphs(deletionText(provider));
    // The dialog's field dies with the dialog: keep what is typed as it is typed.
    auto typed = std::make_shared<QString>();
    if (byPassword) {
        auto *password = new QLineEdit;
        password->setObjectName(QStringLiteral("confirmPassword"));
        password->setEchoMode(QLineEdit::Password);
        password->setPlaceholderText(QStringLiteral("Пароль для подтверждения"));
        QObject::connect(password, &QLineEdit::textChanged, password, [typed](const QString &text) { *typed = text; });
        body->layout()->addWidget(password);
    }
    // Apple's re-authentication has no service here: the dialog only explains where to
    // delete the account.
    QList<AlertAction> actions;
    if (apple)
        actions = {{QStringLiteral("Понятно"), AlertAction::text, false}};
    else
        actions = {{QStringLiteral("Отмена"), AlertAction::text, false},
                   {QStringLiteral("Удалить аккаунт"), AlertAction::danger, true}};
    AlertDialog *dialog = AlertDialog::open(this, QStringLiteral("Удалить аккаунт?"), body, actions);
    const QVariant answer = co_await dialog->result();
    const bool yes = answer.toBool();
    if (!yes || !self)
        co_return;
    const QString given = *typed;
    try {
        const bool deleted = co_await VekAuth::deleteAccount(given);
        if (deleted)
            toast(QStringLiteral("Аккаунт удалён"));
    } catch (const AuthError &error) {
        if (error.kind() == AuthError::Kind::network || error.code() == QLatin1String("network-request-failed"))
            toast(VekAuth::human(error));
        else
            toast(QStringLiteral("Не получилось подтвердить вход — аккаунт не удалён."));
    } catch (...) {
        toast(VekAuth::human(std::current_exception()));
    }
}

} // namespace vek
