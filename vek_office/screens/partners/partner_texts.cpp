#include "vek_office/screens/partners/partner_texts.h"

#include "vek_office/core/base/quotes.h"

#include <QRegularExpression>

namespace vek {

QString codeFormatter(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("(?:/p/|c=)([A-Za-z0-9]{6})"));
    static const QRegularExpression other(QStringLiteral("[^A-Z0-9]"));
    const QRegularExpressionMatch found = link.match(text);
    QString out = found.hasMatch() ? found.captured(1) : text;
    out = out.toUpper().remove(other);
    return out.left(6);
}

std::optional<QString> clipboardCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("(?:/p/|partner\\?c=|код )([A-Za-z0-9]{6})\\b"));
    const QRegularExpressionMatch found = code.match(text);
    if (!found.hasMatch())
        return std::nullopt;
    return found.captured(1).toUpper();
}

QString shownCode(const QString &code)
{
    return code.size() == 6 ? code.left(3) + QLatin1Char(' ') + code.right(3) : code;
}

QString inviteMessage(const QString &code, const QString &link)
{
    return QStringLiteral("Давай объединим наши офисы в Vekmora! Нажми ссылку: ") + link +
           QStringLiteral("\nИли введи код ") + code + QStringLiteral(" в Настройки → Партнёры → «Ввести код».");
}

QString layoutExplanation(const QString &value, std::optional<QSizeF> ownSize, std::optional<QSizeF> partnerSize,
                          std::optional<QString> partnerName)
{
    if (value != QLatin1String("floor"))
        return QStringLiteral("Офис партнёра стоит соседним зданием на улице, слева от твоего. Отдались — и увидишь оба.");
    if (!ownSize || !partnerSize)
        return QStringLiteral("Один дом в два этажа: у кого площадь больше, тот первый этаж, меньший ставится сверху. "
                              "Этажи переключаются кнопками внизу офиса.");
    if (ownSize->width() * ownSize->height() >= partnerSize->width() * partnerSize->height())
        return QStringLiteral("Твой офис больше — он первый этаж, ") + quoted(partnerName.value_or(QStringLiteral("партнёр"))) +
               QStringLiteral(" сверху. Этажи переключаются кнопками внизу офиса.");
    return quoted(partnerName.value_or(QStringLiteral("Партнёр"))) +
           QStringLiteral(" больше — он первый этаж, твой офис сверху. Этажи переключаются кнопками внизу офиса.");
}

QString staffCount(qsizetype n)
{
    const qsizetype tens = n % 100;
    const qsizetype ones = n % 10;
    const char *word = "сотрудников";
    if (tens < 11 || tens > 14) {
        if (ones == 1)
            word = "сотрудник";
        else if (ones >= 2 && ones <= 4)
            word = "сотрудника";
    }
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word);
}

QString partnerSubtitle(const PartnerOffice &partner)
{
    if (partner.state != QLatin1String("on"))
        return QStringLiteral("Ждём, когда партнёр вставит ссылку");
    QStringList parts{staffCount(partner.staff.size())};
    if (!partner.lent.isEmpty())
        parts << QStringLiteral("у него моих: %1").arg(partner.lent.size());
    if (!partner.lentToMe.isEmpty())
        parts << QStringLiteral("мне отдано: %1").arg(partner.lentToMe.size());
    if (const qsizetype waiting = partner.waiting().size())
        parts << QStringLiteral("ждут разрешения: %1").arg(waiting);
    return parts.join(QStringLiteral(" · "));
}

QString partnerStaffSubtitle(const PartnerOffice &partner, const PartnerStaff &staff)
{
    QStringList parts;
    parts << (staff.director ? QStringLiteral("директор") : staff.reception ? QStringLiteral("ресепшен") : staff.role);
    const auto dept = std::find_if(partner.depts.begin(), partner.depts.end(),
                                   [&](const PartnerDept &d) { return d.id == staff.dept; });
    parts << (dept != partner.depts.end() ? dept->name : QString());
    if (partner.lentToMe.contains(staff.id))
        parts << QStringLiteral("отдан тебе в работу");
    if (staff.status == QLatin1String("working"))
        parts << QStringLiteral("работает");
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString routeWords(const QString &route)
{
    if (route == QLatin1String("direct"))
        return QStringLiteral("сразу ему");
    if (route == QLatin1String("director"))
        return QStringLiteral("через директора");
    return QStringLiteral("через ресепшен");
}

QString askStatusText(const QString &status)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("wait"), QStringLiteral("ждёт разрешения")}, {QStringLiteral("work"), QStringLiteral("в работе")},
        {QStringLiteral("done"), QStringLiteral("готово")},          {QStringLiteral("no"), QStringLiteral("отказ")},
        {QStringLiteral("error"), QStringLiteral("не получилось")},  {QStringLiteral("sent"), QStringLiteral("отправлено")},
    };
    return words.value(status, status);
}

} // namespace vek
