// Demo classes of both demo schools.
#include <tuple>

#include "pedagogy/classrooms/internal.hpp"

namespace norbela::pedagogy {
namespace {

// Demo schools are found by their exact name.
constexpr const char* kSchoolByName = "SELECT id FROM schools WHERE name = $1";
constexpr const char* kCountClassroomsOfSchool = "SELECT COUNT(*) FROM classrooms WHERE school_id = $1";

}  // namespace

// For each demo school that exists and has no class yet, inserts its listed classes. A school with
// any class is left as it is, so a second run adds nothing.
void seedDemoClassrooms(store::Connection& db, std::int64_t now) {
    // Each class is a level code, a series and a section, with nullptr standing for none.
    struct Demo { const char* school; std::vector<std::tuple<const char*, const char*, const char*>> classes; };
    const std::vector<Demo> demo{
        {"Complexe Scolaire Les Lauriers",
         {{"M1", nullptr, nullptr}, {"M2", nullptr, nullptr}, {"CI", nullptr, "A"}, {"CI", nullptr, "B"},
          {"CP", nullptr, nullptr}, {"CE1", nullptr, nullptr}, {"CE2", nullptr, nullptr}, {"CM1", nullptr, nullptr},
          {"CM2", nullptr, nullptr}, {"6e", nullptr, "A"}, {"6e", nullptr, "B"}, {"5e", nullptr, "A"},
          {"5e", nullptr, "B"}, {"4e", nullptr, "A"}, {"4e", nullptr, "B"}, {"3e", nullptr, "A"},
          {"3e", nullptr, "B"}, {"2nde", "C", nullptr}, {"2nde", "D", nullptr}, {"1ere", "C", nullptr},
          {"1ere", "D", nullptr}, {"Tle", "A1", nullptr}, {"Tle", "C", nullptr}, {"Tle", "D", "1"},
          {"Tle", "D", "2"}, {"Tle", "HR", nullptr}}},
        {"Collège Horizon",
         {{"6e", nullptr, nullptr}, {"5e", nullptr, nullptr}, {"4e", nullptr, nullptr}, {"3e", nullptr, nullptr},
          {"2nde", "A2", nullptr}, {"1ere", "D", nullptr}, {"Tle", "D", nullptr}}},
    };
    for (const auto& d : demo) {
        auto school = db.one(kSchoolByName, {std::string(d.school)});
        if (!school) continue;
        auto schoolId = school->integer(0);
        if (db.one(kCountClassroomsOfSchool, {schoolId})->integer(0) > 0) continue;
        for (const auto& [level, series, section] : d.classes) {
            auto lr = db.one(kLevel, {std::string(level)});
            // Unlike createClassroom, no series, enabled-series or duplicate check runs here. Each
            // demo level code is expected to exist in class_levels, since the looked-up row is
            // used directly.
            ClassFields f{levelFrom(*lr), series ? std::optional<std::string>(series) : std::nullopt,
                          section ? std::optional<std::string>(section) : std::nullopt};
            // namesOf gives seeded classes the same names and sort keys as classes created through
            // the API.
            auto n = namesOf(f);
            // The id from RETURNING lets the hotel class receive its sub-groups.
            auto id = db.query(kInsertClassroom, {schoolId, f.level.code, store::optText(f.series),
                                                  store::optText(f.section), n.name, n.fullName, n.sortKey, now})
                          .first()
                          .integer(0);
            // The hotel class works in two sub-groups.
            if (f.series && *f.series == "HR")
                for (const char* g : {"Groupe Cuisine", "Groupe Service"})
                    db.exec(kInsertGroup, {id, std::string(g), searchFold(g), now});
        }
    }
}

}  // namespace norbela::pedagogy
