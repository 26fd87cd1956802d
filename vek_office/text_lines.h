#pragma once

#include <QString>

namespace vek {

// The first meaningful line of an agent's text, for one-line summaries: Markdown marks,
// a leading bullet and a leading check mark or hourglass removed; the first line that
// keeps at least 4 characters, cut to 138 and "…" when longer than 140; else "".
QString oneLine(const QString &text);

} // namespace vek
