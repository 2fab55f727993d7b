// Sub-groups of a class and the placement of its students into them.
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "pedagogy/classrooms/internal.hpp"

namespace norbela::pedagogy {
namespace {

// A sub-group's school, found through its class, for the route guard.
constexpr const char* kGroupSchool =
    "SELECT c.school_id FROM classroom_groups g JOIN classrooms c ON c.id = g.classroom_id WHERE g.id = $1";
// Columns are 0 group id, 1 classroom_id, 2 school_id; renameGroup and deleteGroup read them by
// these positions.
constexpr const char* kGroupById = "SELECT g.id, g.classroom_id, c.school_id FROM classroom_groups g "
                                   "JOIN classrooms c ON c.id = g.classroom_id WHERE g.id = $1";
// Names clash on their folded key within one class. `id <> $3` leaves out the group being renamed,
// and creation passes 0.
constexpr const char* kGroupNameTaken =
    "SELECT id FROM classroom_groups WHERE classroom_id = $1 AND name_key = $2 AND id <> $3";
constexpr const char* kRenameGroup = "UPDATE classroom_groups SET name = $2, name_key = $3 WHERE id = $1";
constexpr const char* kUnplaceGroup = "UPDATE registrations SET group_id = NULL WHERE group_id = $1";
constexpr const char* kDeleteGroup = "DELETE FROM classroom_groups WHERE id = $1";

// Only active registrations of the given year are listed, sorted by last name, first name, then
// id.
constexpr const char* kPlacements =
    "SELECT r.id, r.group_id, s.lastname, s.firstname FROM registrations r JOIN students s ON s.id = r.student_id "
    "WHERE r.classroom_id = $1 AND r.year_id = $2 AND r.status = 'active' ORDER BY s.lastname, s.firstname, r.id";
// A placement target must be an active registration of this class in the given year.
constexpr const char* kPlacementTarget =
    "SELECT id FROM registrations WHERE id = $1 AND classroom_id = $2 AND year_id = $3 AND status = 'active'";
constexpr const char* kPlace = "UPDATE registrations SET group_id = $2 WHERE id = $1";
constexpr const char* kGroupOfClass = "SELECT id FROM classroom_groups WHERE id = $1 AND classroom_id = $2";

// The year whose registrations are placed: the year in progress.
std::int64_t placementYear(store::Connection& db) {
    // The current year's id arrives as a JSON string and is parsed here. With no year defined,
    // placing answers with a conflict.
    auto y = core::currentAcademicYear(db);
    if (!y) throw conflict("Aucune année scolaire n'est définie.");
    return std::stoll(std::string(y->at("id").as_string()));
}

// Each group comes with the count of timetable slots naming it, which stays 0 while no counter is
// set.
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
    // size() counts bytes, so accented letters reach the limit of 80 sooner.
    if (name.size() > 80) throw unprocessable("Le nom du groupe ne doit pas dépasser 80 caractères.", "name");
    return name;
}

http::Response createGroup(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    auto name = groupName(ctx);
    // Comparing folded keys makes "Groupe A" and "groupe a" clash.
    if (ctx.db.one(kGroupNameTaken, {c.id, searchFold(name), std::int64_t{0}}))
        throw conflict("Un groupe porte déjà ce nom dans cette classe.");
    // name_key stores the same folded form that kGroupNameTaken compares.
    auto id = ctx.db.query(kInsertGroup, {c.id, name, searchFold(name), ctx.now}).first().integer(0);
    return http::created(json::object{{"id", json::id(id)}, {"name", name}, {"timetablesCount", 0}});
}

// Returns the kGroupById row itself, and throws notFound when the id names no group.
store::Row groupOfPath(http::Context& ctx) {
    auto g = ctx.db.one(kGroupById, {ctx.idParam("id")});
    if (!g) throw notFound("Groupe introuvable.");
    return *g;
}

http::Response renameGroup(http::Context& ctx) {
    auto g = groupOfPath(ctx);
    auto name = groupName(ctx);
    // The check runs within the group's class (column 1) and leaves out the group itself (column
    // 0), so keeping the same name is allowed.
    if (ctx.db.one(kGroupNameTaken, {g.integer(1), searchFold(name), g.integer(0)}))
        throw conflict("Un groupe porte déjà ce nom dans cette classe.");
    ctx.db.exec(kRenameGroup, {g.integer(0), name, searchFold(name)});
    return http::ok(json::object{{"id", json::id(g.integer(0))}, {"name", name}});
}

http::Response deleteGroup(http::Context& ctx) {
    auto g = groupOfPath(ctx);
    // A group named by a timetable slot cannot be deleted; the slots must be removed first.
    if (groupSlots(ctx.db, g.integer(0)) > 0)
        throw conflict("Ce groupe est utilisé par des créneaux d'emploi du temps. Supprimez d'abord ces créneaux.");
    // Its students are unplaced first so no registration keeps the id of a deleted group.
    ctx.db.exec(kUnplaceGroup, {g.integer(0)});
    ctx.db.exec(kDeleteGroup, {g.integer(0)});
    return http::ok(json::object{{"message", "Groupe supprimé."}});
}

http::Response listPlacements(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kPlacements, {c.id, placementYear(ctx.db)}).rows)
        items.push_back(json::object{
            {"registrationId", json::id(r.integer(0))},
            {"groupId", r.isNull(1) ? json::value(nullptr) : json::id(r.integer(1))},
            {"student", json::object{{"fullname", r.text(2) + " " + r.text(3)}}}});
    return http::ok(json::object{{"items", items}});
}

// Accepts a positive integer, or a string of 1 to 18 digits that std::stoll can read without
// overflow. Any other value is refused with 422, naming `what`.
std::int64_t idField(const json::value& v, const char* what) {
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
    // The year is read once for the whole list.
    auto year = placementYear(ctx.db);
    std::int64_t changed = 0;
    for (const auto& a : it->value().as_array()) {
        if (!a.is_object()) throw unprocessable("Affectation invalide.", "assignments");
        const auto& o = a.as_object();
        auto reg = o.find("registrationId");
        if (reg == o.end()) throw unprocessable("Chaque affectation doit nommer une inscription.", "assignments");
        auto regId = idField(reg->value(), "inscription");
        // Each registration must be active, in this class and in the current year, or the request
        // stops with 422.
        if (!ctx.db.one(kPlacementTarget, {regId, c.id, year}))
            throw unprocessable("L'inscription " + std::to_string(regId) + " n'appartient pas à cette classe.",
                                "assignments");
        // An absent or null groupId leaves `group` null, so the registration becomes unplaced.
        store::Param group = nullptr;
        auto g = o.find("groupId");
        if (g != o.end() && !g->value().is_null()) {
            auto groupId = idField(g->value(), "groupe");
            // The group must belong to the same class as the registration.
            if (!ctx.db.one(kGroupOfClass, {groupId, c.id}))
                throw unprocessable("Le groupe " + std::to_string(groupId) + " n'appartient pas à cette classe.",
                                    "assignments");
            group = groupId;
        }
        // The results of exec are added up as the count of updated rows.
        changed += ctx.db.exec(kPlace, {regId, group});
    }
    return http::ok(json::object{{"message", "Répartition enregistrée."}, {"updated", changed}});
}

}  // namespace

// Group routes find the school through kGroupSchool and need the write roles. Reading placements
// is open to staff roles, while saving them needs the class write roles.
void registerGroupRoutes(http::Router& r) {
    auto classroom = [](access::RoleSet roles) {
        return http::recordRoles("id", classroomSchool, "Classe introuvable.", roles);
    };
    const auto group = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kGroupSchool, id); },
        "Groupe introuvable.", kClassWriteRoles);
    r.get("/api/classrooms/{id}/groups", classroom(kClassReadRoles), listGroups);
    r.post("/api/classrooms/{id}/groups", classroom(kClassWriteRoles), createGroup);
    r.patch("/api/classroom-groups/{id}", group, renameGroup);
    r.del("/api/classroom-groups/{id}", group, deleteGroup);
    r.get("/api/classrooms/{id}/group-students", classroom(access::StaffRoles), listPlacements);
    r.put("/api/classrooms/{id}/group-students", classroom(kClassWriteRoles), savePlacements);
}

}  // namespace norbela::pedagogy
