#pragma once

// What the store hands on after the owner reviews a studio video: the instruction for the
// publishing or editing agent and the activity feed line. Plain functions of the review.

#include "vek_office/core/records/video_item.h"

#include <QString>

#include <optional>

namespace vek {

// Fixed settings of the studio that the hand-off texts name.
struct StudioSettings {
    QString projectFolder = QStringLiteral("studio"); // under ~/Developer on the Mac
    QString publisherDative = QStringLiteral("Нике"); // the publishing agent, in the dative
    QString editorDative = QStringLiteral("Марку");   // the editing agent, in the dative
    QString keptProject = QStringLiteral("Дарис");    // its videos are never posted by the service
    QString outsideService = QStringLiteral("Постер");

    static const StudioSettings &defaults();
};

// One review's hand-off. ask is empty when no agent is asked.
struct ReviewHandOff {
    QString askAgent; // "publish", "editor", or empty
    QString askLabel;
    QString askText;
    QString feedText;
    std::optional<QString> feedAgent;
};

// The video's path on the Mac: "~/Developer/<project folder>/<file>".
QString studioPath(const VideoItem &video, const StudioSettings &settings = StudioSettings::defaults());

// The hand-off of a review with status "approved" (publish or not) or "rework"; none for
// any other status.
std::optional<ReviewHandOff> reviewHandOff(const VideoItem &video, const QString &status, const QString &note,
                                           bool publish, const StudioSettings &settings = StudioSettings::defaults());

} // namespace vek
