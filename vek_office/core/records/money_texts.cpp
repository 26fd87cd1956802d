#include "vek_office/core/records/money_texts.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace vek {

namespace {

constexpr double clampTenge = 1e15;
const QChar nbsp(0x00A0);
const QChar minus(0x2212);

// Half away from zero, kept inside the range the figures can show.
qint64 rounded(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(std::round(std::clamp(value, -clampTenge, clampTenge)));
}

// The year and month of a key "yyyy-mm", or none.
std::optional<std::pair<QString, int>> yearMonth(const QString &key)
{
    if (key.size() != 7 || key.at(4) != QLatin1Char('-'))
        return std::nullopt;
    bool yearOk = false;
    bool monthOk = false;
    key.left(4).toInt(&yearOk);
    const int month = key.mid(5).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12)
        return std::nullopt;
    return std::pair{key.left(4), month};
}

} // namespace

QString tenge(std::optional<double> value)
{
    const qint64 whole = rounded(value.value_or(0));
    QString digits = QString::number(whole < 0 ? -whole : whole);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, nbsp);
    return (whole < 0 ? QString(minus) : QString()) + digits + nbsp + QStringLiteral("₸");
}

std::optional<double> figureOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value->is_string()) {
        bool ok = false;
        const double number = toQString(value->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> dollars(std::optional<double> value, double usd)
{
    if (!(usd > 0))
        return std::nullopt;
    return QStringLiteral("≈ ") + QString::number(rounded(value.value_or(0) / usd)) + QStringLiteral(" $");
}

QString monthLabel(const QString &key)
{
    static const char *const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    const auto parts = yearMonth(key);
    if (!parts)
        return key;
    return QString::fromUtf8(names[parts->second - 1]) + QLatin1Char(' ') + parts->first;
}

QString monthShort(const QString &key)
{
    const auto parts = yearMonth(key);
    if (!parts)
        return key;
    return QStringLiteral("%1.%2").arg(parts->second, 2, 10, QLatin1Char('0')).arg(parts->first);
}

QString throughDay(const QString &day)
{
    QStringList parts = day.split(QLatin1Char('-'));
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('.'));
}

QString shortDay(qint64 stampMs)
{
    return QDateTime::fromMSecsSinceEpoch(stampMs).toString(QStringLiteral("dd.MM"));
}

QString shortWhen(qint64 stampMs)
{
    return QDateTime::fromMSecsSinceEpoch(stampMs).toString(QStringLiteral("dd.MM HH:mm"));
}

QString payerText(const PayRequest &request, const StaffNameOf &staffName)
{
    const std::optional<QString> name = request.agentId.isEmpty() ? std::nullopt : staffName(request.agentId);
    if (!request.manual)
        return name.value_or(QStringLiteral("Сотрудник"));
    if (request.agentId.isEmpty())
        return QStringLiteral("вручную");
    return QStringLiteral("запись: ") + name.value_or(QStringLiteral("бухгалтер"));
}

QString payStatusText(const PayRequest &request, const QString &payer)
{
    const QString &status = request.status;
    if (status == QLatin1String("paid")) {
        if (request.manual)
            return QStringLiteral("оплачено");
        return request.paidBy == QLatin1String("you") ? QStringLiteral("оплачено тобой") : QStringLiteral("оплатил ") + payer;
    }
    if (status == QLatin1String("approved"))
        return QStringLiteral("разрешено, ") + payer + QStringLiteral(" платит");
    if (status == QLatin1String("declined"))
        return QStringLiteral("отклонено");
    if (status == QLatin1String("failed"))
        return QStringLiteral("не прошло");
    return QStringLiteral("закрыто");
}

QString journalLine(const PayRequest &request, const QString &payer, const QString &day)
{
    const QString dot = QStringLiteral(" · ");
    QString line = day + dot + payer + dot + request.shop + dot + payStatusText(request, payer);
    if (request.period != QLatin1String("once"))
        line += dot + request.periodText;
    if (request.mismatch)
        line += QStringLiteral(" · списано больше разрешённого!");
    if (!request.note.isEmpty())
        line += QLatin1Char('\n') + request.note;
    return line;
}

QString paySignature(const QList<PayRequest> &requests)
{
    QString out;
    for (const PayRequest &request : requests)
        out += request.id + QChar(0x1F) + request.status + QChar(0x1E);
    return out;
}

QString limitText(const Json *value)
{
    const std::optional<double> number = value && value->is_number() ? figureOf(value) : std::nullopt;
    if (!number)
        return {};
    if (*number == std::floor(*number) && std::abs(*number) < 1e15)
        return QString::number(qint64(*number));
    return QString::number(*number, 'f', 2);
}

std::optional<QString> limitParsed(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    static const QRegularExpression form(QStringLiteral("^[0-9]+([.,][0-9]{1,2})?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
}

TypedAmount amountParsed(const QString &typed)
{
    QString text = typed.trimmed();
    // "1 500" with a blank of any kind (also a no-break or thin one) between the groups.
    static const QRegularExpression groups(QStringLiteral("(?<=[0-9])[\\s\\x{00A0}\\x{2009}\\x{202F}]+(?=[0-9])"));
    text.remove(groups);
    if (text.isEmpty())
        return {{}, QStringLiteral("Укажи сумму")};
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(u'−'))
        return {{}, QStringLiteral("Сумма должна быть больше нуля")};
    static const QRegularExpression form(QStringLiteral("^([0-9]+)([.,]([0-9]+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {{}, QStringLiteral("Сумма — это число, например 4990 или 12,50")};
    if (m.captured(1).size() > 10)
        return {{}, QStringLiteral("Слишком большая сумма: до десяти цифр до запятой")};
    if (m.captured(3).size() > 2)
        return {{}, QStringLiteral("После запятой — не больше двух цифр")};
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    if (!text.contains(nonZero))
        return {{}, QStringLiteral("Сумма должна быть больше нуля")};
    return {text.replace(QLatin1Char(','), QLatin1Char('.')), {}};
}

QList<Currency> currencies()
{
    return {{"KZT", QStringLiteral("₸")}, {"USD", QStringLiteral("$")}, {"EUR", QStringLiteral("€")}};
}

bool payableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace vek
