/*
 * Turns request bodies into Boost.JSON objects and reads typed fields from them, raising errors
 * that name the offending field. parseObject runs first and rejects malformed JSON, non-object
 * roots, texts that fail cleanText and non-finite numbers. The optX/requireString readers then
 * look a field up in the resulting object, treat absent and null the same, and throw 400 for a
 * wrong type or 422 for a value out of range. The rest are small text helpers (UTF-8 check, trim,
 * ASCII lowercase) and the ISO time used in answers.
 */
#include "common/json.hpp"

#include <cmath>
#include <ctime>

#include "common/errors.hpp"
#include "common/money.hpp"

namespace norbela::json {

namespace {
std::string quoted(std::string_view f) { return "« " + std::string(f) + " »"; }

// What a body may not hold although it parses: a text (value or name) that is not clean, or a number
// beyond the range of a double (the parser makes it an infinity, which no answer could write back).
enum class Fault { None, Text, Number };

// The first fault of `v`; `field` names the innermost member holding it when its own name is clean.
Fault findFault(const value& v, std::string_view& field, bool& named) {
    if (v.is_string()) return cleanText(v.as_string()) ? Fault::None : Fault::Text;
    if (v.is_double()) return std::isfinite(v.as_double()) ? Fault::None : Fault::Number;
    if (v.is_array()) {
        for (const auto& e : v.as_array())
            if (auto f = findFault(e, field, named); f != Fault::None) return f;
    } else if (v.is_object()) {
        for (const auto& m : v.as_object()) {
            bool cleanKey = cleanText(m.key());
            // Setting `named` here stops every enclosing member from claiming the fault, so the
            // message falls back to the whole body.
            if (!cleanKey) named = true;  // the culprit is a name: named by nobody
            auto f = cleanKey ? findFault(m.value(), field, named) : Fault::Text;
            if (f != Fault::None) {
                if (!named) field = m.key(), named = true;
                return f;
            }
        }
    }
    return Fault::None;
}

// Both messages are 422 and name `field`; `label` is the human name put in front of the text.
[[noreturn]] void amountRefused(std::string_view field, std::string_view label, bool tooLarge) {
    if (tooLarge)
        throw unprocessable(std::string(label) + " : " + money::fcfa(kMaxAmount) + " au plus.", std::string(field));
    throw unprocessable(std::string(label) + " : un nombre entier de francs, positif ou nul, est attendu.",
                        std::string(field));
}
}  // namespace

object parseObject(std::string_view body) {
    // A body of only whitespace counts as empty, so requests without a body read as {}.
    if (trim(body).empty()) return {};
    boost::system::error_code ec;
    boost::json::parse_options opt;
    // Limits nesting, which also bounds the recursion of findFault below.
    opt.max_depth = 64;
    value v = boost::json::parse(body, ec, {}, opt);
    if (ec) throw badRequest("Le corps de la requête n'est pas un JSON valide.");
    if (!v.is_object()) throw badRequest("Le corps de la requête doit être un objet JSON.");
    std::string_view field;
    bool named = false;
    if (auto fault = findFault(v, field, named); fault != Fault::None) {
        // An empty field means the fault sits in a member name, or no clean member held it, so the
        // whole body is blamed.
        auto where = field.empty() ? std::string("Le corps de la requête") : "Le champ " + quoted(field);
        throw badRequest(where + (fault == Fault::Text ? " contient un caractère de contrôle interdit."
                                                       : " contient un nombre hors limites."),
                         std::string(field));
    }
    // The parsed value is local, so its object can be moved out instead of copied.
    return std::move(v.as_object());
}

std::string requireString(const object& o, std::string_view field, bool notEmpty) {
    auto it = o.find(field);
    // Absent and null are both "missing" (422); a present value of the wrong type is 400 instead.
    if (it == o.end() || it->value().is_null())
        throw unprocessable("Le champ " + quoted(field) + " est obligatoire.", std::string(field));
    if (!it->value().is_string())
        throw badRequest("Le champ " + quoted(field) + " doit être un texte.", std::string(field));
    auto s = trim(it->value().as_string());
    // A text of only spaces trims to empty and is refused like a missing one when notEmpty is set.
    if (notEmpty && s.empty())
        throw unprocessable("Le champ " + quoted(field) + " est obligatoire.", std::string(field));
    return s;
}

std::optional<std::string> optString(const object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    if (!it->value().is_string())
        throw badRequest("Le champ " + quoted(field) + " doit être un texte.", std::string(field));
    return trim(it->value().as_string());
}

std::optional<bool> optBool(const object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    if (!it->value().is_bool())
        throw badRequest("Le champ " + quoted(field) + " doit être vrai ou faux.", std::string(field));
    return it->value().as_bool();
}

std::optional<std::int64_t> optInteger(const object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    const auto& v = it->value();
    if (v.is_int64()) return v.as_int64();
    // Boost.JSON stores integers above INT64_MAX as uint64; those fall through to the 400 below.
    if (v.is_uint64() && v.as_uint64() <= INT64_MAX) return static_cast<std::int64_t>(v.as_uint64());
    if (v.is_string()) {
        auto s = trim(v.as_string());
        // At most 18 digits keeps std::stoll below INT64_MAX. A sign, spaces inside or a decimal
        // point are refused.
        if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(s);
    }
    throw badRequest("Le champ " + quoted(field) + " doit être un nombre entier.", std::string(field));
}

std::optional<std::int64_t> optAmount(const object& o, std::string_view field, std::string_view label,
                                      AmountTexts texts) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    const auto& v = it->value();
    if (v.is_int64()) {
        auto n = v.as_int64();
        if (n < 0) amountRefused(field, label, false);
        if (n > kMaxAmount) amountRefused(field, label, true);
        return n;
    }
    // Any integer Boost.JSON kept as uint64 is larger than INT64_MAX, so it is too large rather
    // than mistyped.
    if (v.is_uint64()) amountRefused(field, label, true);  // above the largest int64
    if (v.is_double()) {
        double d = v.as_double();
        // A double is accepted only when it is finite, non-negative and whole. 1500.0 passes,
        // 1500.5 and -1.0 are refused as malformed.
        if (!std::isfinite(d) || d < 0 || d != std::floor(d)) amountRefused(field, label, false);
        if (d > static_cast<double>(kMaxAmount)) amountRefused(field, label, true);
        return static_cast<std::int64_t>(d);
    }
    if (v.is_string() && texts == AmountTexts::Accepted) {
        auto t = trim(v.as_string());
        if (t.empty()) return std::nullopt;
        // Splits at the first '.' or ','. For "3000.00" digits is "3000", and the part after the
        // separator must be only zeros. "3000." passes, "3000.5" and "1,2.0" fail.
        auto digits = t.substr(0, t.find_first_of(".,"));
        bool zeros = digits.size() == t.size() || t.find_first_not_of('0', digits.size() + 1) == std::string::npos;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || !zeros)
            amountRefused(field, label, false);
        // Leading zeros are dropped before the length check, so "000123" counts as 3 digits. An
        // all-zero text returns 0.
        auto first = digits.find_first_not_of('0');
        if (first == std::string::npos) return 0;
        digits = digits.substr(first);
        // The 10-digit bound keeps std::stoll from overflowing before the comparison with
        // kMaxAmount.
        if (digits.size() > 10 || std::stoll(digits) > kMaxAmount) amountRefused(field, label, true);
        return std::stoll(digits);
    }
    throw badRequest("Le champ " + quoted(field) + " doit être un nombre entier.", std::string(field));
}

bool validUtf8(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF are rejected here. That refuses two-byte
        // overlongs at once and caps four-byte sequences near U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        // A sequence cut off by the end of the text is invalid.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Three- and four-byte forms must carry a code point that a shorter form could not hold.
        // Surrogates and anything above U+10FFFF are refused too.
        bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += len;
    }
    return true;
}

bool cleanText(std::string_view s) {
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        // DEL (0x7F) and C1 controls are not refused here; only bytes below 0x20 other than tab,
        // LF and CR are.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return validUtf8(s);
}

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    // A text of only whitespace gives an empty string.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string lower(std::string_view s) {
    std::string out(s);
    // Only ASCII letters change; bytes of multi-byte UTF-8 sequences are left untouched.
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string isoTime(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // Uses UTC, so the trailing Z in the format is correct whatever the host time zone.
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string serialize(const value& v) { return boost::json::serialize(v); }

}  // namespace norbela::json
