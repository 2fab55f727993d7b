#pragma once
// School-local dates: "today" is the date in the school's time zone (IANA name).
#include <cstdint>
#include <string>

namespace norbela::timeutil {

// Offset from UTC in seconds for `zone` at `unixSeconds` (read from the system zone database;
// unknown zones fall back to Africa/Porto-Novo, UTC+1).
std::int64_t utcOffset(const std::string& zone, std::int64_t unixSeconds);
// "YYYY-MM-DD" of `unixSeconds` in `zone`.
std::string localDate(const std::string& zone, std::int64_t unixSeconds);
bool validZoneName(const std::string& zone);

}  // namespace norbela::timeutil
