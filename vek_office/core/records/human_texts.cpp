#include "vek_office/core/records/human_texts.h"

#include <array>
#include <cmath>

namespace vek {

namespace {

struct Row {
    const char16_t *status;
    const char16_t *label;
    HumanTone tone;
    HumanSection section;
};

constexpr std::array<Row, 8> kTable{{
    {u"draft", u"Черновик", HumanTone::queued, HumanSection::form},
    {u"ready", u"Пакет собран", HumanTone::needs, HumanSection::form},
    {u"sent", u"У исполнителя", HumanTone::working, HumanSection::waiting},
    {u"rework", u"На доработке", HumanTone::working, HumanSection::waiting},
    {u"delivered", u"Сдано", HumanTone::needs, HumanSection::review},
    {u"accepted", u"К оплате", HumanTone::accent, HumanSection::closed},
    {u"paid", u"Оплачено", HumanTone::done, HumanSection::closed},
    {u"cancelled", u"Отменена", HumanTone::muted, HumanSection::closed},
}};

const Row *rowOf(const QString &status)
{
    for (const Row &row : kTable) {
        if (status == QStringView(row.status))
            return &row;
    }
    return nullptr;
}

} // namespace

QString humanLabel(const QString &status)
{
    const Row *row = rowOf(status);
    return row ? QString::fromUtf16(row->label) : status;
}

bool humanKnown(const QString &status)
{
    return rowOf(status) != nullptr;
}

HumanTone humanTone(const QString &status)
{
    const Row *row = rowOf(status);
    return row ? row->tone : HumanTone::queued;
}

HumanSection humanSection(const QString &status)
{
    const Row *row = rowOf(status);
    return row ? row->section : HumanSection::closed;
}

bool humanEditable(const QString &status)
{
    return status == QLatin1String("draft") || status == QLatin1String("ready");
}

QString humanHint(const HumanRequest &request)
{
    const QString &status = request.status;
    if (status == QLatin1String("draft"))
        return request.asked ? QStringLiteral("Сотрудник зовёт человека: допиши и отправь")
                             : QStringLiteral("Допиши задание и собери пакет");
    if (status == QLatin1String("ready"))
        return QStringLiteral("Пакет собран: отправь исполнителю");
    if (status == QLatin1String("sent"))
        return QStringLiteral("Ждём работу от ") + request.personName;
    if (status == QLatin1String("rework"))
        return QStringLiteral("Ждём доработку от ") + request.personName;
    if (status == QLatin1String("delivered"))
        return QStringLiteral("Работа сдана: посмотри и реши");
    if (status == QLatin1String("accepted")) {
        QString out = QStringLiteral("К оплате");
        if (!request.price.isEmpty())
            out += QStringLiteral(": ") + request.price;
        // Without a person the line ends with the price, not with a dangling comma.
        if (!request.personName.isEmpty())
            out += QStringLiteral(", ") + request.personName;
        return out;
    }
    if (status == QLatin1String("paid")) {
        QString out = QStringLiteral("Оплачено");
        if (!request.price.isEmpty())
            out += QStringLiteral(": ") + request.price;
        return out;
    }
    return QStringLiteral("Отменена");
}

QString humanLen(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    if (seconds < 60) {
        if (seconds == std::floor(seconds))
            return QString::number(qint64(seconds)) + QStringLiteral(" с");
        return QString::number(seconds, 'g', 6) + QStringLiteral(" с");
    }
    const qint64 whole = qint64(std::floor(seconds));
    return QString::number(whole / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString humanSize(qint64 bytes)
{
    constexpr qint64 kib = 1024, mib = kib * 1024, gib = mib * 1024;
    if (bytes >= gib)
        return QString::number(double(bytes) / double(gib), 'f', 1) + QStringLiteral(" ГБ");
    if (bytes >= mib)
        return QString::number(double(bytes) / double(mib), 'f', 1) + QStringLiteral(" МБ");
    if (bytes < kib)
        return QString::number(bytes) + QStringLiteral(" Б");
    return QString::number(bytes / kib) + QStringLiteral(" КБ");
}

} // namespace vek
