// Exercises (homework) a teacher gives a class for a course and a grading period, and which students
// did them. The teacher acts for his own membership, in a class and course he teaches; the school's
// staff may read.
#include <map>
#include <set>

#include "auth/access.hpp"
#include "common/errors.hpp"
#include "grading/periods.hpp"
#include "pedagogy/teaching.hpp"
#include "summer/teaching.hpp"

namespace norbela::pedagogy {
namespace {

constexpr const char* kExerciseSchool = "SELECT school_id FROM exercises WHERE id = $1";
// requireExercise reads this row by position. Column 10 is the user behind the author's membership
// and is what identifies the author.
constexpr const char* kExercise =
    "SELECT e.id, e.school_id, e.academic_year_id, e.classroom_id, e.course_id, e.membership_id, e.title, "
    "e.description, e.exercise_date, e.due_date, m.user_id, co.name, e.period_id FROM exercises e "
    "JOIN memberships m ON m.id = e.membership_id JOIN courses co ON co.id = e.course_id WHERE e.id = $1";
// Column 5, the exercise's own year, feeds the completion counts.
constexpr const char* kList =
    "SELECT id, title, description, exercise_date, due_date, academic_year_id FROM exercises "
    "WHERE course_id = $1 AND classroom_id = $2 AND period_id = $3 ORDER BY exercise_date DESC, id DESC";
constexpr const char* kCourse = "SELECT name FROM courses WHERE id = $1";
constexpr const char* kSummerYear = "SELECT year_id FROM summer_course_periods WHERE id = $1";
// $11 fills both created_at and updated_at.
constexpr const char* kInsert =
    "INSERT INTO exercises (school_id, academic_year_id, classroom_id, course_id, period_id, membership_id, title, "
    "description, exercise_date, due_date, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, "
    "$11, $11) RETURNING id";
constexpr const char* kUpdate =
    "UPDATE exercises SET title = $2, description = $3, exercise_date = $4, due_date = $5, updated_at = $6 WHERE id = $1";
constexpr const char* kDeleteCompletions = "DELETE FROM exercise_completions WHERE exercise_id = $1";
constexpr const char* kDelete = "DELETE FROM exercises WHERE id = $1";
constexpr const char* kCompletions =
    "SELECT student_id, is_completed, comment FROM exercise_completions WHERE exercise_id = $1";
// An upsert on (exercise_id, student_id). is_completed and updated_at always take the new values,
// while $5 = 1 replaces the comment and $5 = 0 keeps the stored one.
constexpr const char* kSaveCompletion =
    "INSERT INTO exercise_completions (exercise_id, student_id, is_completed, comment, updated_at) "
    "VALUES ($1, $2, $3, $4, $6) ON CONFLICT (exercise_id, student_id) DO UPDATE SET is_completed = excluded.is_completed, "
    "comment = CASE WHEN $5 = 1 THEN excluded.comment ELSE exercise_completions.comment END, "
    "updated_at = excluded.updated_at";

// The students an exercise of that period is followed for: the class's students of the year, or for
// the summer courses' period the children of the class's summer class.
std::vector<ClassStudentRef> periodStudents(store::Connection& db, std::int64_t classroomId, std::int64_t yearId,
                                            std::int64_t periodId) {
    auto summerPeriod = summer::summerPeriodOfGrading(db, periodId);
    if (!summerPeriod) return classStudents(db, classroomId, yearId);
    std::vector<ClassStudentRef> out;
    // The summer roster is copied into ClassStudentRef so callers handle both rosters alike.
    for (const auto& s : summer::periodClassRoster(db, *summerPeriod, classroomId))
        out.push_back({s.studentId, s.firstname, s.lastname});
    return out;
}

// Filled by requireExercise from a kExercise row; userId is the author's user, which is compared
// with the caller.
struct Exercise {
    std::int64_t id = 0, schoolId = 0, yearId = 0, classroomId = 0, courseId = 0, membershipId = 0, userId = 0,
                 periodId = 0;
    std::string title, date, courseName;
    std::optional<std::string> description, dueDate;
};

Exercise requireExercise(http::Context& ctx) {
    auto r = ctx.db.one(kExercise, {ctx.idParam("id")});
    if (!r) throw notFound("Exercice introuvable.");
    Exercise e;
    e.id = r->integer(0), e.schoolId = r->integer(1), e.yearId = r->integer(2), e.classroomId = r->integer(3);
    e.courseId = r->integer(4), e.membershipId = r->integer(5), e.title = r->text(6), e.description = r->optText(7);
    e.date = r->text(8), e.dueDate = r->optText(9), e.userId = r->integer(10), e.courseName = r->text(11);
    e.periodId = r->integer(12);
    return e;
}

// Only the teacher who gave the exercise changes it (an administrator too).
void requireAuthor(http::Context& ctx, const Exercise& e) {
    // The author is recognised by the user behind the exercise's membership.
    pedagogy::requireAuthor(ctx, e.userId, "Seul l'enseignant qui a donné cet exercice peut le modifier.");
}

// Reads of a class's summer exercises: its school's staff, an administrator, or a teacher of a summer slot of
// the period in the class (of that course).
void requireSummerReader(http::Context& ctx, const ClassRef& c, std::int64_t courseId, std::int64_t summerPeriodId) {
    // The caller must hold a staff or teacher role in the class's school. Staff and administrators
    // stop here; a teacher needs a summer slot of that course in the class.
    auto a = access::requireSchoolRoles(ctx, c.schoolId, access::StaffRoles | access::Teacher);
    if (a.admin || (a.roles & access::StaffRoles)) return;
    // A caller with no membership in the school is refused as well.
    if (!a.membershipId || !summer::teachesSummerClass(ctx.db, *a.membershipId, summerPeriodId, c.id, courseId))
        throw forbidden("Vous n'enseignez pas dans cette classe pendant les cours de vacances.");
}

// A summer exercise's class and course from the body, given by the teacher of a summer slot of the period
// there (acting for his own membership); its year is the period's.
TeachingIn requireSummerTeachingIn(http::Context& ctx, const json::object& b, std::int64_t summerPeriodId) {
    auto classroomId = json::optInteger(b, "classroomId");
    auto courseId = json::optInteger(b, "courseId");
    auto membershipId = json::optInteger(b, "membershipId");
    // A missing class or course gives 422, while a missing membership gives 400.
    if (!classroomId) throw unprocessable("Sélectionnez une classe", "classroomId");
    if (!courseId) throw unprocessable("Sélectionnez une matière", "courseId");
    if (!membershipId) throw badRequest("Indiquez l'enseignant (membershipId).", "membershipId");
    // yearId starts at 0 and is set from the summer period further down.
    TeachingIn in{requireClass(ctx.db, *classroomId), courseId, *membershipId, 0};
    // The membership must be the caller's own, in the class's school.
    requireOwnTeacherMembership(ctx, in.classroom.schoolId, in.membershipId);
    if (!summer::teachesSummerClass(ctx.db, in.membershipId, summerPeriodId, in.classroom.id, courseId))
        throw forbidden("Vous n'enseignez pas cette matière dans cette classe pendant les cours de vacances.");
    // The year comes from the summer period; a period without a row leaves it at 0.
    auto year = ctx.db.one(kSummerYear, {summerPeriodId});
    in.yearId = year ? year->integer(0) : 0;
    return in;
}

// The fields of an exercise, from the body over the stored ones (absent = unchanged, null = cleared).
struct Fields {
    std::string title, date;
    std::optional<std::string> description, dueDate;
};

Fields readFields(const json::object& b, Fields f, bool creating) {
    // The title is replaced only when creating or when sent, but it is always checked, so an
    // update cannot empty it or push it past 200 bytes.
    if (creating || b.contains("title")) f.title = json::optString(b, "title").value_or("");
    if (f.title.empty()) throw unprocessable("Le titre est requis", "title");
    if (f.title.size() > 200) throw unprocessable("Le titre fait 200 caractères au plus.", "title");
    // The date is required when creating and when sent; otherwise the stored date stays.
    if (creating || b.contains("date")) f.date = requireDate(b, "date", "La date");
    // readDueDate receives the stored due date, the date as it now stands, and the refusal to give
    // when the due date comes first.
    f.dueDate = readDueDate(b, f.dueDate, f.date, "La date limite ne peut pas précéder la date de l'exercice.");
    f.description = readDescription(b, f.description);
    return f;
}

// Completion counts over the students now in the class.
std::pair<std::int64_t, std::int64_t> counts(store::Connection& db, std::int64_t exerciseId, std::int64_t classroomId,
                                             std::int64_t yearId, std::int64_t periodId) {
    // Completed students are collected, then counted only if they are on the current roster. With
    // 3 completions saved and one of those students gone, the result is 2 out of the roster's
    // size.
    std::set<std::int64_t> done;
    for (const auto& r : db.query(kCompletions, {exerciseId}).rows)
        if (r.boolean(1)) done.insert(r.integer(0));
    std::int64_t completed = 0, total = 0;
    for (const auto& s : periodStudents(db, classroomId, yearId, periodId)) {
        ++total;
        if (done.count(s.studentId)) ++completed;
    }
    return {completed, total};
}

http::Response list(http::Context& ctx) {
    // Access is checked before the period is required, so a caller without access is refused
    // before a missing periodId gives 400.
    auto c = requireClass(ctx.db, ctx.idParam("id"));
    auto courseId = ctx.idParam("courseId");
    auto period = ctx.queryId("periodId");
    // The summer courses' period: read by the staff and by the teachers of its summer slots in the class.
    auto summerPeriod = period ? summer::summerPeriodOfGrading(ctx.db, *period) : std::nullopt;
    if (summerPeriod) requireSummerReader(ctx, c, courseId, *summerPeriod);
    else requireClassReader(ctx, c, courseId);
    if (!period) throw badRequest("Indiquez la période (periodId).", "periodId");
    json::array items;
    for (const auto& r : ctx.db.query(kList, {courseId, c.id, *period}).rows) {
        // Counts use each exercise's own year.
        auto [done, total] = counts(ctx.db, r.integer(0), c.id, r.integer(5), *period);
        items.push_back(json::object{{"id", json::id(r.integer(0))},
                                     {"title", r.text(1)},
                                     {"description", json::textOrNull(r.optText(2))},
                                     {"date", r.text(3)},
                                     {"dueDate", json::textOrNull(r.optText(4))},
                                     {"completionCount", done},
                                     {"totalStudents", total}});
    }
    return http::ok(json::object{{"items", std::move(items)}});
}

http::Response create(http::Context& ctx) {
    const auto& b = ctx.body();
    auto periodId = json::optInteger(b, "periodId");
    // The period decides which teaching rule applies: summer slots, or the regular checks of
    // requireTeachingIn.
    auto summerPeriod = periodId ? summer::summerPeriodOfGrading(ctx.db, *periodId) : std::nullopt;
    auto in = summerPeriod ? requireSummerTeachingIn(ctx, b, *summerPeriod) : requireTeachingIn(ctx, b, WithCourse::Yes);
    const auto& c = in.classroom;
    auto courseId = *in.courseId, year = in.yearId;
    // This runs after the teaching rule, so a caller without the right is refused before the
    // period is checked.
    if (!periodId || *periodId < 1) throw unprocessable("Choisissez la période de l'exercice.", "periodId");
    // The period must be a grading period of the school for the year found by the teaching check.
    if (!grading::isSchoolPeriod(ctx.db, *periodId, c.schoolId, year))
        throw unprocessable("Cette période n'est pas une période de notation de l'année de la classe.", "periodId");
    // Starting from empty fields with creating set makes title and date required.
    auto f = readFields(b, {}, true);
    auto id = ctx.db.one(kInsert, {c.schoolId, year, c.id, courseId, *periodId, in.membershipId, f.title,
                                   store::optText(f.description), f.date, store::optText(f.dueDate), ctx.now})
                  ->integer(0);
    auto course = ctx.db.one(kCourse, {courseId})->text(0);
    // For example, "<course> : « <title> », à rendre le <date>.", where the due part appears only
    // when a due date is set.
    std::string text = course + " : « " + f.title + " »" + (f.dueDate ? ", à rendre le " + frenchDate(*f.dueDate) : "") + ".";
    // The parents of each student on the period's roster are notified.
    for (const auto& s : periodStudents(ctx.db, c.id, year, *periodId))
        notifyParents(ctx.db, s.studentId, "child_exercise", "Nouvel exercice pour " + s.firstname, text, ctx.now);
    return http::created(json::object{{"message", "Exercice créé"}, {"id", json::id(id)}});
}

http::Response update(http::Context& ctx) {
    auto e = requireExercise(ctx);
    requireAuthor(ctx, e);
    // Only the title, date, description and due date can change; period, class, course and author
    // stay as stored.
    auto f = readFields(ctx.body(), {e.title, e.date, e.description, e.dueDate}, false);
    ctx.db.exec(kUpdate, {e.id, f.title, store::optText(f.description), f.date, store::optText(f.dueDate), ctx.now});
    return http::ok(json::object{{"message", "Exercice modifié"}});
}

http::Response remove(http::Context& ctx) {
    auto e = requireExercise(ctx);
    requireAuthor(ctx, e);
    // Completions are deleted before the exercise row.
    ctx.db.exec(kDeleteCompletions, {e.id});
    ctx.db.exec(kDelete, {e.id});
    return http::ok(json::object{{"message", "Exercice supprimé"}});
}

http::Response completions(http::Context& ctx) {
    auto e = requireExercise(ctx);
    // The author reads without further checks. Anyone else goes through the summer or the class
    // reader rule, depending on the exercise's period.
    if (e.userId != ctx.userId()) {
        auto c = requireClass(ctx.db, e.classroomId);
        if (auto summerPeriod = summer::summerPeriodOfGrading(ctx.db, e.periodId))
            requireSummerReader(ctx, c, e.courseId, *summerPeriod);
        else requireClassReader(ctx, c, e.courseId);
    }
    std::map<std::int64_t, std::pair<bool, std::optional<std::string>>> saved;
    for (const auto& r : ctx.db.query(kCompletions, {e.id}).rows) saved[r.integer(0)] = {r.boolean(1), r.optText(2)};
    json::array items;
    // The roster decides the rows. A student without a saved line shows as not done with no
    // comment, and a saved line for a student no longer on the roster is left out.
    for (const auto& s : periodStudents(ctx.db, e.classroomId, e.yearId, e.periodId)) {
        auto it = saved.find(s.studentId);
        items.push_back(json::object{{"studentId", json::id(s.studentId)},
                                     {"lastname", s.lastname},
                                     {"firstname", s.firstname},
                                     {"isCompleted", it != saved.end() && it->second.first},
                                     {"comment", it != saved.end() ? json::textOrNull(it->second.second) : json::value(nullptr)}});
    }
    return http::ok(json::object{
        {"exercise", json::object{{"id", json::id(e.id)}, {"title", e.title}, {"date", e.date},
                                  {"dueDate", json::textOrNull(e.dueDate)}}},
        {"items", std::move(items)}});
}

// Saves the lines sent only (the others stay as they are).
http::Response saveCompletions(http::Context& ctx) {
    auto e = requireExercise(ctx);
    requireAuthor(ctx, e);
    auto it = ctx.body().find("completions");
    if (it == ctx.body().end() || !it->value().is_array())
        throw badRequest("Le champ « completions » doit être une liste.", "completions");
    std::set<std::int64_t> roster;
    // The roster is built once, and every line must name one of its students.
    for (const auto& s : periodStudents(ctx.db, e.classroomId, e.yearId, e.periodId)) roster.insert(s.studentId);
    for (const auto& v : it->value().as_array()) {
        if (!v.is_object()) throw badRequest("Chaque ligne doit être un objet.", "completions");
        const auto& line = v.as_object();
        auto student = json::optInteger(line, "studentId");
        if (!student || !roster.count(*student))
            throw unprocessable("Cet élève n'est pas inscrit dans la classe de l'exercice.", "completions");
        auto done = json::optBool(line, "isCompleted");
        if (!done) throw unprocessable("Indiquez si l'élève a fait l'exercice (isCompleted).", "completions");
        // Whether the comment is replaced depends on the key being present, not on its value: no
        // key keeps the stored comment, while null or "" clears it.
        bool hasComment = line.contains("comment");
        auto comment = json::optString(line, "comment");
        if (comment && comment->empty()) comment.reset();
        // The 500 limit counts bytes.
        if (comment && comment->size() > 500)
            throw unprocessable("Le commentaire fait 500 caractères au plus.", "completions");
        ctx.db.exec(kSaveCompletion, {e.id, *student, std::int64_t{*done ? 1 : 0}, store::optText(comment),
                                         std::int64_t{hasComment ? 1 : 0}, ctx.now});
    }
    // Counts are recomputed after saving, over the whole roster.
    auto [done, total] = counts(ctx.db, e.id, e.classroomId, e.yearId, e.periodId);
    return http::ok(json::object{{"message", "Suivi enregistré"}, {"completionCount", done}, {"totalStudents", total}});
}

}  // namespace

void registerExerciseRoutes(http::Router& r) {
    using namespace access;
    // Per-exercise routes find the school through kExerciseSchool before checking roles.
    const auto exercise = [](RoleSet roles) {
        return http::recordRoles(
            "id", [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kExerciseSchool, id); },
            "Exercice introuvable.", roles);
    };
    // The route only states the fused rule; list itself checks for staff, or for a teacher of that
    // course in the class.
    r.get("/api/courses/{courseId}/classrooms/{id}/exercises",
          http::fusedRoles(StaffRoles | Teacher, "the class's school: its staff, or a teacher of that course in the class"),
          list);
    // create itself checks the caller's own membership and that he teaches the class and course.
    r.post("/api/exercises", http::fusedRoles(TeacherRoles, "the caller's own membership, teaching that class and course"),
           create);
    r.patch("/api/exercises/{id}", exercise(TeacherRoles), update);
    r.del("/api/exercises/{id}", exercise(TeacherRoles), remove);
    r.get("/api/exercises/{id}/completions", exercise(StaffRoles | Teacher), completions);
    r.post("/api/exercises/{id}/completions", exercise(TeacherRoles), saveCompletions);
}

}  // namespace norbela::pedagogy
