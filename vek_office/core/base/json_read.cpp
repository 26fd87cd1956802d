#include "vek_office/core/base/json_read.h"

#include <cmath>

namespace vek {

RecordError::RecordError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

QString textFormOf(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string &>());
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        return toQString(value.dump());
    }
}

std::optional<qint64> wholeOf(const Json &value)
{
    // is_number_integer() is true for unsigned values too, so those go first.
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or above it (or NaN) does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

JsonReader::JsonReader(const Json &value, const char *record)
    : m_obj(value)
    , m_record(record)
{
    if (!value.is_object())
        throw RecordError(QStringLiteral("%1: ожидался объект").arg(QLatin1String(record)));
}

const Json *member(const Json &value, const char *key)
{
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    return it == value.end() || it->is_null() ? nullptr : &*it;
}

const Json *JsonReader::find(const char *key) const
{
    return member(m_obj, key);
}

void JsonReader::fail(const char *key, const char *expected) const
{
    throw RecordError(QStringLiteral("%1: поле \"%2\" — ожидался %3")
                          .arg(QLatin1String(m_record), QLatin1String(key), QString::fromUtf8(expected)));
}

QString JsonReader::textForm(const char *key, const QString &missing) const
{
    const Json *v = find(key);
    return v ? textFormOf(*v) : missing;
}

QString JsonReader::text(const char *key, const QString &missing) const
{
    const Json *v = find(key);
    if (!v)
        return missing;
    if (!v->is_string())
        fail(key, "текст");
    return toQString(v->get_ref<const std::string &>());
}

std::optional<QString> JsonReader::optText(const char *key) const
{
    if (!has(key))
        return std::nullopt;
    return text(key);
}

bool JsonReader::flag(const char *key) const
{
    const Json *v = find(key);
    return v && v->is_boolean() && v->get<bool>();
}

bool JsonReader::flagUnlessFalse(const char *key) const
{
    const Json *v = find(key);
    return !(v && v->is_boolean() && !v->get<bool>());
}

std::optional<bool> JsonReader::optBool(const char *key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "true или false");
    return v->get<bool>();
}

qint64 JsonReader::whole(const char *key, qint64 missing) const
{
    return optWhole(key).value_or(missing);
}

std::optional<qint64> JsonReader::optWhole(const char *key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    const auto n = wholeOf(*v);
    if (!n)
        fail(key, "целое число");
    return n;
}

double JsonReader::real(const char *key, double missing) const
{
    const Json *v = find(key);
    if (!v)
        return missing;
    if (!v->is_number())
        fail(key, "число");
    return v->get<double>();
}

double JsonReader::requiredReal(const char *key) const
{
    if (!has(key))
        fail(key, "число (обязательное поле)");
    return real(key);
}

Rgb JsonReader::colour(const char *key, const QString &missing) const
{
    return hexRgb(textForm(key, missing));
}

Json JsonReader::map(const char *key) const
{
    const Json *v = find(key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        fail(key, "объект");
    return *v;
}

QStringList JsonReader::textFormList(const char *key) const
{
    QStringList out;
    const Json *v = find(key);
    if (!v)
        return out;
    if (!v->is_array())
        fail(key, "список");
    for (const Json &element : *v)
        out.append(textFormOf(element));
    return out;
}

std::optional<JsonReader> JsonReader::object(const char *key, bool lenient) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_object()) {
        if (lenient)
            return std::nullopt;
        fail(key, "объект");
    }
    return JsonReader(*v, m_record);
}

} // namespace vek
