// Programmes of the courses of a class: the direction writes chapters and items with their expected
// durations; the class sessions tick the items they covered (checked here); every figure is derived.
#include <set>

#include "auth/access.hpp"
#include "common/errors.hpp"
#include "pedagogy/programmes/internal.hpp"
#include "pedagogy/programmes/programmes.hpp"
#include "pedagogy/teaching.hpp"

namespace norbela::pedagogy {
namespace {
using namespace programmes;

// The subjects of a class: the courses of its live slots of the year (joint guest slots included).
constexpr const char* kSubjects =
    "SELECT DISTINCT co.id, co.name FROM timetable_entries t JOIN courses co ON co.id = t.course_id "
    "WHERE t.classroom_id = $1 AND t.academic_year_id = $2 AND t.deleted_at IS NULL ORDER BY co.name, co.id";
// Finds the single programme of a class, course and year; the conflict target on those three
// columns in kInsertProgram keeps it single.
constexpr const char* kProgramOf =
    "SELECT id FROM subject_programs WHERE classroom_id = $1 AND course_id = $2 AND academic_year_id = $3";
// When a programme already exists, the insert does nothing and returns no row, which createProgram
// takes as the cue to load the existing one. $6 stamps both the created and updated times.
constexpr const char* kInsertProgram =
    "INSERT INTO subject_programs (school_id, academic_year_id, classroom_id, course_id, description, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $6) ON CONFLICT (classroom_id, course_id, academic_year_id) DO NOTHING "
    "RETURNING id";
// These two give the school of a programme, or of an item's programme, for the access checks in
// registerProgrammeRoutes.
constexpr const char* kProgramSchool = "SELECT school_id FROM subject_programs WHERE id = $1";
constexpr const char* kItemSchool =
    "SELECT p.school_id FROM program_items i JOIN subject_programs p ON p.id = i.program_id WHERE i.id = $1";
constexpr const char* kSetDescription = "UPDATE subject_programs SET description = $2, updated_at = $3 WHERE id = $1";
// Bumps the programme's updated time after any change to its items.
constexpr const char* kTouch = "UPDATE subject_programs SET updated_at = $2 WHERE id = $1";
constexpr const char* kItem = "SELECT id, program_id, parent_id FROM program_items WHERE id = $1";
// Next position among the item's siblings. Chapters are matched with 0 through COALESCE, so
// addItem passes 0 when there is no parent. Siblings at 1, 2 and 5 give 6; no siblings give 1.
constexpr const char* kNextPosition =
    "SELECT COALESCE(MAX(position), 0) + 1 FROM program_items WHERE program_id = $1 AND COALESCE(parent_id, 0) = $2";
constexpr const char* kInsertItem =
    "INSERT INTO program_items (program_id, parent_id, position, title, created_at) VALUES ($1, $2, $3, $4, $5) "
    "RETURNING id";
constexpr const char* kRename = "UPDATE program_items SET title = $2 WHERE id = $1";
constexpr const char* kSetDuration = "UPDATE program_items SET expected_duration = $2 WHERE id = $1";
constexpr const char* kCourseExists = "SELECT 1 FROM courses WHERE id = $1";
// Deleting an item takes its sub-items and what sessions covered of them.
constexpr const char* kUncoverItem =
    "DELETE FROM session_program_items WHERE item_id IN (SELECT id FROM program_items WHERE id = $1 OR parent_id = $1)";
// Used after kUncoverItem: sub-items go before the item they name as parent.
constexpr const char* kDeleteChildren = "DELETE FROM program_items WHERE parent_id = $1";
constexpr const char* kDeleteItem = "DELETE FROM program_items WHERE id = $1";
// Deleting a programme runs these four in order, each removing rows that point at the next:
// coverage of its items, its sub-items, its chapters, then the programme.
constexpr const char* kUncoverProgram =
    "DELETE FROM session_program_items WHERE item_id IN (SELECT id FROM program_items WHERE program_id = $1)";
constexpr const char* kDeleteProgramSubItems =
    "DELETE FROM program_items WHERE program_id = $1 AND parent_id IS NOT NULL";
constexpr const char* kDeleteProgramItems = "DELETE FROM program_items WHERE program_id = $1";
constexpr const char* kDeleteProgram = "DELETE FROM subject_programs WHERE id = $1";
// Sessions: the classes an occurrence covers (a joint course's guests too), and the items named.
constexpr const char* kSession =
    "SELECT s.id, s.classroom_id, s.course_id, s.academic_year_id, s.timetable_entry_id FROM class_sessions s WHERE s.id = $1";
// Answers the item's programme id and its count of sub-items. It returns no row when the programme
// is not of the session's course and year, or not in the class of the session's timetable entry or
// of an entry whose joint_main_id is that entry.
constexpr const char* kSessionItem =
    "SELECT p.id, (SELECT COUNT(*) FROM program_items c WHERE c.parent_id = i.id) FROM program_items i "
    "JOIN subject_programs p ON p.id = i.program_id WHERE i.id = $1 AND p.course_id = $2 AND p.academic_year_id = $3 "
    "AND p.classroom_id IN (SELECT t.classroom_id FROM timetable_entries t WHERE t.id = $4 OR t.joint_main_id = $4)";

// Upper bounds checked on titles, descriptions and a chapter's expected hours.
constexpr std::size_t kMaxTitle = 200;
constexpr std::size_t kMaxDescription = 4000;
constexpr std::int64_t kMaxDuration = 1000;

// A missing title and an empty title both fail. The size limit counts bytes, so accented letters
// take more than one.
std::string requireTitle(const json::object& b) {
    auto title = json::optString(b, "title").value_or("");
    if (title.empty()) throw unprocessable("Le titre est requis.", "title");
    if (title.size() > kMaxTitle) throw unprocessable("Le titre fait 200 caractères au plus.", "title");
    return title;
}


// An item's id, programme and parent, as updateItem and deleteItem need them.
struct ItemRef {
    std::int64_t id = 0, programId = 0;
    std::optional<std::int64_t> parent;
};

ItemRef requireItem(store::Connection& db, std::int64_t id) {
    auto r = db.one(kItem, {id});
    if (!r) throw notFound("Élément introuvable.");
    return {r->integer(0), r->integer(1), r->optInteger(2)};
}

// Lists every course taught in the class this year, with the summary of its programme, or null
// when it has none. A class of another school is reported as not found.
http::Response subjects(http::Context& ctx) {
    auto c = requireClass(ctx.db, ctx.idParam("id"));
    if (c.schoolId != ctx.schoolId()) throw notFound("Classe introuvable.");
    auto year = teachingYear(ctx.db);
    json::array out;
    for (const auto& r : ctx.db.query(kSubjects, {c.id, year}).rows) {
        json::value program = nullptr;
        if (auto p = ctx.db.one(kProgramOf, {c.id, r.integer(0), year})) {
            auto s = compute(ctx.db, p->integer(0));
            program = json::object{{"id", json::id(p->integer(0))},
                                   {"itemCount", s.itemCount},
                                   {"progressPercent", s.progressPercent},
                                   {"doneLeafCount", s.doneLeafCount},
                                   {"leafCount", s.leafCount},
                                   {"totalExpectedDuration", s.totalExpectedDuration ? json::value(*s.totalExpectedDuration)
                                                                                     : json::value(nullptr)},
                                   {"totalRealHours", s.totalRealHours},
                                   {"sessionCount", s.sessionCount},
                                   {"pacingStatus", s.pacingStatus}};
        }
        out.push_back(json::object{
            {"course", json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)}, {"code", nullptr}}},
            {"program", std::move(program)}});
    }
    return http::ok(json::object{
        {"classroom", json::object{{"id", json::id(c.id)}, {"name", c.name}, {"fullName", c.fullName}}},
        {"subjects", std::move(out)}});
}

// Creating the programme of a course that already has one answers that one: two editors opened at
// once meet on the same programme.
http::Response createProgram(http::Context& ctx) {
    auto c = requireClass(ctx.db, ctx.idParam("id"));
    if (c.schoolId != ctx.schoolId()) throw notFound("Classe introuvable.");
    auto courseId = ctx.idParam("courseId");
    if (!ctx.db.one(kCourseExists, {courseId})) throw notFound("Matière introuvable.");
    auto year = teachingYear(ctx.db);
    // The course must exist and, according to kSubjects, be taught in the class this year before
    // anything is written.
    bool taught = false;
    for (const auto& r : ctx.db.query(kSubjects, {c.id, year}).rows) taught = taught || r.integer(0) == courseId;
    if (!taught) throw unprocessable("Cette matière n'est pas enseignée dans cette classe cette année.", "courseId");
    auto description = readDescription(ctx.body(), std::nullopt, kMaxDescription);
    auto inserted = ctx.db.one(kInsertProgram, {c.schoolId, year, c.id, courseId, store::optText(description), ctx.now});
    // A new programme answers 201; an existing one is looked up and answered with 200.
    if (inserted) return http::created(programJson(ctx.db, inserted->integer(0)));
    auto existing = ctx.db.one(kProgramOf, {c.id, courseId, year});
    // No inserted row and no existing one means the conflicting row is gone by now, so the client
    // is asked to retry.
    if (!existing) throw conflict("Le programme n'a pas pu être créé : réessayez.");
    return http::ok(programJson(ctx.db, existing->integer(0)));
}

// compute throws notFound for an unknown id.
http::Response readProgram(http::Context& ctx) { return http::ok(programJson(ctx.db, ctx.idParam("id"))); }

http::Response updateProgram(http::Context& ctx) {
    auto id = ctx.idParam("id");
    const auto& b = ctx.body();
    // The description changes only when the key is present, and the programme's updated time moves
    // only with it.
    if (b.contains("description")) ctx.db.exec(kSetDescription, {id, store::optText(readDescription(b, std::nullopt, kMaxDescription)), ctx.now});
    return http::ok(programJson(ctx.db, id));
}

http::Response deleteProgram(http::Context& ctx) {
    auto id = ctx.idParam("id");
    // Runs the four deletes in the order set by the queries above. The answer carries only a
    // message, since no programme remains to return.
    ctx.db.exec(kUncoverProgram, {id});
    ctx.db.exec(kDeleteProgramSubItems, {id});
    ctx.db.exec(kDeleteProgramItems, {id});
    ctx.db.exec(kDeleteProgram, {id});
    return http::ok(json::object{{"message", "Programme supprimé."}});
}

http::Response addItem(http::Context& ctx) {
    auto programId = ctx.idParam("id");
    const auto& b = ctx.body();
    auto title = requireTitle(b);
    auto parentId = json::optInteger(b, "parentId");
    // A parent must be an item of this programme and must have no parent itself, which keeps the
    // tree to chapters and their items.
    if (parentId) {
        auto parent = ctx.db.one(kItem, {*parentId});
        if (!parent || parent->integer(1) != programId)
            throw unprocessable("Le chapitre indiqué n'appartient pas à ce programme.", "parentId");
        if (!parent->isNull(2))
            throw unprocessable("Un sous-élément ne peut pas contenir d'autres éléments.", "parentId");
    }
    // Chapters get the next chapter position and items the next position under their chapter. The
    // new id is not needed, as the whole programme is returned.
    auto position = ctx.db.one(kNextPosition, {programId, parentId.value_or(0)})->integer(0);
    ctx.db.one(kInsertItem, {programId, optNumber(parentId), position, title, ctx.now});
    ctx.db.exec(kTouch, {programId, ctx.now});
    return http::created(programJson(ctx.db, programId));
}

http::Response updateItem(http::Context& ctx) {
    auto item = requireItem(ctx.db, ctx.idParam("id"));
    const auto& b = ctx.body();
    // The title is validated only when sent; an absent key leaves it unchanged.
    if (b.contains("title")) ctx.db.exec(kRename, {item.id, requireTitle(b)});
    if (b.contains("expectedDuration")) {
        // A null or missing value clears the duration. A number must be from 1 to 1000 and may be
        // set only on a chapter, since compute reads durations of chapters alone.
        auto d = json::optInteger(b, "expectedDuration");
        if (d && (*d < 1 || *d > kMaxDuration))
            throw unprocessable("La durée prévue est un nombre entier d'heures de 1 à 1000.", "expectedDuration");
        if (d && item.parent)
            throw unprocessable("La durée prévue se donne par chapitre.", "expectedDuration");
        ctx.db.exec(kSetDuration, {item.id, optNumber(d)});
    }
    ctx.db.exec(kTouch, {item.programId, ctx.now});
    return http::ok(programJson(ctx.db, item.programId));
}

http::Response deleteItem(http::Context& ctx) {
    auto item = requireItem(ctx.db, ctx.idParam("id"));
    // Coverage goes first, then sub-items, then the item itself, so that no coverage row or
    // sub-item is left pointing at a removed item.
    ctx.db.exec(kUncoverItem, {item.id});
    ctx.db.exec(kDeleteChildren, {item.id});
    ctx.db.exec(kDeleteItem, {item.id});
    ctx.db.exec(kTouch, {item.programId, ctx.now});
    return http::ok(programJson(ctx.db, item.programId));
}

// The programme a class session works on: its class's staff, or a teacher of that course in the class.
http::Response courseProgram(http::Context& ctx) {
    auto c = requireClass(ctx.db, ctx.idParam("id"));
    auto courseId = ctx.idParam("courseId");
    // requireClassReader decides access from the class and course. The answer's program is null
    // when the class has no programme for that course this year.
    requireClassReader(ctx, c, courseId);
    auto p = ctx.db.one(kProgramOf, {c.id, courseId, teachingYear(ctx.db)});
    return http::ok(json::object{{"program", p ? json::value(programJson(ctx.db, p->integer(0))) : json::value(nullptr)}});
}

}  // namespace

namespace programmes {

// Each item is checked against the session's course, year and timetable entry, so items in the
// programmes of a joint course's guest classes are accepted. A chapter with sub-items fails, while
// a chapter without any passes, matching compute, which treats it as its own leaf. All items must
// share one programme. An empty list returns none, and an unknown session throws notFound.
std::optional<std::int64_t> requireSessionItems(store::Connection& db, std::int64_t sessionId,
                                                const std::vector<std::int64_t>& itemIds) {
    auto s = db.one(kSession, {sessionId});
    if (!s) throw notFound("Séance introuvable.");
    std::optional<std::int64_t> program;
    for (auto id : itemIds) {
        auto r = db.one(kSessionItem, {id, s->integer(2), s->integer(3), s->integer(4)});
        if (!r)
            throw unprocessable("Cet élément n'appartient pas au programme de cette matière dans cette classe.", "itemIds");
        if (r->integer(1) > 0)
            throw unprocessable("Cochez les éléments d'un chapitre, pas le chapitre lui-même.", "itemIds");
        if (program && *program != r->integer(0))
            throw unprocessable("Les éléments cochés doivent appartenir à un seul programme.", "itemIds");
        program = r->integer(0);
    }
    return program;
}

// Unlike requireSessionItems, this looks only in the session's own class, not in joint guest
// classes. An unknown session gives none rather than an error.
std::optional<std::int64_t> sessionProgram(store::Connection& db, std::int64_t sessionId) {
    auto s = db.one(kSession, {sessionId});
    if (!s) return std::nullopt;
    if (auto p = db.one(kProgramOf, {s->integer(1), s->integer(2), s->integer(3)})) return p->integer(0);
    return std::nullopt;
}

}  // namespace programmes

void registerProgrammeRoutes(http::Router& r) {
    using namespace access;
    // Builds a guard for a given role set that finds a programme's school through kProgramSchool;
    // reads allow staff, and writes allow only pedagogy leads.
    const auto program = [](RoleSet roles) {
        return http::recordRoles(
            "id", [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kProgramSchool, id); },
            "Programme introuvable.", roles);
    };
    // Item routes share one guard for pedagogy leads, which finds the school through the item's
    // programme.
    const auto item = http::recordRoles(
        "id", [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kItemSchool, id); },
        "Élément introuvable.", PedagogyLeadRoles);
    r.get("/api/schools/{schoolId}/classrooms/{id}/subject-programs", http::schoolRoles("schoolId", StaffRoles), subjects);
    r.post("/api/schools/{schoolId}/classrooms/{id}/courses/{courseId}/program",
           http::schoolRoles("schoolId", PedagogyLeadRoles), createProgram);
    r.get("/api/subject-programs/{id}", program(StaffRoles), readProgram);
    r.patch("/api/subject-programs/{id}", program(PedagogyLeadRoles), updateProgram);
    r.del("/api/subject-programs/{id}", program(PedagogyLeadRoles), deleteProgram);
    r.post("/api/subject-programs/{id}/items", program(PedagogyLeadRoles), addItem);
    r.patch("/api/program-items/{id}", item, updateItem);
    r.del("/api/program-items/{id}", item, deleteItem);
    // The guard's text names who is allowed; courseProgram applies the finer check itself.
    r.get("/api/classrooms/{id}/courses/{courseId}/program",
          http::fusedRoles(StaffRoles | Teacher, "the class's school: its staff, or a teacher of that course in the class"),
          courseProgram);
}

}  // namespace norbela::pedagogy
