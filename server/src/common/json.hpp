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

// Parses a whole body; an empty body gives an empty object. Throws ApiError 400.
object parseObject(std::string_view body);

// Required text, trimmed; missing or not a text -> 400; empty after trimming -> 422 when notEmpty.
std::string requireString(const object& o, std::string_view field, bool notEmpty = true);
// Optional text, trimmed; null or absent -> nullopt; another type -> 400.
std::optional<std::string> optString(const object& o, std::string_view field);
std::optional<bool> optBool(const object& o, std::string_view field);
// Integer (a JSON integer, or a text of digits for ids sent as texts).
std::optional<std::int64_t> optInteger(const object& o, std::string_view field);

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
