#include "vek_office/text_lines.h"

#include <QRegularExpression>
#include <QStringList>

namespace vek {

QString oneLine(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("[*_`#>|]"));
    static const QRegularExpression bullet(QStringLiteral(R"(^\s*[-•]\s*)"));
    static const QRegularExpression tick(QStringLiteral(R"(^(✅|⏳)\s*)"));
    for (QString line : text.split(u'\n')) {
        line.remove(marks);
        line.remove(bullet);
        line.remove(tick);
        line = line.trimmed();
        if (line.size() >= 4)
            return line.size() <= 140 ? line : line.left(138) + QStringLiteral("…");
    }
    return {};
}

} // namespace vek
