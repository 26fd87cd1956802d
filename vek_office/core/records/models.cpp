#include "vek_office/core/records/models.h"

#include <QRegularExpression>

#include <cmath>

namespace vek {

LogEntry LogEntry::fromJson(const Json &json)
{
    const JsonReader r(json, "LogEntry");
    LogEntry e;
    e.kind = r.text("kind", QStringLiteral("tool"));
    e.text = r.textForm("text", QString());
    e.from = r.optText("from");
    e.taskId = r.optText("taskId");
    e.at = r.whole("at");
    if (const Json *v = r.find("view"); v && v->is_string())
        e.view = textFormOf(*v);
    e.sys = r.flag("sys");
    return e;
}

LogEntry LogEntry::ownerLine(const QString &text, qint64 at, bool queued)
{
    LogEntry line;
    line.kind = QStringLiteral("in");
    line.text = text;
    line.from = QStringLiteral("you");
    line.at = at;
    line.pending = true;
    line.queued = queued;
    return line;
}

Json LogEntry::toJson() const
{
    Json j = Json::object();
    j["kind"] = toStd(kind);
    j["text"] = toStd(text);
    if (from)
        j["from"] = toStd(*from);
    if (taskId)
        j["taskId"] = toStd(*taskId);
    j["at"] = at;
    if (view)
        j["view"] = toStd(*view);
    if (sys)
        j["sys"] = true;
    return j;
}

VekTask VekTask::fromJson(const Json &json)
{
    const JsonReader r(json, "VekTask");
    VekTask t;
    t.id = r.textForm("id");
    t.agentId = r.text("agentId");
    t.text = r.text("text");
    t.from = r.text("from", QStringLiteral("you"));
    t.status = r.text("status", QStringLiteral("queued"));
    t.result = r.optText("result");
    t.outcome = r.optText("outcome");
    t.createdAt = r.whole("createdAt");
    t.startedAt = r.optWhole("startedAt");
    t.finishedAt = r.optWhole("finishedAt");
    t.external = r.flag("external");
    t.chatTitle = r.textForm("chatTitle", QString());
    return t;
}

QuickAction::QuickAction(QString label, QString prompt, QString kind, qint64 count)
    : label(std::move(label))
    , prompt(std::move(prompt))
    , kind(std::move(kind))
    , count(count)
{
}

QuickAction QuickAction::fromJson(const Json &json, const QString &kind)
{
    const JsonReader r(json, "QuickAction");
    const QString label = r.text("label");
    const QString prompt = r.has("prompt") ? r.text("prompt") : label;
    return QuickAction(label, prompt, kind);
}

Look Look::fromJson(const Json *json)
{
    Look look;
    if (!json || json->is_null())
        return look;
    const JsonReader r(*json, "Look");
    look.skin = r.colour("skin", QStringLiteral("#e6b892"));
    look.hair = r.colour("hair", QStringLiteral("#2b2118"));
    look.shirt = r.colour("shirt", QStringLiteral("#3a3f4a"));
    look.style = r.text("style", QStringLiteral("short"));
    return look;
}

namespace {
QString &directorIdRef()
{
    static QString id = QStringLiteral("tavo");
    return id;
}
} // namespace

const QString &Staff::directorId()
{
    return directorIdRef();
}

void Staff::setDirectorId(const QString &id)
{
    directorIdRef() = id;
}

Staff Staff::fromJson(const Json &json)
{
    const JsonReader r(json, "Staff");
    Staff s;
    if (!r.has("id"))
        r.fail("id", "текст (обязательное поле)");
    s.id = r.text("id");
    s.name = r.text("name", s.id);
    s.role = r.text("role");
    s.dept = r.text("dept", QStringLiteral("dir"));
    s.icon = r.optText("icon");
    s.badge = r.optText("badge");
    s.about = r.optText("about");
    s.look = Look::fromJson(r.find("look"));
    s.furniture = r.map("furniture");
    return s;
}

Dept Dept::fromJson(const QString &id, const Json &json)
{
    const JsonReader r(json, "Dept");
    Dept d;
    d.id = id;
    d.name = r.text("name", id);
    d.color = r.colour("color", QStringLiteral("#dddddd"));
    const Json *zone = r.find("zone");
    if (!zone || !zone->is_array() || zone->size() < 4)
        r.fail("zone", "список из четырёх чисел");
    double edges[4];
    for (int i = 0; i < 4; ++i) {
        const Json &v = (*zone)[size_t(i)];
        if (!v.is_number())
            r.fail("zone", "список из четырёх чисел");
        edges[i] = v.get<double>();
    }
    d.x = edges[0];
    d.y = edges[1];
    d.w = edges[2];
    d.h = edges[3];
    d.stage = r.real("stage");
    d.style = r.map("style");
    return d;
}

bool Dept::contains(QPointF p) const
{
    // Comparisons with NaN are false, so a NaN coordinate is outside.
    return x <= p.x() && p.x() <= x + w && y <= p.y() && p.y() <= y + h;
}

Sticker Sticker::fromJson(const Json &json)
{
    const JsonReader r(json, "Sticker");
    Sticker s;
    s.ax = r.requiredReal("ax");
    s.ay = r.requiredReal("ay");
    s.ppu = r.requiredReal("ppu");
    s.face = r.flag("face");
    s.desk = r.flag("desk");
    s.v = r.whole("v");
    return s;
}

// ---------------------------------------------------------------------------------------
// plainStep

namespace {

struct StepRule {
    enum Test { starts, contains, is };
    Test test;
    const char16_t *needle;
};

bool matches(const QString &low, const StepRule &rule)
{
    const QString needle = QString::fromUtf16(rule.needle);
    switch (rule.test) {
    case StepRule::starts:
        return low.startsWith(needle);
    case StepRule::contains:
        return low.contains(needle);
    case StepRule::is:
        return low == needle;
    }
    return false;
}

struct StepRow {
    std::initializer_list<StepRule> any;
    const char16_t *result;
};

// The first row with a matching test decides. Row 18 depends on the text and is handled
// apart, in its place.
const StepRow kStepRows[] = {
    {{{StepRule::starts, u"думает"}}, u"думает"},
    {{{StepRule::contains, u"computer-use"}, {StepRule::contains, u"computer_use"}}, u"смотрит на экран"},
    {{{StepRule::contains, u"chrome"}, {StepRule::contains, u"browser"}}, u"работает в браузере"},
    {{{StepRule::contains, u"canva"}, {StepRule::contains, u"figma"}}, u"рисует дизайн"},
    {{{StepRule::contains, u"gmail"}, {StepRule::contains, u"mail"}}, u"разбирает почту"},
    {{{StepRule::contains, u"blender"}}, u"работает в Blender"},
    {{{StepRule::contains, u"davinci"}, {StepRule::contains, u"resolve"}}, u"монтирует в DaVinci"},
    {{{StepRule::contains, u"melvane"}}, u"работает с музыкой"},
    {{{StepRule::contains, u"kolvera"}}, u"красит видео"},
    {{{StepRule::contains, u"artifact"}}, u"готовит страницу"},
    {{{StepRule::is, u"agent"}, {StepRule::is, u"task"}, {StepRule::contains, u"start_session"}}, u"зовёт помощника"},
    {{{StepRule::contains, u"todo"}, {StepRule::contains, u"plan"}}, u"планирует работу"},
    {{{StepRule::contains, u"toolsearch"}}, u"готовит инструменты"},
    {{{StepRule::starts, u"скилл"}}, u"берёт готовый приём"},
    {{{StepRule::starts, u"ищет в сети"}}, u"смотрит в интернете"},
    {{{StepRule::starts, u"mcp__"}, {StepRule::contains, u"__"}}, u"работает с сервисом"},
    {{{StepRule::starts, u"терминал"}}, u"запускает программу"},
    {{{StepRule::starts, u"правит"}, {StepRule::starts, u"пишет"}}, nullptr}, // notes or files
    {{{StepRule::starts, u"читает сайт"}, {StepRule::starts, u"ищет в интернете"}, {StepRule::contains, u"web"}},
     u"смотрит в интернете"},
    {{{StepRule::starts, u"читает"}, {StepRule::starts, u"смотрит"}}, u"читает файлы"},
    {{{StepRule::starts, u"ищет"}}, u"ищет нужное"},
    {{{StepRule::starts, u"просит разрешение"}}, u"ждёт разрешения"},
    {{{StepRule::starts, u"офис сам разрешил"}}, u"получил разрешение"},
    {{{StepRule::starts, u"офис не пускает"}}, u"ищет другой способ"},
    {{{StepRule::starts, u"просит подключить"}}, u"просит подключить сервис"},
    {{{StepRule::starts, u"просит удалить"}}, u"просит удалить файл"},
    {{{StepRule::starts, u"— новая сессия"}}, u"начал с чистого листа"},
    {{{StepRule::starts, u"поручает"}, {StepRule::starts, u"зовёт помощника"}}, u"зовёт помощника"},
};

// A path, a command or a file name: then the text is no step to show.
bool looksTechnical(const QString &text)
{
    static const QRegularExpression symbols(QStringLiteral(R"([/~(){}\[\]`$=])"));
    static const QRegularExpression extension(QStringLiteral(R"(\.(md|json|dart|mjs|py|sh|mp4|png)\b)"));
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_.:\-]*$)"));
    return symbols.match(text).hasMatch() || extension.match(text).hasMatch() || text.size() > 70
        || identifier.match(text).hasMatch();
}

} // namespace

QString plainStep(const QString &raw)
{
    QString work = raw.trimmed();
    if (work.toLower().startsWith(QStringLiteral("в claude:")))
        work = work.mid(9).trimmed();
    if (work.isEmpty())
        return QString();
    const QString low = work.toLower();

    for (const StepRow &row : kStepRows) {
        const bool hit = std::any_of(row.any.begin(), row.any.end(),
                                     [&](const StepRule &rule) { return matches(low, rule); });
        if (!hit)
            continue;
        if (!row.result)
            return low.contains(QStringLiteral(".handoff")) ? QStringLiteral("записывает заметки")
                                                            : QStringLiteral("правит файлы");
        return QString::fromUtf16(row.result);
    }
    return looksTechnical(work) ? QStringLiteral("работает") : work;
}

} // namespace vek
