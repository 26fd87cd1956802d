#pragma once

// A step of a setup guide that the office performs (POST /api/setup/act), with its
// outcome told apart: the office's own words when it answered, or the failure in words.
// VekStore::setupAct gives the text alone.

#include "vek_office/core/store/store.h"

namespace vek {

struct SetupActReply {
    QString text; // the office's message ("Готово" without one), or the failure
    bool answered = false; // the office took the step and answered
};

QCoro::Task<SetupActReply> setupActReply(VekStore &store, QString guideId, SetupStep step,
                                         std::optional<QString> requestId = std::nullopt);

} // namespace vek
