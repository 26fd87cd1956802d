#pragma once

// What the screens of human requests say about a request: the status table (label,
// colour role, section, whether the form can be edited), the one-line hint, and the
// duration and size texts. Plain functions, so the list, the request page and the
// screening room say the same thing.

#include "vek_office/core/records/partner_models.h"

#include <QString>

namespace vek {

// The colour of a status, as a role of the palette (the screens map it to a colour).
enum class HumanTone { queued, needs, working, accent, done, muted };

// Which part of the request page a status shows.
enum class HumanSection { form, waiting, review, closed };

// "Черновик", "Пакет собран", "У исполнителя", "На доработке", "Сдано", "К оплате",
// "Оплачено", "Отменена"; any other word is shown as it is.
QString humanLabel(const QString &status);
// Whether the status has a label of its own (is one of the eight known words).
bool humanKnown(const QString &status);
HumanTone humanTone(const QString &status);
HumanSection humanSection(const QString &status);
// The form can be edited: draft or ready.
bool humanEditable(const QString &status);

// One line that says what happens next with the request.
QString humanHint(const HumanRequest &request);
// A duration: "45 с", "12.5 с" below a minute, else "1:15" (whole minutes and seconds).
QString humanLen(double seconds);
// A size: "512 Б", "3 КБ", "1.5 МБ", "2.0 ГБ".
QString humanSize(qint64 bytes);

} // namespace vek
