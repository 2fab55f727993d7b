#pragma once
// What the spending books (expenses, their payments and AIB, missions) read alike: bounded texts,
// calendar dates, payment methods, AIB rates, the budget line a record names, and month groups.
#include <cstdint>
#include <optional>
#include <string>

#include "common/json.hpp"
#include "store/store.hpp"

namespace norbela::accounting {

// An optional text of at most `max` characters, trimmed; blank -> nothing; longer -> 422 naming `field`.
std::optional<std::string> optText(const json::object& body, const char* field, const char* label, std::size_t max);
// A required text of at most `max` characters; blank -> 422 `missing` naming `field`.
std::string requiredText(const json::object& body, const char* field, const char* missing, const char* label,
                         std::size_t max);
// A required calendar date "YYYY-MM-DD" (a longer date-time keeps its date); blank -> 422 `missing`.
std::string requiredDate(const json::object& body, const char* field, const char* missing, const char* label);

// A payment method of the desk ("cash", "check", "bank_transfer", "momo") or nothing; another value 422.
std::optional<std::string> optMethod(const json::object& body, const char* field);
std::string methodLabel(const std::string& method);

// An AIB rate in percent: null, a number or a text with a decimal point or comma ("5,5"), 0 to 100 with
// two decimals at most, kept in hundredths; blank -> nothing; anything else -> 422 naming `field`.
std::optional<std::int64_t> optRate(const json::value* v, const char* field, const char* label);
// The rate as the lists answer it: 5.5, 5, or null.
json::value rateJson(std::optional<std::int64_t> hundredths);


// "Décembre 2026" for the month key "2026-12".
std::string monthKeyLabel(const std::string& key);
// The next internal mission reference of a school and year ("MIS-2026-0007"), numbered without gaps:
// the counter row is taken in the caller's transaction.
std::string nextMissionReference(store::Connection& db, std::int64_t schoolId, std::int64_t yearId,
                                 const std::string& yearLabel);
// An optional id of a body (a text or an integer); "" and null are nothing.
std::optional<std::int64_t> optId(const json::object& body, const char* field);

}  // namespace norbela::accounting
