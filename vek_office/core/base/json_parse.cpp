#include "vek_office/core/base/json_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <unordered_map>
#include <utility>

namespace vek {

namespace {

// Past this many keys an object looks up repeated keys through a hash table rather than
// by comparing with every earlier key.
constexpr size_t kLinearKeys = 16;

// A recursive descent over the bytes; every step either moves on or gives up the whole
// document. Values are built in their final place, so nothing is copied after reading.
class Parser {
public:
    Parser(const char *begin, const char *end, int maxDepth)
        : p(reinterpret_cast<const unsigned char *>(begin))
        , e(reinterpret_cast<const unsigned char *>(end))
        , m_maxDepth(maxDepth)
    {
    }

    bool document(Json &out)
    {
        // A byte-order mark may open the text.
        if (e - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3;
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return p == e;
    }

private:
    void skipSpace()
    {
        while (p != e && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }

    // What follows a member or an element: a comma (more to come), the closing bracket,
    // or anything else (a broken document).
    enum class Next { more, closed, broken };
    Next after(unsigned char close)
    {
        skipSpace();
        if (p == e)
            return Next::broken;
        if (*p == ',') {
            ++p;
            skipSpace();
            return Next::more;
        }
        if (*p == close) {
            ++p;
            return Next::closed;
        }
        return Next::broken;
    }

    bool literal(const char *word, size_t size)
    {
        if (size_t(e - p) < size || std::memcmp(p, word, size) != 0)
            return false;
        p += size;
        return true;
    }

    bool value(Json &out, int depth)
    {
        if (p == e)
            return false;
        switch (*p) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            out = true;
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            out = false;
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            out = nullptr;
            return true;
        default:
            return number(out);
        }
    }

    bool object(Json &out, int depth)
    {
        if (depth > m_maxDepth) {
            tooDeep = true;
            return false;
        }
        ++p; // {
        out = Json::object();
        // The map's own vector: its elements in place, without the map's key search.
        Json::object_t::Container &members = out.get_ref<Json::object_t &>();
        skipSpace();
        if (p != e && *p == '}') {
            ++p;
            return true;
        }
        members.reserve(4); // most engine objects are small: one allocation instead of three
        std::unordered_multimap<size_t, size_t> index; // key hash to place, for large objects
        for (;;) {
            if (p == e || *p != '"')
                return false;
            std::string key;
            if (!string(key))
                return false;
            skipSpace();
            if (p == e || *p != ':')
                return false;
            ++p;
            skipSpace();
            // A repeated key keeps its first place and takes the last value.
            Json *slot = nullptr;
            if (members.size() < kLinearKeys) {
                for (auto &member : members)
                    if (member.first == key) {
                        slot = &member.second;
                        break;
                    }
            } else {
                if (index.empty())
                    for (size_t i = 0; i < members.size(); ++i)
                        index.emplace(std::hash<std::string>()(members[i].first), i);
                const size_t hash = std::hash<std::string>()(key);
                const auto [from, to] = index.equal_range(hash);
                for (auto it = from; it != to; ++it)
                    if (members[it->second].first == key) {
                        slot = &members[it->second].second;
                        break;
                    }
                if (!slot)
                    index.emplace(hash, members.size());
            }
            if (slot) {
                Json fresh;
                if (!value(fresh, depth))
                    return false;
                *slot = std::move(fresh);
            } else {
                members.emplace_back(std::move(key), Json());
                if (!value(members.back().second, depth))
                    return false;
            }
            const Next next = after('}');
            if (next != Next::more)
                return next == Next::closed;
        }
    }

    bool array(Json &out, int depth)
    {
        if (depth > m_maxDepth) {
            tooDeep = true;
            return false;
        }
        ++p; // [
        out = Json::array();
        auto &items = out.get_ref<Json::array_t &>();
        skipSpace();
        if (p != e && *p == ']') {
            ++p;
            return true;
        }
        for (;;) {
            items.emplace_back();
            if (!value(items.back(), depth))
                return false;
            const Next next = after(']');
            if (next != Next::more)
                return next == Next::closed;
        }
    }

    static int hexDigit(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool hex4(unsigned &out)
    {
        if (e - p < 4)
            return false;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p[i]);
            if (d < 0)
                return false;
            v = v * 16 + unsigned(d);
        }
        p += 4;
        out = v;
        return true;
    }

    static void appendUtf8(std::string &out, unsigned cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at p (lead byte at least 0x80), or 0.
    size_t utf8Sequence() const
    {
        const unsigned char c = p[0];
        const size_t left = size_t(e - p);
        const auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            return i < left && p[i] >= lo && p[i] <= hi;
        };
        if (c >= 0xC2 && c <= 0xDF)
            return cont(1) ? 2 : 0;
        if (c == 0xE0)
            return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return cont(1) && cont(2) ? 3 : 0;
        if (c == 0xED)
            return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0)
            return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xF4)
            return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    bool string(std::string &out)
    {
        ++p; // "
        for (;;) {
            // Runs of plain characters, well-formed UTF-8 included, are copied whole.
            const unsigned char *run = p;
            while (p != e) {
                const unsigned char c = *p;
                if (c >= 0x80) {
                    const size_t n = utf8Sequence();
                    if (n == 0)
                        return false;
                    p += n;
                } else if (c >= 0x20 && c != '"' && c != '\\') {
                    ++p;
                } else {
                    break;
                }
            }
            out.append(reinterpret_cast<const char *>(run), size_t(p - run));
            if (p == e || *p < 0x20)
                return false;
            if (*p == '"') {
                ++p;
                return true;
            }
            // A backslash.
            ++p;
            if (p == e)
                return false;
            switch (*p++) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return false; // a low surrogate alone
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (e - p < 2 || p[0] != '\\' || p[1] != 'u')
                        return false;
                    p += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
    }

    static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

    bool number(Json &out)
    {
        const unsigned char *start = p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (p == e || !digit(*p))
            return false;
        // Integer part: a lone 0, or digits without a leading 0.
        const unsigned char *digits = p;
        if (*p == '0')
            ++p;
        else
            while (p != e && digit(*p))
                ++p;
        const unsigned char *intEnd = p;
        bool isFloat = false;
        if (p != e && *p == '.') {
            ++p;
            if (p == e || !digit(*p))
                return false;
            while (p != e && digit(*p))
                ++p;
            isFloat = true;
        }
        if (p != e && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != e && (*p == '+' || *p == '-'))
                ++p;
            if (p == e || !digit(*p))
                return false;
            while (p != e && digit(*p))
                ++p;
            isFloat = true;
        }
        if (!isFloat) {
            // Integers that fit 64 bits stay integers; others become floating point.
            std::uint64_t value = 0;
            bool fits = intEnd - digits <= 20;
            for (const unsigned char *d = digits; fits && d != intEnd; ++d) {
                const unsigned v = unsigned(*d - '0');
                if (value > (UINT64_MAX - v) / 10)
                    fits = false;
                else
                    value = value * 10 + v;
            }
            if (fits) {
                if (!negative) {
                    out = Json::number_unsigned_t(value);
                    return true;
                }
                if (value <= std::uint64_t(INT64_MAX) + 1) {
                    out = Json::number_integer_t(value == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -std::int64_t(value));
                    return true;
                }
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(reinterpret_cast<const char *>(start),
                                                  reinterpret_cast<const char *>(p), value);
        if (error == std::errc::result_out_of_range) {
            // Too large is an error; too small rounds towards zero as strtod does.
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            const std::string text(reinterpret_cast<const char *>(start), size_t(p - start));
            value = strtod_l(text.c_str(), nullptr, c);
        } else if (error != std::errc() || end != reinterpret_cast<const char *>(p)) {
            return false;
        }
        if (!std::isfinite(value))
            return false;
        out = value;
        return true;
    }

    const unsigned char *p;
    const unsigned char *e;
    int m_maxDepth;

public:
    bool tooDeep = false;
};

} // namespace

QString jsonFaultText(JsonFault fault)
{
    switch (fault) {
    case JsonFault::none:
        return {};
    case JsonFault::broken:
        return QStringLiteral("не JSON");
    case JsonFault::tooDeep:
        return QStringLiteral("вложенность глубже %1 уровней").arg(kJsonMaxDepth);
    }
    return {};
}

Json parseJson(const char *begin, const char *end, int maxDepth, JsonFault *fault)
{
    Json out;
    Parser parser(begin, end, maxDepth);
    const bool read = parser.document(out);
    if (fault)
        *fault = read ? JsonFault::none : parser.tooDeep ? JsonFault::tooDeep : JsonFault::broken;
    if (!read)
        return Json(Json::value_t::discarded);
    return out;
}

} // namespace vek
