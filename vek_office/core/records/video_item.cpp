#include "vek_office/core/records/video_item.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/times.h"

namespace vek {

VideoItem VideoItem::fromJson(const Json &json)
{
    const JsonReader r(json, "VideoItem");
    VideoItem v;
    if (!r.has("f"))
        r.fail("f", "текст (обязательное поле)");
    v.file = r.text("f");
    v.project = r.text("project");
    v.name = r.text("name");
    v.at = r.whole("at");
    if (const auto review = r.object("review")) {
        v.status = review->optText("status");
        v.reviewAt = review->whole("at");
    }
    v.updated = r.flag("updated");
    v.building = r.flag("building");
    v.type = r.textForm("type", QStringLiteral("video"));
    v.slides = r.textFormList("slides");
    if (const auto human = r.object("human")) {
        v.humanId = human->optText("id");
        v.person = human->optText("person");
    }
    return v;
}

bool VideoItem::pending(qint64 nowMs) const
{
    return !building && !status && msSince(at, nowMs) < 259'200'000;
}

bool VideoItem::pending() const
{
    return pending(Clock::get()->nowMs());
}

QString VideoItem::key(qint64 nowMs) const
{
    if (building)
        return QStringLiteral("building");
    if (status)
        return *status;
    return pending(nowMs) ? QStringLiteral("new") : QStringLiteral("old");
}

QString VideoItem::key() const
{
    return key(Clock::get()->nowMs());
}

QString VideoItem::label(const QString &key)
{
    if (key == QLatin1String("building"))
        return QStringLiteral("Собирается");
    if (key == QLatin1String("new"))
        return QStringLiteral("На утверждение");
    if (key == QLatin1String("approved"))
        return QStringLiteral("Утверждён");
    if (key == QLatin1String("rework"))
        return QStringLiteral("На доработке");
    if (key == QLatin1String("old"))
        return QStringLiteral("Без отметки");
    return QString();
}

} // namespace vek
