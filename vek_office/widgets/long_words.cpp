#include "vek_office/widgets/long_words.h"

namespace vek {

QString breakLongWords(const QString &text, qsizetype *run)
{
    qsizetype length = run ? *run : 0;
    QString out;
    out.reserve(text.size() + text.size() / kLongWord);
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == kWordBreak) {
            length = 0;
        } else if (length >= kLongWord && !ch.isLowSurrogate() && !ch.isMark()) {
            out += kWordBreak;
            length = 0;
        }
        out += ch;
        ++length;
    }
    if (run)
        *run = length;
    return out;
}

QString withoutWordBreaks(QString text)
{
    return text.remove(kWordBreak);
}

} // namespace vek
