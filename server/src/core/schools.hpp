#pragma once
// Schools and academic years as other modules read them.
#include <optional>

#include "http/context.hpp"

namespace norbela::core {

json::object schoolJson(const store::Row& r);  // columns of kSchoolColumns
extern const char* const kSchoolColumns;

// The year in progress, else the newest year; nothing when there is none.
std::optional<json::object> currentAcademicYear(store::Connection& db);
// The school's time zone (IANA) and its local date "today".
std::string schoolTimezone(store::Connection& db, std::int64_t schoolId);
std::string schoolToday(store::Connection& db, std::int64_t schoolId, std::int64_t now);

}  // namespace norbela::core
