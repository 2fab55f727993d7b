// Classes: the catalogue of levels and series, the class list, creation, edit and deletion, the
// sub-groups of a class and the placement of its students into them.
#include "pedagogy/classrooms.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "common/errors.hpp"
#include "http/paging.hpp"
#include "auth/access.hpp"
#include "core/schools.hpp"
#include "pedagogy/routes.hpp"

namespace norbela::pedagogy {
namespace {

constexpr const char* kCycles = "SELECT code, label FROM class_cycles ORDER BY position";
constexpr const char* kLevels = "SELECT code, cycle, label, position, requires_series FROM class_levels ORDER BY position";
constexpr const char* kLevel = "SELECT code, cycle, label, position, requires_series FROM class_levels WHERE code = $1";
constexpr const char* kSeriesCatalogue =
    "SELECT code, label, category, category_label, levels FROM series_catalogue ORDER BY position";
constexpr const char* kSeriesSettings = "SELECT all_enabled FROM school_series_settings WHERE school_id = $1";
constexpr const char* kSchoolSeries = "SELECT code FROM school_series WHERE school_id = $1";
constexpr const char* kSeriesInUse =
    "SELECT DISTINCT series FROM classrooms WHERE school_id = $1 AND series IS NOT NULL";

// The column order fixes the indices that rowJson and findClassroom read: 0 id, 1 school_id, 2
// level, 3 series, 4 section, 5 name, 6 full_name, 7 level cycle, 8 level label.
constexpr const char* kClassroomColumns =
    "c.id, c.school_id, c.level, c.series, c.section, c.name, c.full_name, l.cycle, l.label";
const std::string kSelectClassroom = std::string("SELECT ") + kClassroomColumns +
                                     " FROM classrooms c JOIN class_levels l ON l.code = c.level ";
const std::string kClassroomById = kSelectClassroom + "WHERE c.id = $1";
const std::string kClassroomsOfSchool = kSelectClassroom + "WHERE c.school_id = $1 ORDER BY c.sort_key, c.id";

// Parameter $8 fills both created_at and updated_at, so a new class starts with equal times.
constexpr const char* kInsertClassroom =
    "INSERT INTO classrooms (school_id, level, series, section, name, full_name, sort_key, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id";
constexpr const char* kUpdateClassroom =
    "UPDATE classrooms SET level = $2, series = $3, section = $4, name = $5, full_name = $6, sort_key = $7, "
    "updated_at = $8 WHERE id = $1";
// COALESCE makes a null series or section equal the empty string that callers pass for an absent
// one, so two classes of the same level with no section clash; "id <> $5" leaves the class being
// edited out of the check.
constexpr const char* kSameIdentity =
    "SELECT id FROM classrooms WHERE school_id = $1 AND level = $2 AND COALESCE(series, '') = $3 "
    "AND COALESCE(section, '') = $4 AND id <> $5";
constexpr const char* kCountRegistrations = "SELECT COUNT(*) FROM registrations WHERE classroom_id = $1";
constexpr const char* kDeleteGroupsOfClass = "DELETE FROM classroom_groups WHERE classroom_id = $1";
constexpr const char* kDeleteClassroom = "DELETE FROM classrooms WHERE id = $1";

constexpr const char* kGroupsOfClass =
    "SELECT id, name FROM classroom_groups WHERE classroom_id = $1 ORDER BY name_key, id";
constexpr const char* kGroupSchool =
    "SELECT c.school_id FROM classroom_groups g JOIN classrooms c ON c.id = g.classroom_id WHERE g.id = $1";
constexpr const char* kGroupById = "SELECT g.id, g.classroom_id, c.school_id FROM classroom_groups g "
                                   "JOIN classrooms c ON c.id = g.classroom_id WHERE g.id = $1";
constexpr const char* kInsertGroup =
    "INSERT INTO classroom_groups (classroom_id, name, name_key, created_at) VALUES ($1, $2, $3, $4) RETURNING id";
constexpr const char* kGroupNameTaken =
    "SELECT id FROM classroom_groups WHERE classroom_id = $1 AND name_key = $2 AND id <> $3";
constexpr const char* kRenameGroup = "UPDATE classroom_groups SET name = $2, name_key = $3 WHERE id = $1";
constexpr const char* kUnplaceGroup = "UPDATE registrations SET group_id = NULL WHERE group_id = $1";
constexpr const char* kDeleteGroup = "DELETE FROM classroom_groups WHERE id = $1";

// Only active registrations of the given year are listed, sorted by student name and then by
// registration id, so students with the same name keep a stable order.
constexpr const char* kPlacements =
    "SELECT r.id, r.group_id, s.lastname, s.firstname FROM registrations r JOIN students s ON s.id = r.student_id "
    "WHERE r.classroom_id = $1 AND r.year_id = $2 AND r.status = 'active' ORDER BY s.lastname, s.firstname, r.id";
// A registration can be placed only if it is active, belongs to this class and is in the year
// being placed.
constexpr const char* kPlacementTarget =
    "SELECT id FROM registrations WHERE id = $1 AND classroom_id = $2 AND year_id = $3 AND status = 'active'";
constexpr const char* kPlace = "UPDATE registrations SET group_id = $2 WHERE id = $1";
constexpr const char* kGroupOfClass = "SELECT id FROM classroom_groups WHERE id = $1 AND classroom_id = $2";

// Reading classes is open to every member of the school (selectors of every workspace); changing
// them belongs to the pedagogy leads.
constexpr access::RoleSet kReadRoles = access::AnyMember;
constexpr access::RoleSet kWriteRoles = access::PedagogyLeadRoles;

// Holds the counters that other files register through addClassroomUse and setGroupSlotCounter.
// The mutex guards both fields. Readers copy them out under the lock and call them after releasing
// it, so a counter that queries the database never runs while the lock is held.
struct Uses {
    std::mutex mutex;
    std::vector<std::pair<std::string, UseCounter>> classroom;
    UseCounter groupSlots;
};
// The function-local static is built on its first call, so registrations made from start-up code
// in other files find it ready whatever order those files initialise in.
Uses& uses() {
    static Uses u;
    return u;
}

struct Level {
    std::string code, cycle, label;
    std::int64_t position = 0;
    bool requiresSeries = false;
};

// Reads the columns in the order that kLevels and kLevel select them: code, cycle, label,
// position, requires_series.
Level levelFrom(const store::Row& r) {
    return Level{r.text(0), r.text(1), r.text(2), r.integer(3), r.boolean(4)};
}

struct Series {
    std::string code, label, category, categoryLabel;
    std::vector<std::string> levels;
};

// Splits a comma list and drops empty pieces: "6e,,5e," gives 6e and 5e, and an empty string gives
// no codes.
std::vector<std::string> splitCodes(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto j = s.find(',', i);
        if (j == std::string::npos) j = s.size();
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Loads the series catalogue in position order. The levels column is the comma list of levels a
// series is limited to; when it is empty, the list comes out empty.
std::vector<Series> catalogue(store::Connection& db) {
    std::vector<Series> out;
    for (const auto& r : db.query(kSeriesCatalogue).rows)
        out.push_back(Series{r.text(0), r.text(1), r.text(2), r.text(3), splitCodes(r.text(4))});
    return out;
}

json::object seriesJson(const Series& s) {
    json::array levels;
    for (const auto& l : s.levels) levels.push_back(json::value(l));
    return json::object{{"code", s.code}, {"label", s.label}, {"category", s.category},
                        {"categoryLabel", s.categoryLabel}, {"levels", levels}};
}

// Codes of the series the school offers (every catalogue code when it follows the catalogue).
std::set<std::string> enabledSeries(store::Connection& db, std::int64_t schoolId, const std::vector<Series>& all) {
    std::set<std::string> out;
    auto settings = db.one(kSeriesSettings, {schoolId});
    // If there is no settings row, or all_enabled is true, the school follows the whole catalogue.
    // Only a row with all_enabled false switches to the school's own list, and that list may be
    // empty.
    if (!settings || settings->boolean(0)) {
        for (const auto& s : all) out.insert(s.code);
        return out;
    }
    for (const auto& r : db.query(kSchoolSeries, {schoolId}).rows) out.insert(r.text(0));
    return out;
}

// Builds the configuration answer: cycles and levels in position order, levels grouped by cycle, a
// flat level list, the levels that need a series, and the catalogue series split into those
// offered (seriesOptions) and those already carried by the school's classes (seriesInUse).
json::object configAnswer(store::Connection& db, std::optional<std::int64_t> schoolId) {
    json::object levelsByCycle, cycleLabels, levelLabels;
    json::array levels, requiring;
    for (const auto& r : db.query(kCycles).rows) {
        cycleLabels[r.text(0)] = r.text(1);
        // Each cycle starts with an empty array, so a cycle with no levels still appears in
        // levelsByCycle.
        levelsByCycle[r.text(0)] = json::array{};
    }
    for (const auto& r : db.query(kLevels).rows) {
        auto l = levelFrom(r);
        levelsByCycle[l.cycle].as_array().push_back(json::value(l.code));
        levelLabels[l.code] = l.label;
        levels.push_back(json::value(l.code));
        if (l.requiresSeries) requiring.push_back(json::value(l.code));
    }
    auto all = catalogue(db);
    json::array options, inUse;
    std::set<std::string> enabled, used;
    if (schoolId) {
        enabled = enabledSeries(db, *schoolId, all);
        // The used set comes from the classes alone, whatever the school's offer, so a series the
        // school has disabled can still appear in seriesInUse.
        for (const auto& r : db.query(kSeriesInUse, {*schoolId}).rows) used.insert(r.text(0));
    } else {
        // Without a school, every catalogue series is an option and seriesInUse stays empty.
        for (const auto& s : all) enabled.insert(s.code);
    }
    // Walking the catalogue keeps its order in both arrays and leaves out any code a class uses
    // that is no longer in the catalogue.
    for (const auto& s : all) {
        if (enabled.count(s.code)) options.push_back(seriesJson(s));
        if (used.count(s.code)) inUse.push_back(seriesJson(s));
    }
    return json::object{{"levelsByCycle", levelsByCycle}, {"cycleLabels", cycleLabels}, {"levelLabels", levelLabels},
                        {"levels", levels}, {"levelsRequiringSeries", requiring}, {"seriesOptions", options},
                        {"seriesInUse", inUse}};
}

// Maps a row of kSelectClassroom to the answer; a null series or section becomes JSON null.
json::object rowJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))},
                        {"name", r.text(5)},
                        {"fullName", r.text(6)},
                        {"cycle", r.text(7)},
                        {"level", r.text(2)},
                        {"levelLabel", r.text(8)},
                        {"series", json::textOrNull(r.optText(3))},
                        {"section", json::textOrNull(r.optText(4))}};
}

// The class of the path (the route's access rule has checked the caller's roles in its school).
ClassroomRef classroomOfPath(http::Context& ctx) {
    auto c = findClassroom(ctx.db, ctx.idParam("classroomId"));
    if (!c) throw notFound("Classe introuvable.");
    return *c;
}

http::Response listClassrooms(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    // The search text is trimmed and folded in the same way as the haystack, so case and accents
    // never decide a match; an empty search keeps every class.
    auto search = searchFold(json::trim(ctx.query("search").value_or("")));
    json::array all;
    for (const auto& r : ctx.db.query(kClassroomsOfSchool, {schoolId}).rows) {
        if (!search.empty()) {
            // Matches a substring of name, full name and level label joined by spaces; a class
            // named "6e A" folds to "6e a" and is found by the search "6E a".
            auto hay = searchFold(r.text(5) + " " + r.text(6) + " " + r.text(8));
            if (hay.find(search) == std::string::npos) continue;
        }
        all.push_back(rowJson(r));
    }
    // Without paging the answer holds every class: the selectors rely on it.
    bool paged = ctx.query("page").has_value() || ctx.query("limit").has_value();
    auto total = static_cast<std::int64_t>(all.size());
    // The default page is page 1 with a limit equal to the number of matching classes, kept at 1
    // or more when nothing matches.
    paging::Page p{1, std::max<std::int64_t>(total, 1)};
    if (paged) p = paging::read(ctx, 50, 500);
    json::array items;
    // Filtering happens in memory before paging, so total counts only the classes that match the
    // search.
    for (std::int64_t i = p.offset(); i < total && i < p.offset() + p.limit; ++i) items.push_back(all[i]);
    return http::ok(paging::answer(std::move(items), total, p));
}

http::Response schoolConfig(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    return http::ok(configAnswer(ctx.db, schoolId));
}

http::Response nationalConfig(http::Context& ctx) {
    ctx.userId();
    return http::ok(configAnswer(ctx.db, std::nullopt));
}

// The validated input of a class. Series and section are either absent or non-empty, never an
// empty string.
struct ClassFields {
    Level level;
    std::optional<std::string> series, section;
};

// Checks level, series and section; `current` is the class being edited (its series stays valid
// while its level is unchanged, even if the school no longer offers it).
ClassFields readClassFields(http::Context& ctx, std::int64_t schoolId, const std::optional<store::Row>& current) {
    const auto& b = ctx.body();
    auto levelCode = json::optString(b, "level");
    if (!levelCode || levelCode->empty()) throw unprocessable("Le niveau est requis.", "level");
    auto lr = ctx.db.one(kLevel, {*levelCode});
    if (!lr) throw unprocessable("Niveau inconnu : " + *levelCode + ".", "level");
    ClassFields f{levelFrom(*lr), std::nullopt, std::nullopt};
    auto series = json::optString(b, "series");
    // An empty string counts as no value for both series and section.
    if (series && series->empty()) series.reset();
    auto section = json::optString(b, "section");
    if (section && section->empty()) section.reset();
    // size() counts bytes, so each accented letter counts as two toward the limit of 20.
    if (section && section->size() > 20) throw unprocessable("Le groupe ne doit pas dépasser 20 caractères.", "section");
    f.section = section;
    if (!f.level.requiresSeries) return f;  // a level without series always stores none
    // Checked only after the level is known to require a series; for other levels any series sent
    // is dropped by the return above.
    if (!series) throw unprocessable("La série / filière est requise pour ce niveau.", "series");
    // The stored series is kept only if both the stored series (column 3) and the stored level
    // (column 2) equal the new ones. A change to either one reruns the level and offer checks
    // below.
    bool keptFromBefore = current && current->optText(3) == series && current->text(2) == f.level.code;
    auto all = catalogue(ctx.db);
    auto it = std::find_if(all.begin(), all.end(), [&](const Series& s) { return s.code == *series; });
    // The series must still exist in the catalogue, even when it is kept from before.
    if (it == all.end()) throw unprocessable("Série / filière inconnue : " + *series + ".", "series");
    if (!keptFromBefore) {
        // A series with an empty levels list fits every level.
        if (!it->levels.empty() && std::find(it->levels.begin(), it->levels.end(), f.level.code) == it->levels.end())
            throw unprocessable("La série / filière " + *series + " ne s'applique pas au niveau " + f.level.label + ".",
                                "series");
        // The offer is read only when needed. It uses the catalogue already loaded, so a school
        // that follows the whole catalogue accepts any series found above.
        if (!enabledSeries(ctx.db, schoolId, all).count(*series))
            throw unprocessable("La série / filière " + *series +
                                    " n'est pas proposée par l'école. Activez-la dans Paramètres → Séries / Filières.",
                                "series");
    }
    f.series = series;
    return f;
}

struct Names {
    std::string name, fullName, sortKey;
};
// name starts from the level code and fullName from the level label, then the series and the
// section are appended in that order, each after a space. For example, level Tle, series D and
// section 1 give the name "Tle D 1".
Names namesOf(const ClassFields& f) {
    Names n{f.level.code, f.level.label, ""};
    for (const auto& part : {f.series, f.section})
        if (part) {
            n.name += " " + *part;
            n.fullName += " " + *part;
        }
    char pos[8];
    // The position is zero-padded to three digits so that the text sort key orders levels by
    // number: position 7 gives "007", which sorts before "012".
    std::snprintf(pos, sizeof pos, "%03lld", static_cast<long long>(f.level.position));
    // For example, position 12, series D and section "B" give "012|D|b". The section is folded so
    // that its case does not split the order.
    n.sortKey = std::string(pos) + "|" + f.series.value_or("") + "|" + searchFold(f.section.value_or(""));
    return n;
}

void refuseDuplicate(http::Context& ctx, std::int64_t schoolId, const ClassFields& f, std::int64_t self,
                     const Names& n) {
    // An absent series or section is passed as "" to match the COALESCE in kSameIdentity.
    if (ctx.db.one(kSameIdentity, {schoolId, f.level.code, f.series.value_or(""), f.section.value_or(""), self}))
        throw conflict("La classe " + n.fullName + " existe déjà.");
}

http::Response createClassroom(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto f = readClassFields(ctx, schoolId, std::nullopt);
    auto n = namesOf(f);
    // 0 is passed as the class to ignore, since the new class has no id yet.
    refuseDuplicate(ctx, schoolId, f, 0, n);
    auto id = ctx.db.query(kInsertClassroom, {schoolId, f.level.code, store::optText(f.series),
                                              store::optText(f.section), n.name, n.fullName, n.sortKey, ctx.now})
                  .first()
                  .integer(0);
    return http::created(classroomJson(ctx.db, id));
}

http::Response updateClassroom(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    // The full row is reloaded because ClassroomRef does not carry the series, which
    // readClassFields needs to decide whether the stored series is kept.
    auto current = ctx.db.one(kClassroomById, {c.id});
    auto f = readClassFields(ctx, c.schoolId, current);
    auto n = namesOf(f);
    refuseDuplicate(ctx, c.schoolId, f, c.id, n);
    ctx.db.exec(kUpdateClassroom, {c.id, f.level.code, store::optText(f.series), store::optText(f.section), n.name,
                                   n.fullName, n.sortKey, ctx.now});
    return http::ok(classroomJson(ctx.db, c.id));
}

// The counter is copied under the lock and called outside it. If no counter has been registered,
// every group counts zero timetable slots.
std::int64_t groupSlots(store::Connection& db, std::int64_t groupId) {
    UseCounter counter;
    {
        std::lock_guard lock(uses().mutex);
        counter = uses().groupSlots;
    }
    return counter ? counter(db, groupId) : 0;
}

http::Response deleteClassroom(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    // The first refusal applies to any registration in the class, of any year or status, since
    // kCountRegistrations filters on the class alone.
    if (ctx.db.one(kCountRegistrations, {c.id})->integer(0) > 0)
        throw conflict("Impossible de supprimer la classe " + c.fullName + " : des élèves y sont inscrits.");
    std::vector<std::pair<std::string, UseCounter>> counters;
    {
        std::lock_guard lock(uses().mutex);
        // Registered counters run in registration order, and the first one that returns a positive
        // count sends its own refusal message.
        counters = uses().classroom;
    }
    for (const auto& [refusal, count] : counters)
        if (count(ctx.db, c.id) > 0) throw conflict(refusal);
    for (const auto& g : ctx.db.query(kGroupsOfClass, {c.id}).rows)
        if (groupSlots(ctx.db, g.integer(0)) > 0)
            throw conflict("Impossible de supprimer la classe " + c.fullName +
                           " : des créneaux d'emploi du temps nomment ses groupes.");
    // Rows are deleted only once every check has passed: fees, installments and sub-groups that
    // name the class go before the class row itself.
    ctx.db.exec("DELETE FROM classroom_fees WHERE classroom_id = $1", {c.id});
    ctx.db.exec("DELETE FROM classroom_installments WHERE classroom_id = $1", {c.id});
    ctx.db.exec(kDeleteGroupsOfClass, {c.id});
    ctx.db.exec(kDeleteClassroom, {c.id});
    return http::ok(json::object{{"message", "Classe supprimée."}});
}

// The year whose registrations are placed: the year in progress.
std::int64_t placementYear(store::Connection& db) {
    auto y = core::currentAcademicYear(db);
    if (!y) throw conflict("Aucune année scolaire n'est définie.");
    // The year comes back as JSON with a string id, which is parsed here; with no current year,
    // placement routes answer a conflict.
    return std::stoll(std::string(y->at("id").as_string()));
}

http::Response listGroups(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kGroupsOfClass, {c.id}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)},
                                     {"timetablesCount", groupSlots(ctx.db, r.integer(0))}});
    return http::ok(json::object{{"items", items}});
}

std::string groupName(http::Context& ctx) {
    auto name = json::requireString(ctx.body(), "name");
    // The 80-character limit is checked on bytes, like the section limit.
    if (name.size() > 80) throw unprocessable("Le nom du groupe ne doit pas dépasser 80 caractères.", "name");
    return name;
}

http::Response createGroup(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    auto name = groupName(ctx);
    // Names are compared folded, so "Groupe A" and "groupe à" count as the same name; 0 excludes
    // no group, since none is being renamed.
    if (ctx.db.one(kGroupNameTaken, {c.id, searchFold(name), std::int64_t{0}}))
        throw conflict("Un groupe porte déjà ce nom dans cette classe.");
    auto id = ctx.db.query(kInsertGroup, {c.id, name, searchFold(name), ctx.now}).first().integer(0);
    return http::created(json::object{{"id", json::id(id)}, {"name", name}, {"timetablesCount", 0}});
}

store::Row groupOfPath(http::Context& ctx) {
    // The row holds the group id, its class id and the class's school id, in that order.
    auto g = ctx.db.one(kGroupById, {ctx.idParam("groupId")});
    if (!g) throw notFound("Groupe introuvable.");
    return *g;
}

http::Response renameGroup(http::Context& ctx) {
    auto g = groupOfPath(ctx);
    auto name = groupName(ctx);
    // The group itself is excluded, so renaming it to the same name with another case or accent
    // passes.
    if (ctx.db.one(kGroupNameTaken, {g.integer(1), searchFold(name), g.integer(0)}))
        throw conflict("Un groupe porte déjà ce nom dans cette classe.");
    ctx.db.exec(kRenameGroup, {g.integer(0), name, searchFold(name)});
    return http::ok(json::object{{"id", json::id(g.integer(0))}, {"name", name}});
}

http::Response deleteGroup(http::Context& ctx) {
    auto g = groupOfPath(ctx);
    if (groupSlots(ctx.db, g.integer(0)) > 0)
        throw conflict("Ce groupe est utilisé par des créneaux d'emploi du temps. Supprimez d'abord ces créneaux.");
    // Registrations placed in the group are set back to no group before the group row is deleted.
    ctx.db.exec(kUnplaceGroup, {g.integer(0)});
    ctx.db.exec(kDeleteGroup, {g.integer(0)});
    return http::ok(json::object{{"message", "Groupe supprimé."}});
}

http::Response listPlacements(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    json::array items;
    // placementYear runs before the query and throws when no year is current.
    for (const auto& r : ctx.db.query(kPlacements, {c.id, placementYear(ctx.db)}).rows)
        items.push_back(json::object{
            {"registrationId", json::id(r.integer(0))},
            {"groupId", r.isNull(1) ? json::value(nullptr) : json::id(r.integer(1))},
            {"student", json::object{{"fullname", r.text(2) + " " + r.text(3)}}}});
    return http::ok(json::object{{"items", items}});
}

std::int64_t idField(const json::value& v, const char* what) {
    // Accepts a positive JSON integer, or a string of 1 to 18 digits; 18 digits always stay below
    // the int64 maximum, so stoll cannot overflow. A negative number, a decimal, an empty string
    // or a signed string is refused.
    if (v.is_int64() && v.as_int64() > 0) return v.as_int64();
    if (v.is_string()) {
        std::string s(v.as_string());
        if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos) return std::stoll(s);
    }
    throw unprocessable(std::string("Identifiant invalide : ") + what + ".");
}

// Only the listed registrations move; everyone else keeps his sub-group.
http::Response savePlacements(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    auto it = ctx.body().find("assignments");
    if (it == ctx.body().end() || !it->value().is_array())
        throw unprocessable("La liste « assignments » est requise.", "assignments");
    auto year = placementYear(ctx.db);
    std::int64_t changed = 0;
    for (const auto& a : it->value().as_array()) {
        // Each assignment is checked and then written straight away, so an invalid entry stops the
        // loop after the earlier entries have already been saved.
        if (!a.is_object()) throw unprocessable("Affectation invalide.", "assignments");
        const auto& o = a.as_object();
        auto reg = o.find("registrationId");
        if (reg == o.end()) throw unprocessable("Chaque affectation doit nommer une inscription.", "assignments");
        auto regId = idField(reg->value(), "inscription");
        if (!ctx.db.one(kPlacementTarget, {regId, c.id, year}))
            throw unprocessable("L'inscription " + std::to_string(regId) + " n'appartient pas à cette classe.",
                                "assignments");
        store::Param group = nullptr;
        auto g = o.find("groupId");
        // A missing or null groupId stores NULL, which takes the registration out of any
        // sub-group.
        if (g != o.end() && !g->value().is_null()) {
            auto groupId = idField(g->value(), "groupe");
            if (!ctx.db.one(kGroupOfClass, {groupId, c.id}))
                throw unprocessable("Le groupe " + std::to_string(groupId) + " n'appartient pas à cette classe.",
                                    "assignments");
            group = groupId;
        }
        // The sum of what exec returns for each update is what the answer reports as updated.
        changed += ctx.db.exec(kPlace, {regId, group});
    }
    return http::ok(json::object{{"message", "Répartition enregistrée."}, {"updated", changed}});
}

}  // namespace

std::optional<std::int64_t> classroomSchool(store::Connection& db, std::int64_t classroomId) {
    // Resolves the owning school for the route access rules through the shared school-of-record
    // lookup.
    return access::schoolOfRecord(db, "SELECT school_id FROM classrooms WHERE id = $1", classroomId);
}

std::optional<ClassroomRef> findClassroom(store::Connection& db, std::int64_t classroomId) {
    auto r = db.one(kClassroomById, {classroomId});
    if (!r) return std::nullopt;
    // Fields are taken from the kClassroomById row: id, school, level code, cycle, name and full
    // name.
    return ClassroomRef{r->integer(0), r->integer(1), r->text(2), r->text(7), r->text(5), r->text(6)};
}

json::object classroomJson(store::Connection& db, std::int64_t classroomId) {
    auto r = db.one(kClassroomById, {classroomId});
    if (!r) throw notFound("Classe introuvable.");
    return rowJson(*r);
}

void addClassroomUse(std::string refusal, UseCounter count) {
    std::lock_guard lock(uses().mutex);
    // Counters build up; registering the same counter twice makes it run twice at each deletion.
    uses().classroom.emplace_back(std::move(refusal), std::move(count));
}

void setGroupSlotCounter(UseCounter count) {
    std::lock_guard lock(uses().mutex);
    uses().groupSlots = std::move(count);
}

std::string searchFold(const std::string& text) {
    // Each entry maps one accented character, written in UTF-8, to a plain lower-case letter; œ
    // and æ give a single o and a.
    static const std::pair<const char*, char> folds[] = {
        {"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"á", 'a'}, {"ã", 'a'}, {"ç", 'c'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'},
        {"ë", 'e'}, {"î", 'i'}, {"ï", 'i'}, {"í", 'i'}, {"ô", 'o'}, {"ö", 'o'}, {"ó", 'o'}, {"õ", 'o'}, {"ù", 'u'},
        {"û", 'u'}, {"ü", 'u'}, {"ú", 'u'}, {"ÿ", 'y'}, {"ñ", 'n'}, {"À", 'a'}, {"Â", 'a'}, {"Ä", 'a'}, {"Ç", 'c'},
        {"É", 'e'}, {"È", 'e'}, {"Ê", 'e'}, {"Ë", 'e'}, {"Î", 'i'}, {"Ï", 'i'}, {"Ô", 'o'}, {"Ö", 'o'}, {"Ù", 'u'},
        {"Û", 'u'}, {"Ü", 'u'}, {"œ", 'o'}, {"Œ", 'o'}, {"æ", 'a'}, {"Æ", 'a'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte below 0x80 is ASCII and is lower-cased on its own.
        if (c < 0x80) {
            out += static_cast<char>(std::tolower(c));
            ++i;
            continue;
        }
        // The length of a multi-byte character comes from its lead byte: 0xF0 and above takes 4
        // bytes, 0xE0 and above takes 3, and anything else takes 2.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char mapped = 0;
        for (const auto& [from, to] : folds)
            if (text.compare(i, std::char_traits<char>::length(from), from) == 0) mapped = to;
        if (mapped) out += mapped;
        else out.append(text, i, len);
        i += len;
    }
    return out;
}

void registerClassroomRoutes(http::Router& r) {
    // Both rules check the caller's roles in the school named by the schoolId path parameter.
    const auto read = http::schoolRoles("schoolId", kReadRoles), write = http::schoolRoles("schoolId", kWriteRoles);
    // Builds a rule that finds the school through classroomSchool and answers "Classe
    // introuvable." when the class does not exist.
    auto classroom = [](access::RoleSet roles) {
        return http::recordRoles("classroomId", classroomSchool, "Classe introuvable.", roles);
    };
    // Group routes find the school through the group's class and require write roles for both
    // rename and delete.
    const auto group = http::recordRoles(
        "groupId",
        [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kGroupSchool, id); },
        "Groupe introuvable.", kWriteRoles);
    // The national configuration needs only a signed-in caller and reads no school.
    r.get("/api/classrooms/config", http::signedIn(), nationalConfig);
    r.get("/api/schools/{schoolId}/classrooms/config", read, schoolConfig);
    r.get("/api/schools/{schoolId}/classrooms", read, listClassrooms);
    r.post("/api/schools/{schoolId}/classrooms", write, createClassroom);
    r.patch("/api/classrooms/{classroomId}", classroom(kWriteRoles), updateClassroom);
    r.del("/api/classrooms/{classroomId}", classroom(kWriteRoles), deleteClassroom);
    r.get("/api/classrooms/{classroomId}/groups", classroom(kReadRoles), listGroups);
    r.post("/api/classrooms/{classroomId}/groups", classroom(kWriteRoles), createGroup);
    r.patch("/api/classroom-groups/{groupId}", group, renameGroup);
    r.del("/api/classroom-groups/{groupId}", group, deleteGroup);
    // Reading placements requires StaffRoles, unlike the other read routes, which are open to any
    // member.
    r.get("/api/classrooms/{classroomId}/group-students", classroom(access::StaffRoles), listPlacements);
    r.put("/api/classrooms/{classroomId}/group-students", classroom(kWriteRoles), savePlacements);
}

// ---------------------------------------------------------------------------------------------
// Demo classes.

void seedDemoClassrooms(store::Connection& db, std::int64_t now) {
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
        // Demo schools are looked up by name, and a school that is not found is skipped.
        auto school = db.one("SELECT id FROM schools WHERE name = $1", {std::string(d.school)});
        if (!school) continue;
        auto schoolId = school->integer(0);
        // A school that already has a class is skipped, so a second run adds nothing.
        if (db.one("SELECT COUNT(*) FROM classrooms WHERE school_id = $1", {schoolId})->integer(0) > 0) continue;
        for (const auto& [level, series, section] : d.classes) {
            auto lr = db.one(kLevel, {std::string(level)});
            // Fields are built directly, without readClassFields, so the catalogue and offer
            // checks do not apply to demo classes.
            ClassFields f{levelFrom(*lr), series ? std::optional<std::string>(series) : std::nullopt,
                          section ? std::optional<std::string>(section) : std::nullopt};
            auto n = namesOf(f);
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
