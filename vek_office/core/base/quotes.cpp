#include "vek_office/core/base/quotes.h"

namespace vek {

QString quoted(const QString &name)
{
    const QChar open(u'«'), close(u'»');
    if (name.size() >= 2 && name.front() == open && name.back() == close) {
        const QStringView inner = QStringView(name).mid(1, name.size() - 2);
        if (!inner.contains(open) && !inner.contains(close))
            return name;
    }
    QString inner = name;
    inner.replace(open, u'„').replace(close, u'“');
    return open + inner + close;
}

} // namespace vek
