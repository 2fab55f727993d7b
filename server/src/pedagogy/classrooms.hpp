#pragma once
// Classes (level, series, section) and their sub-groups, as other modules read them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "http/router.hpp"

namespace norbela::pedagogy {

struct ClassroomRef {
    std::int64_t id = 0;
    std::int64_t schoolId = 0;
    std::string level, cycle, name, fullName;
};
// The school owning the class, or nothing.
std::optional<std::int64_t> classroomSchool(store::Connection& db, std::int64_t classroomId);
// The class with that id, or nothing.
std::optional<ClassroomRef> findClassroom(store::Connection& db, std::int64_t classroomId);
// The class answer fields (id, name, fullName, cycle, level, levelLabel, series, section).
json::object classroomJson(store::Connection& db, std::int64_t classroomId);

// Other modules that name classes or sub-groups (timetable slots, sessions...) declare their uses,
// once at start-up, so that deletions are refused while something still names the record and the
// sub-group list can show its `timetablesCount`.
using UseCounter = std::function<std::int64_t(store::Connection&, std::int64_t id)>;
// `refusal`: the French message given when the count is above zero.
void addClassroomUse(std::string refusal, UseCounter count);
void setGroupSlotCounter(UseCounter count);

// The level catalogue as the class configuration answers it: `levelsByCycle` (cycle code -> level
// codes in order), `cycleLabels` and `levelLabels`.
json::object levelCatalogue(store::Connection& db);

// Folds a text for searching: lower case, accents removed ("Élève" -> "eleve").
std::string searchFold(const std::string& text);

// Demo classes of both demo schools (idempotent).
void seedDemoClassrooms(store::Connection& db, std::int64_t now);

}  // namespace norbela::pedagogy
