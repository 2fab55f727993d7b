#pragma once
// Shared between the files of the classes folder: access groups, the level and series catalogue,
// the fields and names of a class, the class or sub-group of a path, and their route registration.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "auth/access.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::pedagogy {

// Reading classes is open to every member of the school (selectors of every workspace); changing
// them belongs to the pedagogy leads.
inline constexpr access::RoleSet kClassReadRoles = access::AnyMember;
inline constexpr access::RoleSet kClassWriteRoles = access::PedagogyLeadRoles;

inline constexpr const char* kLevel =
    "SELECT code, cycle, label, position, requires_series FROM class_levels WHERE code = $1";
inline constexpr const char* kInsertClassroom =
    "INSERT INTO classrooms (school_id, level, series, section, name, full_name, sort_key, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id";
inline constexpr const char* kInsertGroup =
    "INSERT INTO classroom_groups (classroom_id, name, name_key, created_at) VALUES ($1, $2, $3, $4) RETURNING id";
inline constexpr const char* kGroupsOfClass =
    "SELECT id, name FROM classroom_groups WHERE classroom_id = $1 ORDER BY name_key, id";

struct Level {
    std::string code, cycle, label;
    std::int64_t position = 0;
    bool requiresSeries = false;
};
// A row of `kLevel`.
Level levelFrom(const store::Row& r);

struct Series {
    std::string code, label, category, categoryLabel;
    std::vector<std::string> levels;
};
// The whole series catalogue, in its order.
std::vector<Series> catalogue(store::Connection& db);
// Codes of the series the school offers (every catalogue code when it follows the catalogue).
std::set<std::string> enabledSeries(store::Connection& db, std::int64_t schoolId, const std::vector<Series>& all);

struct ClassFields {
    Level level;
    std::optional<std::string> series, section;
};
struct Names {
    std::string name, fullName, sortKey;
};
// The stored name, full name and sort key of a class.
Names namesOf(const ClassFields& f);

// The class of the path (the route's access rule has checked the caller's roles in its school).
ClassroomRef classroomOfPath(http::Context& ctx);
// How many timetable slots name the sub-group (0 while no module counts them).
std::int64_t groupSlots(store::Connection& db, std::int64_t groupId);
// Every declared use of a class, with its refusal.
std::vector<std::pair<std::string, UseCounter>> classroomUses();

void registerClassConfigRoutes(http::Router& r);
void registerClassRoutes(http::Router& r);
void registerGroupRoutes(http::Router& r);

}  // namespace norbela::pedagogy
