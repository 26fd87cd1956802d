#include "vek_office/core/store/ini_text.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

namespace vek {

namespace {

bool isHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

bool isPlainKeyChar(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
           || ch == u'-' || ch == u'.';
}

QByteArray upperHex(uint n, int digits)
{
    return QByteArray::number(n, 16).toUpper().rightJustified(digits, '0');
}

// A key or section name: plain characters as they are, "/" as "\", the rest as %XX (up
// to U+00FF) or %UXXXX.
void appendKey(QByteArray &out, QStringView key)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/')
            out += '\\';
        else if (isPlainKeyChar(ch))
            out += char(ch);
        else if (ch <= 0xFF)
            out += '%' + upperHex(ch, 2);
        else
            out += "%U" + upperHex(ch, 4);
    }
}

QByteArray streamed(const QVariant &value, QDataStream::Version version)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    stream << value;
    return bytes;
}

// One value as text, before escaping. Texts that start with "@" get a second one, so that
// they do not read as one of the "@" forms.
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QLatin1StringView(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QDateTime:
        return QStringLiteral("@DateTime(") + QLatin1StringView(streamed(value, QDataStream::Qt_5_6)) + u')';
    default:
        return QStringLiteral("@Variant(") + QLatin1StringView(streamed(value, QDataStream::Qt_4_0)) + u')';
    }
}

// A value's text escaped for the file. Control characters, quotes and backslashes take
// C-style escapes; a hex digit right after a numeric escape is escaped too, or the reader
// would take it into that escape. Text is UTF-8, except the bytes of the "@" forms that
// carry bytes, which are escaped from 0x7F up. A text with ";", "," or "=" in it, or with
// a space at either end, goes in quotes.
void appendValue(QByteArray &out, const QString &text)
{
    const bool bytes = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
                       || text.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = out.size();
    bool quoted = false;
    bool afterNumber = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            quoted = true;
        if (afterNumber && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        afterNumber = false;
        switch (ch) {
        case 0:
            out += "\\0";
            afterNumber = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch < 0x20 || (bytes && ch >= 0x7F)) {
                out += "\\x" + QByteArray::number(ch, 16);
                afterNumber = true;
            } else if (ch < 0x80 || bytes) {
                out += char(ch);
            } else {
                // A surrogate pair is one character of UTF-8.
                const bool pair = QChar::isHighSurrogate(ch) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
                out += QStringView(text).mid(i, pair ? 2 : 1).toUtf8();
                if (pair)
                    ++i;
            }
        }
    }
    if (quoted || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Lists are their items' texts joined by ", "; an empty list reads back from @Invalid().
// A list of other values with exactly one item is written as a whole, like any other type.
void appendEntry(QByteArray &out, const QVariant &value)
{
    const bool list = value.typeId() == QMetaType::QStringList
                      || (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendValue(out, valueText(value));
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendValue(out, valueText(items.at(i)));
    }
}

} // namespace

QByteArray iniText(const QMap<QString, QVariant> &values)
{
    // Section name (empty for keys without a group) to its lines, keys in map order.
    QMap<QString, QByteArray> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        QByteArray &lines = sections[section];
        appendKey(lines, slash < 0 ? QStringView(it.key()) : QStringView(it.key()).mid(slash + 1));
        lines += '=';
        appendEntry(lines, it.value());
        lines += '\n';
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        appendKey(name, it.key());
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]"; // a group really named so, not the keys without one
        else
            out += '[' + name + ']';
        out += '\n';
        out += it.value();
    }
    return out;
}

} // namespace vek
