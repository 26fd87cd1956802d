#pragma once

#include "vek_office/core/base/json_read.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vek {

// One studio item waiting for the owner's review: a video or a carousel of slides.
// Only status and reviewAt change after reading (the store's review and "videos" events).
struct VideoItem {
    QString file; // "f": the item's identity in every request about it
    QString project;
    QString name;
    qint64 at = 0;
    std::optional<QString> status; // review.status: approved, rework, or none
    qint64 reviewAt = 0;           // review.at
    bool updated = false;
    bool building = false;
    QString type = QStringLiteral("video"); // video or carousel
    QStringList slides;
    std::optional<QString> humanId; // human.id
    std::optional<QString> person;  // human.person

    static VideoItem fromJson(const Json &json);

    QStringList files() const { return slides.isEmpty() ? QStringList{file} : slides; }
    bool isVideo() const { return type == QLatin1String("video"); }
    bool pending(qint64 nowMs) const;
    bool pending() const;
    // building, the review status, new (pending) or old.
    QString key(qint64 nowMs) const;
    QString key() const;
    // The label the studio shows for a review key; empty for an unknown key.
    static QString label(const QString &key);
};

} // namespace vek
