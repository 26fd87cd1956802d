#pragma once

// A name put in the app's «…» quotes.

#include <QString>

namespace vek {

// «name». Quotes the name holds itself become the inner „…“, so "Пекарня «Колос»" reads
// «Пекарня „Колос“»; a name already wholly in «…» keeps its own pair alone.
QString quoted(const QString &name);

} // namespace vek
