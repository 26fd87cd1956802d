#include "vek_office/screens/chat/chat_standins.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/placeholder_page.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

namespace vek {

StandInCard::StandInCard(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("StandInCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    auto *head = new QLabel(title, this);
    head->setTextFormat(Qt::PlainText);
    head->setWordWrap(true);
    VekTheme::setTextStyle(head, TextRole::labelMedium);
    column->addWidget(head);
    if (!detail.isEmpty()) {
        auto *more = new QLabel(detail, this);
        more->setTextFormat(Qt::PlainText);
        more->setWordWrap(true);
        VekTheme::setTextStyle(more, TextRole::bodySmall);
        column->addWidget(more);
    }
}

void StandInCard::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(frame, c.surface);
    painter.setPen(c.line);
    painter.drawPath(frame);
}

QWidget *chatPermCard(VekStore &, const PermRequest &request, QWidget *parent)
{
    return new StandInCard(QStringLiteral("Просит разрешение"), request.what, parent);
}

QWidget *chatTrashCard(VekStore &, const TrashRequest &request, QWidget *parent)
{
    return new StandInCard(QStringLiteral("Просит удалить"), request.rel.isEmpty() ? request.path : request.rel, parent);
}

QWidget *chatPayCard(VekStore &, const PayRequest &request, QWidget *parent)
{
    return new StandInCard(QStringLiteral("Просит оплату"), request.what, parent);
}

QWidget *chatSetupCard(VekStore &store, const Json &request, QWidget *parent)
{
    const auto text = [&](const char *key) {
        const auto it = request.find(key);
        return it != request.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
    };
    return new StandInCard(store.staffName(text("agentId")) + QStringLiteral(" просит подключить: ") + text("title"),
                           text("why"), parent);
}

QWidget *modelChip(VekStore &store, const QString &agentId, QWidget *parent)
{
    auto *chip = new QLabel(store.modelLabel(agentId), parent);
    chip->setObjectName(QStringLiteral("ModelChip"));
    chip->setTextFormat(Qt::PlainText);
    VekTheme::setTextStyle(chip, TextRole::labelSmall);
    return chip;
}

int contextPercent(qint64 ctx, const QString &realModel)
{
    const double window = realModel.contains(QLatin1String("1m")) ? 1'000'000.0 : 200'000.0;
    return std::clamp(int(std::lround(double(ctx) * 100.0 / window)), 0, 100);
}

ContextStrip::ContextStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ContextBar"));
    setFixedHeight(16);
}

void ContextStrip::set(qint64 ctx, const QString &realModel)
{
    const int percent = contextPercent(ctx, realModel);
    if (percent == m_percent)
        return;
    m_percent = percent;
    update();
}

void ContextStrip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(14, 6, width() - 80, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.line);
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(m_percent >= 90 ? c.red : m_percent >= 70 ? c.amber : c.accent);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_percent / 100.0, 4), 2, 2);
    painter.setPen(c.muted);
    painter.setFont(nunito(11, 700));
    painter.drawText(QRectF(track.right() + 8, 0, 60, 16), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("память %1%").arg(m_percent));
}

WaitingPictures::WaitingPictures(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PicStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 4, 14, 0);
    m_row = new QHBoxLayout;
    m_row->setSpacing(6);
    column->addLayout(m_row);
    m_caption = new QLabel(this);
    VekTheme::setTextStyle(m_caption, TextRole::bodySmall);
    column->addWidget(m_caption);
}

void WaitingPictures::set(const QList<QByteArray> &pictures, bool busy)
{
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < pictures.size(); ++i) {
        QPixmap thumb;
        thumb.loadFromData(pictures.at(i));
        auto *button = new QPushButton(this);
        button->setProperty("kind", "text");
        button->setFixedSize(72, 72);
        button->setIconSize(QSize(64, 64));
        if (!thumb.isNull())
            button->setIcon(QIcon(thumb.scaled(128, 128, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
        button->setToolTip(QStringLiteral("Нарисовать поверх"));
        connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT tapped(i); });
        m_row->addWidget(button);
        auto *remove = new QPushButton(QStringLiteral("×"), this);
        remove->setProperty("kind", "text");
        remove->setToolTip(QStringLiteral("Убрать картинку"));
        remove->setEnabled(!busy);
        connect(remove, &QPushButton::clicked, this, [this, i] { Q_EMIT removed(i); });
        m_row->addWidget(remove);
    }
    m_row->addStretch(1);
    m_caption->setText(busy ? QStringLiteral("Отправляю картинки…")
                            : QStringLiteral("%1 из 10 · нажми на картинку, чтобы порисовать").arg(pictures.size()));
}

QString WaitingPictures::caption() const
{
    return m_caption->text();
}

QWidget *fileCard(VekStore &, const QString &path, bool, QWidget *parent)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    auto *card = new StandInCard(slash < 0 ? path : path.mid(slash + 1), QStringLiteral("файл"), parent);
    card->setObjectName(QStringLiteral("FileCard"));
    return card;
}

int fileCardHeight(int)
{
    return 56;
}

QString fileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" Б");
    const auto one = [](double v, const char *unit) {
        return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(' ')
               + QString::fromUtf8(unit);
    };
    if (bytes < 1024 * 1024)
        return one(bytes / 1024.0, "КБ");
    if (bytes < 1024LL * 1024 * 1024)
        return one(bytes / (1024.0 * 1024), "МБ");
    return one(bytes / (1024.0 * 1024 * 1024), "ГБ");
}

void openBrowser(QWidget *context, VekStore &, const QString &name)
{
    if (Navigator *nav = Navigator::of(context) ? Navigator::of(context) : Navigator::app())
        nav->push(new PlaceholderPage(QStringLiteral("Офисный браузер"), QStringLiteral("Смотришь, что делает ") + name,
                                      true));
}

QCoro::Task<std::optional<QByteArray>> markUp(QWidget *, QByteArray)
{
    co_return std::nullopt;
}

void zoomPicture(QWidget *context, VekStore &, const QString &markerPath)
{
    if (Navigator *nav = Navigator::of(context) ? Navigator::of(context) : Navigator::app())
        nav->push(new PlaceholderPage(QStringLiteral("Картинка"), markerPath, true));
}

QCoro::Task<> stopChatAudio()
{
    co_return;
}

} // namespace vek
