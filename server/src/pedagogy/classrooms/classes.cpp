// Classes of a school: the list, creation, edit and deletion, and how other modules read a class.
#include <algorithm>
#include <cstdio>

#include "common/errors.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms/internal.hpp"

namespace norbela::pedagogy {
namespace {

// Rows are read by position, and rowJson, findClassroom and the `current` row in readClassFields
// all depend on this column order: 0 id, 1 school_id, 2 level, 3 series, 4 section, 5 name, 6
// full_name, 7 cycle, 8 label. The join adds the level's cycle and label.
constexpr const char* kClassroomById =
    "SELECT c.id, c.school_id, c.level, c.series, c.section, c.name, c.full_name, l.cycle, l.label "
    "FROM classrooms c JOIN class_levels l ON l.code = c.level WHERE c.id = $1";
// These are the same columns as kClassroomById, sorted by the key that namesOf builds, with the id
// breaking ties.
constexpr const char* kClassroomsOfSchool =
    "SELECT c.id, c.school_id, c.level, c.series, c.section, c.name, c.full_name, l.cycle, l.label "
    "FROM classrooms c JOIN class_levels l ON l.code = c.level WHERE c.school_id = $1 ORDER BY c.sort_key, c.id";
// classroomSchool reads this so the route guards can find the school that owns a class.
constexpr const char* kSchoolOfClassroom = "SELECT school_id FROM classrooms WHERE id = $1";
constexpr const char* kUpdateClassroom =
    "UPDATE classrooms SET level = $2, series = $3, section = $4, name = $5, full_name = $6, sort_key = $7, "
    "updated_at = $8 WHERE id = $1";
// COALESCE turns a missing series or section into '' so it matches the '' callers pass for an
// absent value. `id <> $5` leaves out the class being edited; creations pass 0.
constexpr const char* kSameIdentity =
    "SELECT id FROM classrooms WHERE school_id = $1 AND level = $2 AND COALESCE(series, '') = $3 "
    "AND COALESCE(section, '') = $4 AND id <> $5";
// Any registration of the class, in any year and with any status, blocks its deletion.
constexpr const char* kCountRegistrations = "SELECT COUNT(*) FROM registrations WHERE classroom_id = $1";
constexpr const char* kDeleteFeesOfClass = "DELETE FROM classroom_fees WHERE classroom_id = $1";
constexpr const char* kDeleteInstallmentsOfClass = "DELETE FROM classroom_installments WHERE classroom_id = $1";
constexpr const char* kDeleteGroupsOfClass = "DELETE FROM classroom_groups WHERE classroom_id = $1";
constexpr const char* kDeleteClassroom = "DELETE FROM classrooms WHERE id = $1";

// Turns a row in kClassroomById's column order into the class JSON; an absent series or section
// becomes null.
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


// Filtering and paging happen in memory. Every class of the school is read and kept when its
// folded name, full name or level label contains the folded search, then the list is cut to the
// requested window.
http::Response listClassrooms(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    // Folding both sides makes the match ignore case and the accents searchFold knows, so "Élé"
    // finds "ele".
    auto search = searchFold(json::trim(ctx.query("search").value_or("")));
    json::array all;
    for (const auto& r : ctx.db.query(kClassroomsOfSchool, {schoolId}).rows) {
        if (!search.empty()) {
            // The three texts are joined with spaces and folded once, so one substring test covers
            // all of them.
            auto hay = searchFold(r.text(5) + " " + r.text(6) + " " + r.text(8));
            if (hay.find(search) == std::string::npos) continue;
        }
        all.push_back(rowJson(r));
    }
    // Without paging the answer holds every class: the selectors rely on it.
    bool paged = ctx.query("page").has_value() || ctx.query("limit").has_value();
    auto total = static_cast<std::int64_t>(all.size());
    // This is page 1 with a limit equal to the total; the floor of 1 keeps the limit positive when
    // the school has no class.
    paging::Page p{1, std::max<std::int64_t>(total, 1)};
    // paging::read chooses the window, here with 50 and 500, only when page or limit is given.
    if (paged) p = paging::read(ctx, 50, 500);
    json::array items;
    // Copies the window [offset, offset + limit), clipped at the total. For example, 120 classes
    // with offset 100 and limit 50 give items 100 to 119.
    for (std::int64_t i = p.offset(); i < total && i < p.offset() + p.limit; ++i) items.push_back(all[i]);
    return http::ok(paging::answer(std::move(items), total, p));
}

// Checks level, series and section; `current` is the class being edited (its series stays valid
// while its level is unchanged, even if the school no longer offers it).
ClassFields readClassFields(store::Connection& db, const json::object& b, std::int64_t schoolId,
                            const std::optional<store::Row>& current) {
    auto levelCode = json::optString(b, "level");
    if (!levelCode || levelCode->empty()) throw unprocessable("Le niveau est requis.", "level");
    // The code must name a row of class_levels; that row's requiresSeries decides whether a series
    // is needed.
    auto lr = db.one(kLevel, {*levelCode});
    if (!lr) throw unprocessable("Niveau inconnu : " + *levelCode + ".", "level");
    ClassFields f{levelFrom(*lr), std::nullopt, std::nullopt};
    auto series = json::optString(b, "series");
    // An empty series or section counts as absent, so "" and a missing key both store null.
    if (series && series->empty()) series.reset();
    auto section = json::optString(b, "section");
    if (section && section->empty()) section.reset();
    // size() counts bytes, so an accented letter uses two of the 20.
    if (section && section->size() > 20) throw unprocessable("Le groupe ne doit pas dépasser 20 caractères.", "section");
    // The section is set before the series checks so it survives the early return for levels
    // without series.
    f.section = section;
    if (!f.level.requiresSeries) return f;  // a level without series always stores none
    if (!series) throw unprocessable("La série / filière est requise pour ce niveau.", "series");
    // True only when editing and both the stored series (column 3) and the stored level (column 2)
    // equal the incoming ones. Moving a "1ere D" class to "Tle D" makes it false, so both checks
    // below run again.
    bool keptFromBefore = current && current->optText(3) == series && current->text(2) == f.level.code;
    auto all = catalogue(db);
    // Even a kept series must still exist in the catalogue.
    auto it = std::find_if(all.begin(), all.end(), [&](const Series& s) { return s.code == *series; });
    if (it == all.end()) throw unprocessable("Série / filière inconnue : " + *series + ".", "series");
    if (!keptFromBefore) {
        // A series with an empty level list fits every level; otherwise the level code must appear
        // in that list.
        if (!it->levels.empty() && std::find(it->levels.begin(), it->levels.end(), f.level.code) == it->levels.end())
            throw unprocessable("La série / filière " + *series + " ne s'applique pas au niveau " + f.level.label + ".",
                                "series");
        if (!enabledSeries(db, schoolId, all).count(*series))
            throw unprocessable("La série / filière " + *series +
                                    " n'est pas proposée par l'école. Activez-la dans Paramètres → Séries / Filières.",
                                "series");
    }
    f.series = series;
    return f;
}

void refuseDuplicate(http::Context& ctx, std::int64_t schoolId, const ClassFields& f, std::int64_t self,
                     const Names& n) {
    // `self` is the id left out of the search: 0 when creating, the class's own id when editing,
    // so a class never clashes with itself.
    if (ctx.db.one(kSameIdentity, {schoolId, f.level.code, f.series.value_or(""), f.section.value_or(""), self}))
        throw conflict("La classe " + n.fullName + " existe déjà.");
}

http::Response createClassroom(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto f = readClassFields(ctx.db, ctx.body(), schoolId, std::nullopt);
    auto n = namesOf(f);
    refuseDuplicate(ctx, schoolId, f, 0, n);
    // The new id comes from RETURNING. The answer is then re-read through classroomJson so it
    // carries the joined cycle and level label.
    auto id = ctx.db.query(kInsertClassroom, {schoolId, f.level.code, store::optText(f.series),
                                              store::optText(f.section), n.name, n.fullName, n.sortKey, ctx.now})
                  .first()
                  .integer(0);
    return http::created(classroomJson(ctx.db, id));
}

// Several classes at once (a school's first set-up): each draft is checked and created on its own, in
// order; one that exists already (or was made earlier in the list) is skipped, one that breaks a rule
// is reported, and the others are created all the same.
http::Response createClassroomsBulk(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto list = b.if_contains("classrooms");
    if (!list || !list->is_array()) throw unprocessable("La liste « classrooms » est requise.", "classrooms");
    // A list of more than 200 drafts is refused as a whole, before any insert.
    if (list->as_array().size() > 200) throw unprocessable("Au plus 200 classes à la fois.", "classrooms");
    std::int64_t created = 0;
    json::array skipped, errors;
    for (const auto& v : list->as_array()) {
        if (!v.is_object()) throw badRequest("Chaque classe doit être un objet.", "classrooms");
        ClassFields f;
        try {
            f = readClassFields(ctx.db, v.as_object(), schoolId, std::nullopt);
        } catch (const ApiError& e) {
            // Only 422 refusals are collected. Any other error status leaves the loop and ends the
            // request.
            if (e.status() != 422) throw;
            auto level = json::optString(v.as_object(), "level").value_or("");
            errors.push_back(json::object{{"level", level}, {"message", e.what()}});
            continue;
        }
        auto n = namesOf(f);
        // This check sees rows inserted by earlier drafts, so of two identical drafts the first
        // creates the class and the second is listed as skipped.
        if (ctx.db.one(kSameIdentity, {schoolId, f.level.code, f.series.value_or(""), f.section.value_or(""), 0})) {
            skipped.push_back(json::value(n.fullName));
            continue;
        }
        ctx.db.exec(kInsertClassroom, {schoolId, f.level.code, store::optText(f.series), store::optText(f.section),
                                       n.name, n.fullName, n.sortKey, ctx.now});
        ++created;
    }
    // skipped holds the full names of classes that already existed; errors pairs each failing
    // draft's level code, or "" without one, with its message.
    return http::ok(json::object{{"createdCount", created}, {"skipped", skipped}, {"errors", errors}});
}

http::Response updateClassroom(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    // The stored row gives readClassFields the current level and series that keptFromBefore
    // compares.
    auto current = ctx.db.one(kClassroomById, {c.id});
    auto f = readClassFields(ctx.db, ctx.body(), c.schoolId, current);
    auto n = namesOf(f);
    refuseDuplicate(ctx, c.schoolId, f, c.id, n);
    // Name, full name and sort key are recomputed so they follow the new level, series and
    // section.
    ctx.db.exec(kUpdateClassroom, {c.id, f.level.code, store::optText(f.series), store::optText(f.section), n.name,
                                   n.fullName, n.sortKey, ctx.now});
    return http::ok(classroomJson(ctx.db, c.id));
}

http::Response deleteClassroom(http::Context& ctx) {
    auto c = classroomOfPath(ctx);
    // Every check runs before any delete, in this order: registrations, each declared use, then
    // timetable slots naming a sub-group. The first one that matches refuses with a conflict.
    if (ctx.db.one(kCountRegistrations, {c.id})->integer(0) > 0)
        throw conflict("Impossible de supprimer la classe " + c.fullName + " : des élèves y sont inscrits.");
    // Each use declared by another module counts references to the class and brings its own
    // refusal text.
    for (const auto& [refusal, count] : classroomUses())
        if (count(ctx.db, c.id) > 0) throw conflict(refusal);
    for (const auto& g : ctx.db.query(kGroupsOfClass, {c.id}).rows)
        if (groupSlots(ctx.db, g.integer(0)) > 0)
            throw conflict("Impossible de supprimer la classe " + c.fullName +
                           " : des créneaux d'emploi du temps nomment ses groupes.");
    // Fees, installments and sub-groups are removed first and the classroom row last, so no
    // dependent row is left pointing at a removed class.
    ctx.db.exec(kDeleteFeesOfClass, {c.id});
    ctx.db.exec(kDeleteInstallmentsOfClass, {c.id});
    ctx.db.exec(kDeleteGroupsOfClass, {c.id});
    ctx.db.exec(kDeleteClassroom, {c.id});
    return http::ok(json::object{{"message", "Classe supprimée."}});
}

}  // namespace

ClassroomRef classroomOfPath(http::Context& ctx) {
    auto c = findClassroom(ctx.db, ctx.idParam("id"));
    if (!c) throw notFound("Classe introuvable.");
    return *c;
}

// The name starts from the level code and the full name from the level label, each followed by the
// series and then the section. For example, level "Tle" with series "D" and section "2" gives the
// name "Tle D 2".
Names namesOf(const ClassFields& f) {
    Names n{f.level.code, f.level.label, ""};
    for (const auto& part : {f.series, f.section})
        if (part) {
            n.name += " " + *part;
            n.fullName += " " + *part;
        }
    char pos[8];
    // The position is zero-padded to three digits so text order follows numeric order for
    // positions below 1000. Position 7 gives "007", so the key for the example above is "007|D|2".
    std::snprintf(pos, sizeof pos, "%03lld", static_cast<long long>(f.level.position));
    // The section is folded so its case and accents do not split the order.
    n.sortKey = std::string(pos) + "|" + f.series.value_or("") + "|" + searchFold(f.section.value_or(""));
    return n;
}

// Looks up the owning school through kSchoolOfClassroom for the route guards.
std::optional<std::int64_t> classroomSchool(store::Connection& db, std::int64_t classroomId) {
    return access::schoolOfRecord(db, kSchoolOfClassroom, classroomId);
}

// Returns nothing for an unknown id. Otherwise it builds a ClassroomRef from the id, school_id,
// level, cycle, name and full_name columns, in that order.
std::optional<ClassroomRef> findClassroom(store::Connection& db, std::int64_t classroomId) {
    auto r = db.one(kClassroomById, {classroomId});
    if (!r) return std::nullopt;
    return ClassroomRef{r->integer(0), r->integer(1), r->text(2), r->text(7), r->text(5), r->text(6)};
}

// Unlike findClassroom, this throws notFound for an unknown id.
json::object classroomJson(store::Connection& db, std::int64_t classroomId) {
    auto r = db.one(kClassroomById, {classroomId});
    if (!r) throw notFound("Classe introuvable.");
    return rowJson(*r);
}

// School-wide routes check the caller's roles in the path's schoolId. Per-class routes first find
// the school from the class id through classroomSchool.
void registerClassRoutes(http::Router& r) {
    auto classroom = [](access::RoleSet roles) {
        return http::recordRoles("id", classroomSchool, "Classe introuvable.", roles);
    };
    r.get("/api/schools/{schoolId}/classrooms", http::schoolRoles("schoolId", kClassReadRoles), listClassrooms);
    r.post("/api/schools/{schoolId}/classrooms", http::schoolRoles("schoolId", kClassWriteRoles), createClassroom);
    // The first set-up of a school, by its direction.
    r.post("/api/schools/{schoolId}/classrooms/bulk", http::schoolRoles("schoolId", access::DirectionRoles),
           createClassroomsBulk);
    r.patch("/api/classrooms/{id}", classroom(kClassWriteRoles), updateClassroom);
    r.del("/api/classrooms/{id}", classroom(kClassWriteRoles), deleteClassroom);
}

}  // namespace norbela::pedagogy
