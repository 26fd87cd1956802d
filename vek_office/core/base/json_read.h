#pragma once

#include "vek_office/core/base/rgb.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace vek {

// Every engine document is read in its own key order; records keep maps in this form.
using Json = nlohmann::ordered_json;

// A record could not be read: a strict field had the wrong type or a required one was
// missing. The whole record fails; nothing is half filled.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

QString toQString(const std::string &utf8);
std::string toStd(const QString &text);

// The value in its usual written form: a string unchanged, a number or a boolean as
// written, anything else as compact JSON. Null gives "null".
QString textFormOf(const Json &value);
// A JSON number truncated toward zero; none for anything else, and for NaN, infinities
// and numbers outside the 64-bit range.
std::optional<qint64> wholeOf(const Json &value);

// The member of a JSON object, or nullptr when value is no object or the member is absent
// or null.
const Json *member(const Json &value, const char *key);

// Reads the fields of one record from a JSON object under the shared reading rules.
// "Missing" is an absent key or a JSON null. A strict field of the wrong type throws
// RecordError naming the record and the key.
class JsonReader {
public:
    // Throws when value is not an object.
    JsonReader(const Json &value, const char *record);

    const Json &json() const { return m_obj; }
    // The value at key, or nullptr when it is absent or null.
    const Json *find(const char *key) const;
    bool has(const char *key) const { return find(key) != nullptr; }

    QString textForm(const char *key, const QString &missing = QStringLiteral("null")) const;
    QString text(const char *key, const QString &missing = {}) const;
    std::optional<QString> optText(const char *key) const;
    // Only the JSON value true is true.
    bool flag(const char *key) const;
    // Only the JSON value false is false.
    bool flagUnlessFalse(const char *key) const;
    std::optional<bool> optBool(const char *key) const;
    qint64 whole(const char *key, qint64 missing = 0) const;
    std::optional<qint64> optWhole(const char *key) const;
    double real(const char *key, double missing = 0) const;
    double requiredReal(const char *key) const;
    Rgb colour(const char *key, const QString &missing) const;
    // A JSON object kept whole; missing gives an empty object.
    Json map(const char *key) const;
    // A list whose elements are read in their text form.
    QStringList textFormList(const char *key) const;

    // The object at key for reading nested fields, or none when missing. Anything but an
    // object fails unless lenient is set, in which case it reads as none.
    std::optional<JsonReader> object(const char *key, bool lenient = false) const;

    // Reads a list of records with read (T::fromJson unless given); missing gives an empty
    // list. With objectsOnly, elements that are not objects are skipped; otherwise they
    // fail the record.
    template <typename T, typename Read>
    QList<T> list(const char *key, bool objectsOnly, Read read) const
    {
        QList<T> out;
        const Json *v = find(key);
        if (!v)
            return out;
        if (!v->is_array())
            fail(key, "список");
        out.reserve(qsizetype(v->size()));
        for (const Json &element : *v) {
            if (!element.is_object()) {
                if (objectsOnly)
                    continue;
                fail(key, "список объектов");
            }
            out.append(read(element));
        }
        return out;
    }
    template <typename T>
    QList<T> list(const char *key, bool objectsOnly) const
    {
        return list<T>(key, objectsOnly, [](const Json &element) { return T::fromJson(element); });
    }

    [[noreturn]] void fail(const char *key, const char *expected) const;

private:
    const Json &m_obj;
    const char *m_record;
};

} // namespace vek
