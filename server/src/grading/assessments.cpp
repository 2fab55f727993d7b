// Assessments of a course in a class and period, their grade sheet and grade entry, and the class's
// averages and ranking through the policy's formula.
#include <algorithm>
#include <cstdio>
#include <map>

#include "auth/access.hpp"
#include "common/errors.hpp"
#include "core/notifications.hpp"
#include "grading/averages.hpp"
#include "grading/internal.hpp"
#include "pedagogy/classrooms.hpp"
#include "pedagogy/teaching.hpp"
#include "summer/teaching.hpp"

namespace norbela::grading {
namespace {

// Looked up only to check that the course exists before an assessment is created and to name it in
// parents' grade messages.
constexpr const char* kCourse = "SELECT name FROM courses WHERE id = $1";
// Column order here is the order in which findAssessment fills AssessmentRow; the last column
// counts the grade rows already stored for the assessment.
constexpr const char* kAssessment =
    "SELECT a.id, a.school_id, a.academic_year_id, a.classroom_id, a.course_id, a.period_id, a.category_id, "
    "a.membership_id, a.title, a.date, a.max_grade, a.coefficient, a.description, c.name, "
    "(SELECT COUNT(*) FROM assessment_grades g WHERE g.assessment_id = a.id) "
    "FROM assessments a JOIN assessment_categories c ON c.id = a.category_id WHERE a.id = $1";
// Only ids: listAssessments reads each full row again through findAssessment. Ordered by date,
// then id, so assessments on the same day keep a stable order.
constexpr const char* kAssessments =
    "SELECT a.id FROM assessments a WHERE a.classroom_id = $1 AND a.course_id = $2 AND a.period_id = $3 "
    "ORDER BY a.date, a.id";
// $14 fills both created_at and updated_at, so a new assessment starts with the two timestamps
// equal.
constexpr const char* kInsertAssessment =
    "INSERT INTO assessments (school_id, academic_year_id, classroom_id, course_id, period_id, category_id, "
    "membership_id, title, date, max_grade, coefficient, description, created_by, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14) RETURNING id";
constexpr const char* kUpdateAssessment =
    "UPDATE assessments SET title = $2, date = $3, max_grade = $4, coefficient = $5, description = $6, "
    "category_id = $7, updated_at = $8 WHERE id = $1";
// MAX over no rows gives NULL, which updateAssessment treats as no stored grade.
constexpr const char* kHighestGrade = "SELECT MAX(value) FROM assessment_grades WHERE assessment_id = $1";
constexpr const char* kDeleteGrades = "DELETE FROM assessment_grades WHERE assessment_id = $1";
constexpr const char* kDeleteAssessment = "DELETE FROM assessments WHERE id = $1";
// Sorted on lowercased names, then student id, so case does not move a student and namesakes keep
// a fixed order.
constexpr const char* kRoster =
    "SELECT st.id, r.id, st.lastname, st.firstname FROM registrations r JOIN students st ON st.id = r.student_id "
    "WHERE r.year_id = $1 AND r.classroom_id = $2 AND r.status = 'active' "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";
constexpr const char* kGrades =
    "SELECT student_id, value, is_absent, comment FROM assessment_grades WHERE assessment_id = $1";
// The ON CONFLICT target needs a unique key on (assessment_id, student_id), so each student holds
// at most one grade row per assessment and a second save overwrites the first.
constexpr const char* kUpsertGrade =
    "INSERT INTO assessment_grades (assessment_id, student_id, registration_id, value, is_absent, comment, updated_by, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (assessment_id, student_id) DO UPDATE SET "
    "registration_id = excluded.registration_id, value = excluded.value, is_absent = excluded.is_absent, "
    "comment = excluded.comment, updated_by = excluded.updated_by, updated_at = excluded.updated_at";
constexpr const char* kDeleteGrade = "DELETE FROM assessment_grades WHERE assessment_id = $1 AND student_id = $2";
constexpr const char* kParents = "SELECT user_id FROM student_parents WHERE student_id = $1 ORDER BY user_id";
// What the averages need of each assessment of a course in a class and term, in one read.
constexpr const char* kAssessmentWeights =
    "SELECT a.id, a.category_id, a.max_grade, a.coefficient FROM assessments a WHERE a.classroom_id = $1 "
    "AND a.course_id = $2 AND a.period_id = $3 ORDER BY a.date, a.id";
// All stored grades of the course's assessments in the class and period, in one read;
// classAveragesAnswer drops rows whose student or assessment it does not know.
constexpr const char* kPeriodGrades =
    "SELECT g.assessment_id, g.student_id, g.value, g.is_absent FROM assessment_grades g "
    "JOIN assessments a ON a.id = g.assessment_id WHERE a.classroom_id = $1 AND a.course_id = $2 AND a.period_id = $3";

// Grades and coefficients are held in hundredths: 100000 hundredths is a maximum grade of 1000.00,
// and 10000 is a coefficient of 100.00.
constexpr std::int64_t kMaxGradeHundredths = 100000;       // 1000
constexpr std::int64_t kMaxCoefficientHundredths = 10000;  // 100
// Caps one saveGrades request. Each line costs one write and possibly a parent lookup and
// notifications.
constexpr std::size_t kMaxGradeLines = 500;

// One assessment as kAssessment returns it, with its category's name and the count of its stored
// grades. maxGrade and coefficient are in hundredths.
struct AssessmentRow {
    std::int64_t id = 0, schoolId = 0, yearId = 0, classroomId = 0, courseId = 0, periodId = 0, categoryId = 0,
                 membershipId = 0;
    std::string title, date;
    std::int64_t maxGrade = 0, coefficient = 0;
    std::optional<std::string> description;
    std::string categoryName;
    std::int64_t gradesCount = 0;
};

// The constructor's arguments follow kAssessment's column order. Adding a column means changing
// both in step.
std::optional<AssessmentRow> findAssessment(store::Connection& db, std::int64_t id) {
    auto r = db.one(kAssessment, {id});
    if (!r) return std::nullopt;
    return AssessmentRow{r->integer(0), r->integer(1), r->integer(2), r->integer(3), r->integer(4),
                         r->integer(5), r->integer(6), r->integer(7), r->text(8),    r->text(9),
                         r->integer(10), r->integer(11), r->optText(12), r->text(13), r->integer(14)};
}

// Ids go out through json::id, and maxGrade and coefficient go out as decimals rather than raw
// hundredths.
json::object assessmentJson(const AssessmentRow& a) {
    return json::object{{"id", json::id(a.id)},
                        {"title", a.title},
                        {"date", a.date},
                        {"maxGrade", decimal(a.maxGrade)},
                        {"coefficient", decimal(a.coefficient)},
                        {"description", json::textOrNull(a.description)},
                        {"category", json::object{{"id", json::id(a.categoryId)}, {"name", a.categoryName}}},
                        {"gradesCount", a.gradesCount},
                        {"courseId", json::id(a.courseId)},
                        {"classroomId", json::id(a.classroomId)},
                        {"periodId", json::id(a.periodId)},
                        {"membershipId", json::id(a.membershipId)}};
}

// Accepts only YYYY-MM-DD. The size check and the sscanf count of 3 reject any text after the day,
// because a trailing character would be read into tail and raise the count to 4. Example:
// "2024-02-29" passes as a leap year (29 <= 28 + 1), while "2023-02-29" and "1899-12-31" fail.
bool validDate(const std::string& s) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Leap rule: divisible by 4 but not by 100, or divisible by 400. So 2000 is a leap year and
    // 1900 is not.
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The date is required whenever this runs. updateAssessment calls it only when the body holds
// "date".
std::string requireDate(const json::object& body) {
    auto date = json::requireString(body, "date");
    if (!validDate(date)) throw unprocessable("Date invalide : AAAA-MM-JJ attendu.", "date");
    return date;
}

// A maxGrade of zero is refused here. The value is also the upper bound that saveGrades passes to
// optHundredths for every grade of the assessment.
std::int64_t requireMax(const json::object& body) {
    auto v = optHundredths(body, "maxGrade", "Note max", kMaxGradeHundredths);
    if (!v || *v == 0) throw unprocessable("Note max : une valeur supérieure à 0 est attendue.", "maxGrade");
    return *v;
}
// Only a missing coefficient is refused; zero passes this check.
std::int64_t requireCoefficient(const json::object& body) {
    auto v = optHundredths(body, "coefficient", "Coefficient", kMaxCoefficientHundredths);
    if (!v) throw unprocessable("Le coefficient est obligatoire.", "coefficient");
    return *v;
}
// An empty string counts as no description and is stored as NULL, so an update can clear it with
// "". The limit is on the string's size in bytes.
std::optional<std::string> readDescription(const json::object& body) {
    auto d = json::optString(body, "description");
    if (d && d->empty()) d.reset();
    if (d && d->size() > 2000) throw unprocessable("Description : 2000 caractères au plus.", "description");
    return d;
}
// The 200 limit is on the string's size in bytes.
std::string readTitle(const json::object& body) {
    auto t = json::requireString(body, "title");
    if (t.size() > 200) throw unprocessable("Titre : 200 caractères au plus.", "title");
    return t;
}

// The students graded in a class for a period: the active registrations of the period's year in the class,
// or for a summer period the children of the class's summer class (no school-year registration: 0).
struct RosterLine {
    // registrationId is 0 for summer-period children, who have no school-year registration.
    std::int64_t studentId = 0, registrationId = 0;
    std::string lastname, firstname;
};
// Both saveGrades and the grade sheet work from this list, so a grade can be entered only for a
// student in it. A summer period takes its children from the summer class; any other period uses
// the active registrations of its year, in kRoster's name order.
std::vector<RosterLine> periodRoster(store::Connection& db, const Period& period, std::int64_t classroomId) {
    std::vector<RosterLine> out;
    if (period.summerPeriodId) {
        for (const auto& s : summer::periodClassRoster(db, *period.summerPeriodId, classroomId))
            out.push_back({s.studentId, 0, s.lastname, s.firstname});
        return out;
    }
    for (const auto& r : db.query(kRoster, {period.yearId, classroomId}).rows)
        out.push_back({r.integer(0), r.integer(1), r.text(2), r.text(3)});
    return out;
}
// Turns the summer roster's 0 into JSON null.
json::value registrationOrNull(std::int64_t id) { return id ? json::id(id) : json::value(nullptr); }

// The assessment's own period, read without the school check that requirePeriod adds.
Period periodOfAssessment(store::Connection& db, std::int64_t periodId) {
    auto p = findPeriod(db, periodId);
    if (!p) throw notFound("Période introuvable.");
    return *p;
}

// The period named, which must grade the class's school; 404 otherwise.
Period requirePeriod(store::Connection& db, std::int64_t periodId, std::int64_t schoolId) {
    // A period with no school id is accepted for any school; a period of another school gets the
    // same 404 as a missing one.
    auto p = findPeriod(db, periodId);
    if (!p || (p->schoolId && *p->schoolId != schoolId)) throw notFound("Période introuvable.");
    return *p;
}

// The category must belong to the policy of the class for the year; otherwise 422 on categoryId.
const Category& requireCategory(const Policy& policy, std::int64_t categoryId) {
    for (const auto& c : policy.categories)
        if (c.id == categoryId) return c;
    throw unprocessable("Catégorie inconnue pour la politique de notation de cette classe.", "categoryId");
}

// The assessment and the caller's access to it: its class and course's teacher, or pedagogy staff.
AssessmentRow requireAssessment(http::Context& ctx) {
    // 404 for an unknown id comes before the access check. The access check runs against the
    // assessment's class, course and period.
    auto a = findAssessment(ctx.db, ctx.idParam("id"));
    if (!a) throw notFound("Évaluation introuvable.");
    requirePeriodClassAccess(ctx, a->classroomId, periodOfAssessment(ctx.db, a->periodId), a->courseId);
    return *a;
}

// The class (`{id}`), course (`{courseId}`) and period (`?periodId=`) of a read of the course's
// assessments, with the caller's access to them.
struct CoursePeriod {
    // period carries the year and, for summer periods, the summer period id that periodRoster
    // needs.
    std::int64_t classroomId = 0, courseId = 0;
    Period period;
};
// The checks run in order: unknown class (404), then missing ?periodId= (422), then a period of
// another school (404), then access.
CoursePeriod requireCoursePeriod(http::Context& ctx) {
    const auto classroomId = ctx.idParam("id");
    const auto courseId = ctx.idParam("courseId");
    auto periodId = ctx.queryId("periodId");
    auto schoolId = pedagogy::classroomSchool(ctx.db, classroomId);
    if (!schoolId) throw notFound("Classe introuvable.");
    if (!periodId) throw unprocessable("Choisissez une période.", "periodId");
    auto period = requirePeriod(ctx.db, *periodId, *schoolId);
    requirePeriodClassAccess(ctx, classroomId, period, courseId);
    return {classroomId, courseId, period};
}

// Used in grade messages and the max-grade conflict message, so readers see decimals instead of
// hundredths.
std::string gradeText(std::int64_t hundredths) { return decimalText(hundredths); }

}  // namespace

// Each id is read again through findAssessment for the category name and grade count. The id was
// read from the table in this same request, so the row is expected to be there.
http::Response listAssessments(http::Context& ctx) {
    auto [classroomId, courseId, period] = requireCoursePeriod(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kAssessments, {classroomId, courseId, period.id}).rows)
        items.push_back(assessmentJson(*findAssessment(ctx.db, r.integer(0))));
    return http::ok(json::object{{"items", std::move(items)}});
}

// Class, course and period are checked for presence first. categoryId is checked only after access
// and the policy, so a caller without access learns nothing about the rest of the body.
http::Response createAssessment(http::Context& ctx) {
    const auto& body = ctx.body();
    auto classroomId = json::optInteger(body, "classroomId");
    auto courseId = json::optInteger(body, "courseId");
    auto periodId = json::optInteger(body, "periodId");
    auto categoryId = json::optInteger(body, "categoryId");
    if (!classroomId) throw unprocessable("Le champ « classroomId » est obligatoire.", "classroomId");
    if (!courseId) throw unprocessable("Le champ « courseId » est obligatoire.", "courseId");
    if (!periodId) throw unprocessable("Le champ « periodId » est obligatoire.", "periodId");
    auto schoolId = pedagogy::classroomSchool(ctx.db, *classroomId);
    if (!schoolId) throw notFound("Classe introuvable.");
    // Access is decided on the class and course before anything else is said about the request.
    auto period = requirePeriod(ctx.db, *periodId, *schoolId);
    auto access = requirePeriodClassAccess(ctx, *classroomId, period, courseId);
    // The course is checked after access, so a caller without access gets the access error rather
    // than a course 404.
    if (!ctx.db.one(kCourse, {*courseId})) throw notFound("Cours introuvable.");
    auto membershipId = json::optInteger(body, "membershipId");
    // A teacher always creates in his own membership and may not name another. Staff may name any
    // membership, defaulting to their own, but it must teach this course in this class during the
    // period.
    if (!access.staff) {
        if (membershipId && membershipId != access.membershipId)
            throw forbidden("Vous ne pouvez créer une évaluation qu'en votre nom.");
        membershipId = access.membershipId;
    } else {
        if (!membershipId) membershipId = access.membershipId;
        if (!membershipId || !teachesInPeriod(ctx.db, *membershipId, *classroomId, *courseId, period))
            throw unprocessable("Cet enseignant n'enseigne pas ce cours dans cette classe.", "membershipId");
    }
    // A category is checked against the class policy for the period's year, so creating an
    // assessment needs a configured policy.
    auto policy = classPolicy(ctx.db, *classroomId, period.yearId);
    if (!policy) throw unprocessable("Aucune politique de notation configurée pour cette classe.", "classroomId");
    if (!categoryId) throw unprocessable("Le champ « categoryId » est obligatoire.", "categoryId");
    requireCategory(*policy, *categoryId);
    const auto title = readTitle(body);
    const auto date = requireDate(body);
    const auto max = requireMax(body);
    const auto coefficient = requireCoefficient(body);
    const auto description = readDescription(body);
    // membershipId is set on both branches above, so the dereference has a value. The description
    // is written as NULL when absent.
    auto id = ctx.db
                  .query(kInsertAssessment, {*schoolId, period.yearId, *classroomId, *courseId, period.id, *categoryId,
                                             *membershipId, title, date, max, coefficient, store::optText(description),
                                             ctx.userId(), ctx.now})
                  .first()
                  .integer(0);
    return http::created(
        json::object{{"message", "Évaluation créée"}, {"assessment", assessmentJson(*findAssessment(ctx.db, id))}});
}

// Starts from the stored row and changes only the fields present in the body. The UPDATE then
// rewrites every column, so absent fields keep their stored values.
http::Response updateAssessment(http::Context& ctx) {
    auto a = requireAssessment(ctx);
    const auto& body = ctx.body();
    if (body.contains("title")) a.title = readTitle(body);
    if (body.contains("date")) a.date = requireDate(body);
    // The maximum cannot drop below a grade already stored. Example: with a stored 18.50 (1850),
    // lowering the maximum to 15 (1500) gives 1850 > 1500, so the request gets 409 and nothing is
    // written.
    if (body.contains("maxGrade")) {
        a.maxGrade = requireMax(body);
        auto highest = ctx.db.one(kHighestGrade, {a.id});
        if (highest && !highest->isNull(0) && highest->integer(0) > a.maxGrade)
            throw conflict("Des notes dépassent " + gradeText(a.maxGrade) +
                           " : impossible de baisser la note maximale en dessous.");
    }
    if (body.contains("coefficient")) a.coefficient = requireCoefficient(body);
    if (body.contains("description")) a.description = readDescription(body);
    // Sending categoryId as null, or as anything that is not an integer, gets 422; the field
    // cannot be cleared.
    if (body.contains("categoryId")) {
        auto categoryId = json::optInteger(body, "categoryId");
        if (!categoryId) throw unprocessable("Le champ « categoryId » est obligatoire.", "categoryId");
        auto policy = classPolicy(ctx.db, a.classroomId, a.yearId);
        if (!policy) throw unprocessable("Aucune politique de notation configurée pour cette classe.", "categoryId");
        requireCategory(*policy, *categoryId);
        a.categoryId = *categoryId;
    }
    ctx.db.exec(kUpdateAssessment, {a.id, a.title, a.date, a.maxGrade, a.coefficient, store::optText(a.description),
                                    a.categoryId, ctx.now});
    return http::ok(
        json::object{{"message", "Évaluation modifiée"}, {"assessment", assessmentJson(*findAssessment(ctx.db, a.id))}});
}

// The grades go first, so no grade row is left pointing at the removed assessment.
http::Response deleteAssessment(http::Context& ctx) {
    auto a = requireAssessment(ctx);
    ctx.db.exec(kDeleteGrades, {a.id});
    ctx.db.exec(kDeleteAssessment, {a.id});
    return http::ok(json::object{{"message", "Évaluation supprimée"}});
}

// Built from the period roster, not from the stored grades: a grade of a student no longer on the
// roster is not listed. A student without a grade gets a null value, isAbsent false and a null
// comment.
http::Response gradeSheet(http::Context& ctx) {
    auto a = requireAssessment(ctx);
    struct Stored {
        std::optional<std::int64_t> value;
        bool absent;
        std::optional<std::string> comment;
    };
    std::map<std::int64_t, Stored> stored;
    for (const auto& r : ctx.db.query(kGrades, {a.id}).rows)
        stored[r.integer(0)] = {r.optInteger(1), r.boolean(2), r.optText(3)};
    json::array items;
    for (const auto& r : periodRoster(ctx.db, periodOfAssessment(ctx.db, a.periodId), a.classroomId)) {
        auto it = stored.find(r.studentId);
        const bool has = it != stored.end();
        items.push_back(json::object{{"studentId", json::id(r.studentId)},
                                     {"registrationId", registrationOrNull(r.registrationId)},
                                     {"lastname", r.lastname},
                                     {"firstname", r.firstname},
                                     {"value", has ? decimalOrNull(it->second.value) : json::value(nullptr)},
                                     {"isAbsent", has && it->second.absent},
                                     {"comment", has ? json::textOrNull(it->second.comment) : json::value(nullptr)}});
    }
    return http::ok(json::object{{"items", std::move(items)}, {"assessment", assessmentJson(a)}});
}

// Lines are handled in order and written one by one; a bad line stops the request with an error at
// that line. The roster and the grades as they stood before the request are read once, up front.
http::Response saveGrades(http::Context& ctx) {
    auto a = requireAssessment(ctx);
    const auto& body = ctx.body();
    auto it = body.find("grades");
    if (it == body.end() || !it->value().is_array())
        throw badRequest("Le champ « grades » doit être une liste.", "grades");
    const auto& lines = it->value().as_array();
    if (lines.size() > kMaxGradeLines)
        throw unprocessable(std::to_string(kMaxGradeLines) + " lignes au plus par envoi.", "grades");
    struct Student {
        std::int64_t registrationId;
        std::string name;
    };
    std::map<std::int64_t, Student> roster;
    for (const auto& r : periodRoster(ctx.db, periodOfAssessment(ctx.db, a.periodId), a.classroomId))
        roster[r.studentId] = {r.registrationId, r.firstname + " " + r.lastname};
    // Each student's stored value and absence as they were before this request, used only to
    // decide whether parents hear of a line.
    std::map<std::int64_t, std::pair<std::optional<std::int64_t>, bool>> before;
    for (const auto& r : ctx.db.query(kGrades, {a.id}).rows) before[r.integer(0)] = {r.optInteger(1), r.boolean(2)};
    auto course = ctx.db.one(kCourse, {a.courseId});
    // An empty name if the course row is gone; the messages still go out.
    const std::string courseName = course ? course->text(0) : "";
    std::int64_t saved = 0;
    for (const auto& line : lines) {
        if (!line.is_object()) throw badRequest("Chaque note doit être un objet JSON.", "grades");
        const auto& o = line.as_object();
        auto studentId = json::optInteger(o, "studentId");
        if (!studentId) throw unprocessable("Le champ « studentId » est obligatoire.", "grades");
        auto st = roster.find(*studentId);
        if (st == roster.end())
            throw unprocessable("L'élève " + std::to_string(*studentId) + " n'est pas inscrit dans cette classe.", "grades");
        // optHundredths bounds the value by the assessment's maximum. Absence wins over a value:
        // an absent student's value is dropped and stored as NULL.
        const bool absent = json::optBool(o, "isAbsent").value_or(false);
        auto value = optHundredths(o, "value", "Note", a.maxGrade);
        auto comment = json::optString(o, "comment");
        if (comment && comment->size() > 500) throw unprocessable("Commentaire : 500 caractères au plus.", "grades");
        if (absent) value.reset();
        // A line with neither a value nor an absence removes the student's grade. It counts as
        // saved and notifies no one.
        if (!value && !absent) {
            ctx.db.exec(kDeleteGrade, {a.id, *studentId});
            ++saved;
            continue;
        }
        // Summer children have registration id 0, which is stored as NULL.
        ctx.db.exec(kUpsertGrade, {a.id, *studentId,
                                   st->second.registrationId ? store::Param{st->second.registrationId} : store::Param{nullptr},
                                   value ? store::Param{*value} : store::Param{nullptr}, std::int64_t{absent},
                                   store::optText(comment), ctx.userId(), ctx.now});
        ++saved;
        // Parents hear of a new or changed grade or absence, once per change.
        auto prev = before.find(*studentId);
        // Compared with the state read before the loop, not after earlier lines. A resend of the
        // same value and absence with only a new comment notifies no one. Example: stored 15.00,
        // sent 15.00 with another comment gives no message.
        if (prev != before.end() && prev->second.first == value && prev->second.second == absent) continue;
        const std::string message =
            absent ? st->second.name + " a été noté(e) absent(e) à l'évaluation « " + a.title + " » (" + courseName + ")."
                   : st->second.name + " a obtenu " + gradeText(*value) + "/" + gradeText(a.maxGrade) + " à l'évaluation « " +
                         a.title + " » (" + courseName + ").";
        // Every parent linked to the student receives the same message, in user id order.
        for (const auto& p : ctx.db.query(kParents, {*studentId}).rows)
            core::notifyUser(ctx.db, p.integer(0), "child_grade", "Nouvelle note", message, std::nullopt, ctx.now);
    }
    return http::ok(json::object{{"message", "Notes enregistrées"}, {"saved", saved}});
}

// Assessments and students are each turned into vector indexes, and every grade becomes a Mark
// placed by those indexes. classAverages then applies the policy's compiled formula, and
// statistics summarises the results. The roster decides who appears: grades of students outside it
// are skipped.
http::Response classAveragesAnswer(http::Context& ctx) {
    auto [classroomId, courseId, period] = requireCoursePeriod(ctx);
    auto policy = classPolicy(ctx.db, classroomId, period.yearId);
    if (!policy) throw notFound("Aucune politique de notation configurée pour cette classe.");

    std::vector<AssessmentInfo> infos;
    std::map<std::int64_t, std::size_t> assessmentIndex;
    // The category is stored as its position in policy->categories, the position used for the
    // policy's slugs. Max and coefficient leave hundredths here, so 2000 becomes 20.0.
    for (const auto& r : ctx.db.query(kAssessmentWeights, {classroomId, courseId, period.id}).rows) {
        std::size_t category = policy->categories.size();  // a category of no slug: left out
        for (std::size_t i = 0; i < policy->categories.size(); ++i)
            if (policy->categories[i].id == r.integer(1)) category = i;
        assessmentIndex[r.integer(0)] = infos.size();
        infos.push_back({category, r.integer(2) / 100.0, r.integer(3) / 100.0});
    }
    struct Line {
        std::int64_t studentId, registrationId;
        std::string lastname, firstname;
    };
    std::vector<Line> roster;
    std::map<std::int64_t, std::size_t> studentIndex;
    for (const auto& r : periodRoster(ctx.db, period, classroomId)) {
        studentIndex[r.studentId] = roster.size();
        roster.push_back({r.studentId, r.registrationId, r.lastname, r.firstname});
    }
    // One list of marks per roster position. An absence with no value becomes a Mark with no value
    // and the absent flag set.
    std::vector<std::vector<Mark>> marks(roster.size());
    for (const auto& r : ctx.db.query(kPeriodGrades, {classroomId, courseId, period.id}).rows) {
        auto s = studentIndex.find(r.integer(1));
        auto a = assessmentIndex.find(r.integer(0));
        if (s == studentIndex.end() || a == assessmentIndex.end()) continue;
        marks[s->second].push_back(
            {a->second, r.isNull(2) ? std::nullopt : std::optional<double>(r.integer(2) / 100.0), r.boolean(3)});
    }
    // If the formula does not compile, the averages keep their default values, while the students
    // and statistics are still answered.
    std::vector<StudentAverage> averages(roster.size());
    auto compiled = formula::Formula::compile(policy->formula, policy->slugs());
    if (auto* f = std::get_if<formula::Formula>(&compiled))
        averages = classAverages(*f, policy->categories.size(), scaleMax(policy->gradeScale), infos, marks);
    // statistics is computed from the same averages vector as the students' lines.
    auto stats = statistics(averages);
    auto num = [](std::optional<double> v) { return v ? number(*v) : json::value(nullptr); };
    json::array students;
    for (std::size_t i = 0; i < roster.size(); ++i)
        students.push_back(json::object{{"studentId", json::id(roster[i].studentId)},
                                        {"registrationId", registrationOrNull(roster[i].registrationId)},
                                        {"lastname", roster[i].lastname},
                                        {"firstname", roster[i].firstname},
                                        {"average", num(averages[i].average)},
                                        {"gradesCount", averages[i].gradesCount},
                                        {"rank", averages[i].rank ? json::value(*averages[i].rank) : json::value(nullptr)}});
    return http::ok(json::object{
        {"policy", json::object{{"id", json::id(policy->id)},
                                {"name", policy->name},
                                {"gradeScale", policy->gradeScale},
                                {"formula", policy->formula},
                                {"passingGrade", decimalOrNull(policy->passingGrade)}}},
        {"statistics", json::object{{"classAverage", num(stats.classAverage)},
                                    {"highest", num(stats.highest)},
                                    {"lowest", num(stats.lowest)},
                                    {"gradedStudents", stats.gradedStudents},
                                    {"totalStudents", stats.totalStudents}}},
        {"students", std::move(students)}});
}

}  // namespace norbela::grading
