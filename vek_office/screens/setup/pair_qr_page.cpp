#include "vek_office/screens/setup/pair_qr_page.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/setup/open_setup.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/qr_code.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>

namespace vek {

namespace {

std::optional<QString> g_storeAddress;

// A rounded box with a line-coloured border around one child: white (whatever the theme)
// for a code, the sunken surface for the cover.
class CodeBox final : public QWidget {
public:
    CodeBox(QWidget *child, int margin, qreal radius, bool white)
        : m_radius(radius), m_white(white)
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(margin, margin, margin, margin);
        box->addWidget(child, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.line, 1));
        p.setBrush(m_white ? QColor(Qt::white) : c.surface2);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    qreal m_radius;
    bool m_white;
};

// A step's number in a round badge tinted with the accent.
class StepBadge final : public QWidget {
public:
    explicit StepBadge(int number)
        : m_number(number)
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.accent, 0.18));
        p.drawEllipse(rect());
        p.setPen(c.ink);
        p.setFont(nunito(13.5, 900));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

const QString kNoToken = QStringLiteral("у офиса нет токена: телефон не сможет подключиться");

} // namespace

QString PairQrPage::storeAddress()
{
    if (g_storeAddress)
        return *g_storeAddress;
    return qEnvironmentVariable("VEK_PHONE_APP_URL").trimmed();
}

void PairQrPage::setStoreAddress(const QString &address)
{
    g_storeAddress = address;
}

PairQrPage::PairQrPage(VekStore &store, bool fromSetup, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_fromSetup(fromSetup)
    , m_errorLine(textLabel(QString(), 14.5, 700, Tone::red))
    , m_spinner(new Spinner(28, 3))
    , m_shown(new QWidget)
    , m_cover(new QStackedWidget)
{
    setObjectName(QStringLiteral("PairQrPage"));
    QVBoxLayout *column = buildPageFrame(this, QStringLiteral("Подключить телефон"), FrameLook::form(420)).column;
    column->setSpacing(14);

    if (fromSetup) {
        auto *done = new QHBoxLayout;
        done->setSpacing(10);
        auto *tick = new AppIcon(icons::checkCircle, 24);
        VekTheme::follow(tick, [tick] { tick->setColor(VekTheme::vek(tick).green); });
        done->addWidget(tick, 0, Qt::AlignTop);
        done->addWidget(textLabel(QStringLiteral("Офис поставлен и работает"), 17, 800), 1);
        column->addLayout(done);
        column->addWidget(textLabel(
            QStringLiteral("Теперь подключи телефон: с него удобно давать задачи и смотреть, что сделано."), 15, 600,
            Tone::muted));
    }
    m_errorLine->setObjectName(QStringLiteral("error"));
    column->addWidget(m_errorLine);
    m_spinner->setObjectName(QStringLiteral("loading"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    auto *shown = new QVBoxLayout(m_shown);
    shown->setContentsMargins(0, 0, 0, 0);
    shown->setSpacing(14);
    shown->addWidget(m_cover, 0, Qt::AlignHCenter);
    shown->addWidget(step(1, QStringLiteral("Поставь Vekmora на iPhone, если его там ещё нет."),
                          storeAddress().isEmpty() ? nullptr : appStore()));
    shown->addWidget(step(2, QStringLiteral("Открой Vekmora на телефоне и войди.")));
    shown->addWidget(step(3, QStringLiteral("Нажми «Сканировать QR-код» и наведи камеру на большой код.")));
    shown->addWidget(textLabel(QStringLiteral("В большом коде ключ от офиса: не показывай его посторонним."), 14, 800,
                               Tone::muted));
    column->addWidget(m_shown);

    if (fromSetup) {
        auto *next = new BusyButton(QStringLiteral("Дальше"), std::nullopt, ButtonKind::filled, 52);
        next->setObjectName(QStringLiteral("next"));
        connect(next, &QPushButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        });
        column->addSpacing(6);
        column->addWidget(next);
        auto *later = textLabel(QStringLiteral("Телефон можно подключить и позже: Настройки → «Подключить телефон»."), 13.5,
                                600, Tone::muted);
        later->setAlignment(Qt::AlignHCenter);
        column->addWidget(later);
    }
    column->addStretch(1);
    render();
    load();
}

QWidget *PairQrPage::step(int number, const QString &text, QWidget *extra)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new StepBadge(number), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(8);
    col->addWidget(textLabel(text, 15, 700));
    if (extra)
        col->addWidget(extra);
    row->addLayout(col, 1);
    return line;
}

QWidget *PairQrPage::appStore()
{
    const QString address = storeAddress();
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("appStore"));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new CodeBox(new QrCode(address, 84, false), 6, 12, true), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(textLabel(QStringLiteral("Наведи обычную камеру iPhone на этот маленький код: откроется App Store. "
                                             "Или открой на телефоне ссылку:"),
                              13, 600, Tone::muted));
    QString bare = address;
    if (bare.startsWith(QLatin1String("https://")))
        bare = bare.mid(8);
    auto *link = textLabel(bare, 13.5, 800);
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(link);
    row->addLayout(col, 1);
    return block;
}

bool PairQrPage::codeShown() const
{
    return m_big && m_cover->currentIndex() == 1;
}

void PairQrPage::showCode()
{
    if (m_big)
        m_cover->setCurrentIndex(1);
}

void PairQrPage::render()
{
    m_errorLine->setVisible(m_error.has_value());
    if (m_error)
        m_errorLine->setText(*m_error);
    m_spinner->setVisible(!m_code && !m_error);
    m_shown->setVisible(m_code.has_value() && m_big);
}

QCoro::Task<> PairQrPage::load()
{
    QPointer<PairQrPage> self(this);
    const VekApi api = m_store.api;
    const QString name = m_store.officeName;
    std::optional<OfficeCode> code;
    QString failure;
    try {
        const Json reply = co_await api.get(QStringLiteral("/api/connect"));
        if (!reply.is_object())
            throw std::runtime_error("офис ответил непонятно");
        OfficeCode made;
        if (const Json *token = member(reply, "token"))
            made.t = textFormOf(*token);
        made.n = name;
        if (const Json *urls = member(reply, "urls"); urls && urls->is_array())
            for (const Json &url : *urls)
                made.u << textFormOf(url);
        if (made.t.isEmpty())
            failure = kNoToken;
        else
            code = made;
    } catch (...) {
        failure = shownText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!code) {
        m_error = QStringLiteral("QR-код показывается только на компьютере, где работает офис. (%1)").arg(failure);
        render();
        co_return;
    }
    m_code = code;
    auto *qr = new QrCode(code->encode(), 280, true);
    if (!qr->ok()) {
        delete qr;
        m_error = QStringLiteral("Ссылка для телефона слишком длинная для QR-кода: у офиса слишком много адресов.");
        render();
        co_return;
    }
    m_big = qr;
    // The code carries the office's key: covered until the owner asks to see it.
    auto *coverBody = new QWidget;
    coverBody->setFixedSize(280, 280);
    auto *cover = new QVBoxLayout(coverBody);
    cover->setSpacing(12);
    cover->addStretch(1);
    auto *lock = new AppIcon(icons::lock, 36);
    VekTheme::follow(lock, [lock] { lock->setColor(VekTheme::vek(lock).muted); });
    cover->addWidget(lock, 0, Qt::AlignHCenter);
    auto *why = textLabel(QStringLiteral("Код скрыт: в нём ключ от офиса. Покажи его, когда телефон будет под рукой."),
                          14, 700, Tone::muted);
    why->setAlignment(Qt::AlignHCenter);
    cover->addWidget(why);
    auto *reveal = new BusyButton(QStringLiteral("Показать код"), icons::eye, ButtonKind::filled, 48);
    reveal->setObjectName(QStringLiteral("showCode"));
    connect(reveal, &QPushButton::clicked, this, [this] { showCode(); });
    cover->addWidget(reveal);
    cover->addStretch(1);
    m_cover->addWidget(new CodeBox(coverBody, 16, 22, false));
    m_cover->addWidget(new CodeBox(qr, 16, 22, true));
    m_cover->setFixedSize(312, 312);
    m_cover->setCurrentIndex(0);
    render();
}

void openPhonePairing(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new PairQrPage(store, false));
}

} // namespace vek
