#pragma once
// The grading periods other modules file their records under (exercises).
#include <cstdint>

#include "store/store.hpp"

namespace norbela::grading {
// Whether `periodId` is a grading period of the school's year: one of the year's terms or the school's own.
bool isSchoolPeriod(store::Connection& db, std::int64_t periodId, std::int64_t schoolId, std::int64_t yearId);
}  // namespace norbela::grading
