#pragma once

// Records of what waits for the owner or for other people: human requests, permission,
// payment and deletion requests, trusted people, visitors, and partner offices with
// their asks and shared plan. Read under the same rules as the office records.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/rgb.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek {

struct HumanFile {
    QString path = QStringLiteral("null");
    QString name;
    bool dir = false;
    qint64 size = 0;
    bool on = true;

    static HumanFile fromJson(const Json &json);
    // {"path", "on"}: the owner's choice of what goes into the package.
    Json toJson() const;
};

struct HumanMsg {
    QString from = QStringLiteral("you");
    QString text;
    std::optional<QString> kind;
    qint64 at = 0;

    static HumanMsg fromJson(const Json &json);
};

struct HumanRequest {
    QString id = QStringLiteral("null");
    QString status = QStringLiteral("draft"); // draft ready sent rework delivered accepted paid cancelled
    QString title;
    QString what;
    QString tried;
    QString doneWhen;
    QString personId;
    QString personName;
    QString due;
    QString price;
    QString project;
    QString message;
    std::optional<QString> agentId; // from.agentId
    std::optional<QString> video;
    std::optional<QString> folder;
    std::optional<QString> inbox;
    std::optional<QString> checkText; // check.text
    std::optional<QString> reworkNote;
    bool asked = false;
    std::optional<bool> checkOk; // check.ok
    qint64 round = 0;
    qint64 updatedAt = 0;
    std::optional<qint64> packedFiles; // packed.files
    std::optional<qint64> packedSize;  // packed.size
    QStringList skipped;               // packed.skipped
    QList<HumanFile> files;
    QList<Json> result; // one object per delivered file
    QList<HumanMsg> chat;
    qint64 unread = 0;
    std::optional<qint64> takenAt;
    std::optional<QString> guestDone; // guestDone.text

    static HumanRequest fromJson(const Json &json);
    bool needsYou() const;
    bool open() const;
};

struct PermRequest {
    QString id = QStringLiteral("null");
    QString agentId;
    QString taskText;
    QString what;
    QString rule;
    QString status = QStringLiteral("pending");
    std::optional<QString> note;
    std::optional<QString> scope;
    qint64 at = 0;

    static PermRequest fromJson(const Json &json);
};

struct PayRequest {
    QString id = QStringLiteral("null");
    QString agentId;
    QString what;
    QString shop;
    QString why;
    QString url;
    QString host;
    QString price; // as the engine formats it
    QString periodText;
    QString period = QStringLiteral("once");
    QString status = QStringLiteral("pending");
    QString note;
    QString over;
    QString paidBy;
    bool needsYou = false;
    bool mismatch = false;
    bool manual = false;
    qint64 at = 0;

    static PayRequest fromJson(const Json &json);
};

struct TrashRequest {
    QString id = QStringLiteral("null");
    QString agentId;
    QString path;
    QString rel; // shorter form for screens; falls back to path when empty
    QString reason;
    QString status = QStringLiteral("pending");
    bool dir = false;
    std::optional<qint64> size;
    qint64 at = 0;

    static TrashRequest fromJson(const Json &json);
    QString shownPath() const { return rel.isEmpty() ? path : rel; }
};

struct Person {
    QString id = QStringLiteral("null");
    QString name;
    QString skills;
    QString contact;
    QString rate;
    QString note;
    bool invited = false;
    std::optional<qint64> seenAt;

    static Person fromJson(const Json &json);
};

struct Visitor {
    QString id = QStringLiteral("null");
    QString ch; // channel display name: WhatsApp, Telegram, Партнёр
    QString name = QStringLiteral("Клиент");
    QString text;
    QString agent = QStringLiteral("wa");
    QString state = QStringLiteral("new"); // new, talking, waiting
    qint64 at = 0;
    std::optional<QString> draftId;
    std::optional<QString> draftText;
    std::optional<QString> draftYes;
    qint64 draftFiles = 0;

    static Visitor fromJson(const Json &json);
    bool gone(qint64 nowMs) const;
    bool female() const;
};

struct PartnerMsg {
    QString text;
    QString who;

    static PartnerMsg fromJson(const Json &json);
};

struct PartnerAsk {
    QString rid = QStringLiteral("null");
    QString dir = QStringLiteral("in");
    QString to;
    QString toName;
    QString text;
    QString who;
    QString status = QStringLiteral("wait");
    QList<PartnerMsg> msgs;

    static PartnerAsk fromJson(const Json &json);
};

struct PartnerDept {
    QString id = QStringLiteral("null");
    QString name;
    Rgb color = 0xFFDDDDDDu;
    std::optional<QRectF> zone;

    static PartnerDept fromJson(const Json &json);
};

struct PartnerStaff {
    QString id = QStringLiteral("null");
    QString name;
    QString role;
    QString dept;
    QString status = QStringLiteral("idle");
    bool director = false;
    bool reception = false;

    static PartnerStaff fromJson(const Json &json);
};

struct PartnerOffice {
    QString id = QStringLiteral("null");
    QString name = QStringLiteral("Партнёр");
    QString state = QStringLiteral("wait");
    QString side = QStringLiteral("a");
    QString route = QStringLiteral("reception");
    bool approve = true;
    QString layout = QStringLiteral("side"); // side or floor
    QStringList lent;
    QStringList lentToMe;
    std::optional<QString> link;
    std::optional<QString> code;
    QList<PartnerStaff> staff;  // theirs.staff
    QList<PartnerDept> depts;   // theirs.depts
    std::optional<QSizeF> size; // theirs.size: width and depth in floor units
    Json style = Json::object(); // theirs.style
    QList<PartnerAsk> asks;
    std::optional<Json> theirs;

    static PartnerOffice fromJson(const Json &json);
    QList<PartnerAsk> waiting() const;
    bool rich() const;
    bool drawable() const;
    bool upperThan(QSizeF own) const;
    QHash<QString, QPointF> deskPos() const;
};

} // namespace vek
