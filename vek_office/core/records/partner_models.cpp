#include "vek_office/core/records/partner_models.h"

#include "vek_office/core/base/times.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// A nested object read leniently: anything but an object counts as absent.
std::optional<JsonReader> inner(const JsonReader &r, const char *key)
{
    return r.object(key, /*lenient=*/true);
}

} // namespace

HumanFile HumanFile::fromJson(const Json &json)
{
    const JsonReader r(json, "HumanFile");
    HumanFile f;
    f.path = r.textForm("path");
    f.name = r.textForm("name", QString());
    f.dir = r.flag("dir");
    f.size = r.whole("size");
    f.on = r.flagUnlessFalse("on");
    return f;
}

Json HumanFile::toJson() const
{
    Json j = Json::object();
    j["path"] = toStd(path);
    j["on"] = on;
    return j;
}

HumanMsg HumanMsg::fromJson(const Json &json)
{
    const JsonReader r(json, "HumanMsg");
    HumanMsg m;
    m.from = r.textForm("from", QStringLiteral("you"));
    m.text = r.textForm("text", QString());
    m.kind = r.optText("kind");
    m.at = r.whole("at");
    return m;
}

HumanRequest HumanRequest::fromJson(const Json &json)
{
    const JsonReader r(json, "HumanRequest");
    HumanRequest h;
    h.id = r.textForm("id");
    h.status = r.textForm("status", QStringLiteral("draft"));
    h.title = r.textForm("title", QString());
    h.what = r.textForm("what", QString());
    h.tried = r.textForm("tried", QString());
    h.doneWhen = r.textForm("doneWhen", QString());
    h.personId = r.textForm("personId", QString());
    h.personName = r.textForm("personName", QString());
    h.due = r.textForm("due", QString());
    h.price = r.textForm("price", QString());
    h.project = r.textForm("project", QString());
    h.message = r.textForm("message", QString());
    if (const auto from = inner(r, "from"))
        h.agentId = from->optText("agentId");
    h.video = r.optText("video");
    h.folder = r.optText("folder");
    h.inbox = r.optText("inbox");
    const auto check = inner(r, "check");
    if (check) {
        h.checkText = check->optText("text");
        h.checkOk = check->optBool("ok");
    }
    h.reworkNote = r.optText("reworkNote");
    h.asked = r.flag("asked");
    h.round = r.whole("round");
    h.updatedAt = r.whole("updatedAt");
    if (const auto packed = inner(r, "packed")) {
        h.packedFiles = packed->optWhole("files");
        h.packedSize = packed->optWhole("size");
        h.skipped = packed->textFormList("skipped");
    }
    h.files = r.list<HumanFile>("files", false);
    if (const Json *result = r.find("result")) {
        if (!result->is_array())
            r.fail("result", "список");
        for (const Json &element : *result) {
            if (!element.is_object())
                r.fail("result", "список объектов");
            h.result.append(element);
        }
    }
    h.chat = r.list<HumanMsg>("chat", false);
    h.unread = r.whole("unread");
    h.takenAt = r.optWhole("takenAt");
    if (r.has("guestDone")) {
        const auto done = inner(r, "guestDone");
        h.guestDone = done ? done->textForm("text", QString()) : QString();
    }
    return h;
}

bool HumanRequest::needsYou() const
{
    return (status == QLatin1String("draft") && asked) || status == QLatin1String("ready")
        || status == QLatin1String("delivered") || status == QLatin1String("accepted") || unread >= 1;
}

bool HumanRequest::open() const
{
    static const QSet<QString> openStatuses{QStringLiteral("draft"), QStringLiteral("ready"),
                                            QStringLiteral("sent"), QStringLiteral("rework"),
                                            QStringLiteral("delivered"), QStringLiteral("accepted")};
    return openStatuses.contains(status);
}

PermRequest PermRequest::fromJson(const Json &json)
{
    const JsonReader r(json, "PermRequest");
    PermRequest p;
    p.id = r.textForm("id");
    p.agentId = r.textForm("agentId", QString());
    p.taskText = r.textForm("taskText", QString());
    p.what = r.textForm("what", QString());
    p.rule = r.textForm("rule", QString());
    p.status = r.textForm("status", QStringLiteral("pending"));
    p.note = r.optText("note");
    p.scope = r.optText("scope");
    p.at = r.whole("at");
    return p;
}

PayRequest PayRequest::fromJson(const Json &json)
{
    const JsonReader r(json, "PayRequest");
    PayRequest p;
    p.id = r.textForm("id");
    p.agentId = r.textForm("agentId", QString());
    p.what = r.textForm("what", QString());
    p.shop = r.textForm("shop", QString());
    p.why = r.textForm("why", QString());
    p.url = r.textForm("url", QString());
    p.host = r.textForm("host", QString());
    p.price = r.textForm("price", QString());
    p.periodText = r.textForm("periodText", QString());
    p.period = r.textForm("period", QStringLiteral("once"));
    p.status = r.textForm("status", QStringLiteral("pending"));
    p.note = r.textForm("note", QString());
    p.over = r.textForm("over", QString());
    p.paidBy = r.textForm("paidBy", QString());
    p.needsYou = r.flag("needsYou");
    p.mismatch = r.flag("mismatch");
    p.manual = r.flag("manual");
    p.at = r.whole("at");
    return p;
}

TrashRequest TrashRequest::fromJson(const Json &json)
{
    const JsonReader r(json, "TrashRequest");
    TrashRequest t;
    t.id = r.textForm("id");
    t.agentId = r.textForm("agentId", QString());
    t.path = r.textForm("path", QString());
    t.rel = r.textForm("rel", QString());
    t.reason = r.textForm("reason", QString());
    t.status = r.textForm("status", QStringLiteral("pending"));
    t.dir = r.flag("dir");
    t.size = r.optWhole("size");
    t.at = r.whole("at");
    return t;
}

Person Person::fromJson(const Json &json)
{
    const JsonReader r(json, "Person");
    Person p;
    p.id = r.textForm("id");
    p.name = r.textForm("name", QString());
    p.skills = r.textForm("skills", QString());
    p.contact = r.textForm("contact", QString());
    p.rate = r.textForm("rate", QString());
    p.note = r.textForm("note", QString());
    p.invited = r.flag("invited");
    p.seenAt = r.optWhole("seenAt");
    return p;
}

Visitor Visitor::fromJson(const Json &json)
{
    const JsonReader r(json, "Visitor");
    Visitor v;
    v.id = r.textForm("id");
    v.ch = r.textForm("ch", QString());
    v.name = r.textForm("name", QStringLiteral("Клиент"));
    v.text = r.textForm("text", QString());
    v.agent = r.textForm("agent", QStringLiteral("wa"));
    v.state = r.textForm("state", QStringLiteral("new"));
    v.at = r.whole("at");
    if (const auto draft = inner(r, "draft")) {
        v.draftId = draft->textForm("id");
        v.draftText = draft->textForm("text", QString());
        v.draftYes = draft->textForm("yes", QString());
        v.draftFiles = draft->whole("files");
    }
    return v;
}

bool Visitor::gone(qint64 nowMs) const
{
    const qint64 limit = state == QLatin1String("new") ? 1'800'000 : 10'800'000;
    return msSince(at, nowMs) > limit;
}

namespace {

QSet<QString> nameSet(std::initializer_list<const char16_t *> names)
{
    QSet<QString> set;
    for (const char16_t *n : names)
        set.insert(QString::fromUtf16(n));
    return set;
}

} // namespace

bool Visitor::female() const
{
    static const QSet<QString> latinFemale = nameSet({
        u"anna", u"maria", u"mariya", u"elena", u"olga", u"natalia", u"natalya", u"irina", u"anastasia",
        u"aigerim", u"aliya", u"alina", u"dana", u"diana", u"julia", u"yulia", u"kate", u"katya", u"sofia",
        u"sophia", u"sara", u"sarah", u"laura", u"emma", u"eva", u"leila", u"leyla", u"madina", u"kamila",
        u"zarina", u"asel", u"ainur", u"dinara", u"aruzhan", u"ksenia", u"svetlana", u"tatiana", u"victoria",
        u"viktoria", u"polina", u"daria", u"darya", u"mary", u"jane", u"linda", u"lisa", u"nina", u"vera",
        u"lily", u"amina", u"gulnara", u"saule", u"assel", u"zhanna", u"oksana", u"marina", u"ekaterina",
        u"yana", u"galina", u"lyudmila", u"larisa", u"veronika", u"valeria", u"karina", u"kristina", u"arina",
        u"alexandra", u"aleksandra", u"tamara", u"aida", u"ayana", u"akmaral", u"gaukhar", u"botagoz",
        u"nurgul", u"aizhan", u"zhuldyz", u"ainura", u"elmira", u"aisha", u"fatima", u"mariam", u"maryam",
        u"sabina", u"samira", u"nadia", u"nadezhda", u"lena", u"masha", u"dasha", u"nastya", u"sveta",
        u"tanya", u"ira", u"olya", u"liza", u"alla", u"inna", u"rita", u"lola", u"lana", u"ella", u"bella",
        u"gulmira", u"raushan", u"ainagul", u"kuralay", u"meruyert", u"togzhan", u"dilnaz", u"elvira", u"mila",
        u"rose", u"jessica", u"jennifer", u"michelle", u"olivia", u"mia", u"chloe", u"hannah", u"grace",
    });
    static const QSet<QString> cyrillicFemale = nameSet({
        u"любовь", u"нинель", u"айгуль", u"гульнур", u"асель", u"жибек", u"шолпан", u"динара", u"карлыгаш",
        u"адель", u"изабель", u"эстер", u"рахиль", u"юдифь", u"айнур", u"гульмира", u"гаухар", u"бибигуль",
        u"айжан", u"жулдыз", u"куралай", u"меруерт", u"тогжан", u"дильназ", u"сауле", u"раушан", u"асем",
        u"аружан", u"айгерим", u"ботагоз", u"нургуль", u"айнагуль", u"гульнара", u"гульжан", u"ажар", u"назым",
        u"жанель", u"диляра", u"эльмира",
    });
    static const QSet<QString> maleInA = nameSet({
        u"никита", u"илья", u"кузьма", u"фома", u"лука", u"савва", u"данила", u"гаврила", u"муса", u"иса",
        u"яхья", u"миша", u"саша", u"паша", u"гоша", u"лёша", u"леша", u"дима", u"вова", u"серёжа", u"сережа",
        u"женя", u"ваня", u"петя", u"коля", u"толя", u"юра", u"слава", u"стёпа", u"степа", u"гриша", u"костя",
        u"витя", u"федя", u"тёма", u"тема", u"жора", u"боря", u"лёва", u"лева", u"рома", u"алёша", u"алеша",
        u"мустафа", u"хамза", u"ахмад",
    });
    static const QRegularExpression separators(QStringLiteral(R"([\s,.]+)"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression capitals(QStringLiteral("^[A-ZА-ЯЁ]{2,}$"));
    static const QRegularExpression cyrillicWord(QStringLiteral("^[а-яё-]+$"));

    const QString trimmed = name.trimmed();
    const QString first = trimmed.split(separators).value(0).toLower();
    if (first.size() < 2)
        return false;
    if (trimmed.contains(digit))
        return false;
    const QStringList words = trimmed.split(QLatin1Char(' '));
    if (capitals.match(words.last()).hasMatch() && trimmed.contains(QLatin1Char(' ')))
        return false;
    if (!cyrillicWord.match(first).hasMatch())
        return latinFemale.contains(first);
    if (cyrillicFemale.contains(first))
        return true;
    if (first.endsWith(u'а') || first.endsWith(u'я'))
        return !maleInA.contains(first);
    return false;
}

PartnerMsg PartnerMsg::fromJson(const Json &json)
{
    const JsonReader r(json, "PartnerMsg");
    return PartnerMsg{r.textForm("text", QString()), r.textForm("who", QString())};
}

PartnerAsk PartnerAsk::fromJson(const Json &json)
{
    const JsonReader r(json, "PartnerAsk");
    PartnerAsk a;
    a.rid = r.textForm("rid");
    a.dir = r.textForm("dir", QStringLiteral("in"));
    a.to = r.textForm("to", QString());
    a.toName = r.has("toName") ? r.textForm("toName") : a.to;
    a.text = r.textForm("text", QString());
    a.who = r.textForm("who", QString());
    a.status = r.textForm("status", QStringLiteral("wait"));
    a.msgs = r.list<PartnerMsg>("msgs", true);
    return a;
}

PartnerDept PartnerDept::fromJson(const Json &json)
{
    const JsonReader r(json, "PartnerDept");
    PartnerDept d;
    d.id = r.textForm("id");
    d.name = r.textForm("name", QString());

    QString digits = r.textForm("color", QString()).remove(QLatin1Char('#'));
    bool ok = false;
    const uint argb = digits.size() == 6 ? (QStringLiteral("FF") + digits).toUInt(&ok, 16) : 0;
    d.color = ok ? Rgb(argb) : 0xFFDDDDDDu;

    if (const Json *zone = r.find("zone"); zone && zone->is_array() && zone->size() == 4) {
        double v[4];
        for (size_t i = 0; i < 4; ++i) {
            if (!(*zone)[i].is_number())
                r.fail("zone", "список из четырёх чисел");
            v[i] = (*zone)[i].get<double>();
        }
        d.zone = QRectF(v[0], v[1], v[2], v[3]);
    }
    return d;
}

PartnerStaff PartnerStaff::fromJson(const Json &json)
{
    const JsonReader r(json, "PartnerStaff");
    PartnerStaff s;
    s.id = r.textForm("id");
    s.name = r.textForm("name", QString());
    s.role = r.textForm("role", QString());
    s.dept = r.textForm("dept", QString());
    s.status = r.textForm("status", QStringLiteral("idle"));
    s.director = r.flag("director");
    s.reception = r.flag("reception");
    return s;
}

PartnerOffice PartnerOffice::fromJson(const Json &json)
{
    const JsonReader r(json, "PartnerOffice");
    PartnerOffice p;
    p.id = r.textForm("id");
    p.name = r.textForm("name", QStringLiteral("Партнёр"));
    p.state = r.textForm("state", QStringLiteral("wait"));
    p.side = r.textForm("side", QStringLiteral("a"));
    p.route = r.textForm("route", QStringLiteral("reception"));
    p.approve = r.flagUnlessFalse("approve");
    if (const Json *layout = r.find("layout"); layout && layout->is_string() && *layout == "floor")
        p.layout = QStringLiteral("floor");
    p.lent = r.textFormList("lent");
    p.lentToMe = r.textFormList("lentToMe");
    p.link = r.optText("link");
    p.code = r.optText("code");
    if (const auto theirs = r.object("theirs")) {
        p.theirs = theirs->json();
        p.staff = theirs->list<PartnerStaff>("staff", true);
        p.depts = theirs->list<PartnerDept>("depts", true);
        if (const Json *size = theirs->find("size"); size && size->is_array() && size->size() == 2) {
            if (!(*size)[0].is_number() || !(*size)[1].is_number())
                theirs->fail("size", "два числа");
            p.size = QSizeF((*size)[0].get<double>(), (*size)[1].get<double>());
        }
        p.style = theirs->map("style");
    }
    p.asks = r.list<PartnerAsk>("asks", true);
    return p;
}

QList<PartnerAsk> PartnerOffice::waiting() const
{
    QList<PartnerAsk> out;
    for (const PartnerAsk &a : asks)
        if (a.dir == QLatin1String("in") && a.status == QLatin1String("wait"))
            out.append(a);
    return out;
}

bool PartnerOffice::rich() const
{
    if (!theirs)
        return false;
    const auto it = theirs->find("depts");
    return it != theirs->end() && it->is_array() && !it->empty();
}

bool PartnerOffice::drawable() const
{
    return state == QLatin1String("on") && size.has_value();
}

bool PartnerOffice::upperThan(QSizeF own) const
{
    if (!size)
        return true;
    const double theirArea = size->width() * size->height();
    const double ownArea = own.width() * own.height();
    if (theirArea == ownArea)
        return side == QLatin1String("a");
    return theirArea < ownArea; // NaN compares as not smaller
}

QHash<QString, QPointF> PartnerOffice::deskPos() const
{
    QHash<QString, QPointF> seats;
    for (const PartnerDept &dept : depts) {
        if (!dept.zone)
            continue;
        QList<const PartnerStaff *> members;
        for (const PartnerStaff &s : staff)
            if (s.dept == dept.id)
                members.append(&s);
        if (members.isEmpty())
            continue;
        const qsizetype n = members.size();
        const QRectF zone = *dept.zone;
        const double w = zone.width();
        const double h = zone.height();
        const double rawColumns = std::floor((w - 0.6) / 3.2);
        const int columns = int(std::clamp(std::isnan(rawColumns) ? 1.0 : rawColumns, 1.0, 12.0));
        const qsizetype rows = (n + columns - 1) / columns;
        const double pitch = std::min((h - 0.6) / double(std::max<qsizetype>(rows, 1)), 3.7);
        for (qsizetype j = 0; j < n; ++j) {
            const qsizetype column = j % columns;
            const qsizetype row = j / columns;
            seats.insert(members[j]->id, QPointF(zone.left() + w / columns * (double(column) + 0.5),
                                                 zone.top() + 1.4 + double(row) * pitch));
        }
    }
    return seats;
}

} // namespace vek
