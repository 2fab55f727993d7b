#pragma once
// Reading request bodies with French, field-named errors; small builders for answers.
#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norbela::json {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// Parses a whole body; an empty body gives an empty object. Throws ApiError 400, also for a text
// (value or name) holding a control character other than tab, CR and LF (NUL...), and for a number
// beyond the range of a double (1e400).
object parseObject(std::string_view body);

// Required text, trimmed; missing or not a text -> 400; empty after trimming -> 422 when notEmpty.
std::string requireString(const object& o, std::string_view field, bool notEmpty = true);
// Optional text, trimmed; null or absent -> nullopt; another type -> 400.
std::optional<std::string> optString(const object& o, std::string_view field);
std::optional<bool> optBool(const object& o, std::string_view field);
// Integer (a JSON integer, or a text of digits for ids sent as texts).
std::optional<std::int64_t> optInteger(const object& o, std::string_view field);

// Amounts are whole CFA francs from 0 to kMaxAmount, whatever they are (fees, instalments, payments,
// salaries, pay rates). Every amount of a request is read here; sums of a few of them cannot overflow.
inline constexpr std::int64_t kMaxAmount = 1'000'000'000;
enum class AmountTexts { Refused, Accepted };
// An amount field: a JSON number without fraction (1500 or 1500.0); with AmountTexts::Accepted also a
// text of digits ("3000", "3000.00"; an empty text is absent). Absent or null -> nullopt; another type
// -> 400; negative, fractional or above kMaxAmount -> 422 naming `label` ("Frais de scolarité").
std::optional<std::int64_t> optAmount(const object& o, std::string_view field, std::string_view label,
                                      AmountTexts texts = AmountTexts::Refused);

// Well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF).
bool validUtf8(std::string_view s);
// A text as people type it: valid UTF-8 without NUL or other control characters (tab, CR and LF
// allowed).
bool cleanText(std::string_view s);

std::string trim(std::string_view s);
std::string lower(std::string_view s);

// Ids travel as texts.
inline value id(std::int64_t v) { return value(std::to_string(v)); }
inline value textOrNull(const std::optional<std::string>& v) { return v ? value(*v) : value(nullptr); }
// ISO 8601 UTC date-time from Unix seconds.
std::string isoTime(std::int64_t unixSeconds);
inline value timeOrNull(std::optional<std::int64_t> v) { return v ? value(isoTime(*v)) : value(nullptr); }

std::string serialize(const value& v);

}  // namespace norbela::json
