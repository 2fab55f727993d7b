// What programmes, exercises and punishments share: classes, the acting teacher, rosters, parents and
// calendar dates.
#include "pedagogy/teaching.hpp"

#include "auth/access.hpp"
#include "common/errors.hpp"
#include "core/notifications.hpp"
#include "staff/teachers.hpp"

namespace norbela::pedagogy {
namespace {

// Holds the checks and helpers shared by the teaching records: loading a class, the year in
// progress, proving the caller acts for his own teacher membership and teaches the class, the
// class roster, notifying parents and validating calendar dates. requireTeachingIn chains the
// checks in a fixed order: body fields, then the class, then the caller's membership, then the
// year and the teaching slot. The date helpers work on "YYYY-MM-DD" strings, whose plain string
// comparison matches calendar order.
constexpr const char* kClass = "SELECT id, school_id, name, full_name FROM classrooms WHERE id = $1";
// A course id of 0 means any course; only slots that are not deleted count, and LIMIT 1 because
// only existence matters.
constexpr const char* kTeaches =
    "SELECT 1 FROM timetable_entries WHERE membership_id = $1 AND classroom_id = $2 "
    "AND ($3 = 0 OR course_id = $3) AND academic_year_id = $4 AND deleted_at IS NULL LIMIT 1";
// Sorted case-insensitively by last then first name, with the id as the final tie-break.
constexpr const char* kStudents =
    "SELECT st.id, st.firstname, st.lastname FROM registrations r JOIN students st ON st.id = r.student_id "
    "WHERE r.classroom_id = $1 AND r.year_id = $2 AND r.status = 'active' "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";
// DISTINCT so a parent linked twice to the same student is notified once.
constexpr const char* kParents = "SELECT DISTINCT user_id FROM student_parents WHERE student_id = $1 ORDER BY user_id";

}  // namespace

ClassRef requireClass(store::Connection& db, std::int64_t classroomId) {
    auto r = db.one(kClass, {classroomId});
    if (!r) throw notFound("Classe introuvable.");
    return {r->integer(0), r->integer(1), r->text(2), r->text(3)};
}

std::int64_t teachingYear(store::Connection& db) { return staff::currentYear(db).id; }

void requireOwnTeacherMembership(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId) {
    auto a = access::requireSchoolRoles(ctx, schoolId, access::TeacherRoles);
    // An administrator without a teacher membership of his own fails here too, since the record
    // must name its teacher.
    if (a.membershipId != membershipId || !(a.roles & access::Teacher))
        throw forbidden("Vous ne pouvez agir que pour votre propre compte enseignant.");
}

bool teachesClass(store::Connection& db, std::int64_t membershipId, std::int64_t classroomId,
                  std::optional<std::int64_t> courseId, std::int64_t yearId) {
    // value_or(0) maps an absent course onto the query's "$3 = 0" case.
    return db.one(kTeaches, {membershipId, classroomId, courseId.value_or(0), yearId}).has_value();
}

TeachingIn requireTeachingIn(http::Context& ctx, const json::object& body, WithCourse course) {
    auto classroomId = json::optInteger(body, "classroomId");
    auto courseId = course == WithCourse::Yes ? json::optInteger(body, "courseId") : std::nullopt;
    auto membershipId = json::optInteger(body, "membershipId");
    // The class and course are checked before the membership, so a body missing both gets the
    // class error.
    if (!classroomId) throw unprocessable("Sélectionnez une classe", "classroomId");
    if (course == WithCourse::Yes && !courseId) throw unprocessable("Sélectionnez une matière", "courseId");
    if (!membershipId) throw badRequest("Indiquez l'enseignant (membershipId).", "membershipId");
    TeachingIn in{requireClass(ctx.db, *classroomId), courseId, *membershipId, 0};
    requireOwnTeacherMembership(ctx, in.classroom.schoolId, in.membershipId);
    // The year is looked up only after the caller's membership has passed.
    in.yearId = teachingYear(ctx.db);
    if (!teachesClass(ctx.db, in.membershipId, in.classroom.id, courseId, in.yearId))
        throw forbidden(courseId ? "Vous n'enseignez pas cette matière dans cette classe."
                                 : "Vous n'enseignez pas dans cette classe.");
    return in;
}

void requireAuthor(http::Context& ctx, std::int64_t authorUserId, const std::string& refusal) {
    // An administrator passes for any record; everyone else must be its author.
    if (!access::isAdmin(ctx) && authorUserId != ctx.userId()) throw forbidden(refusal);
}

void requireClassReader(http::Context& ctx, const ClassRef& c, std::optional<std::int64_t> courseId) {
    auto a = access::requireSchoolRoles(ctx, c.schoolId, access::StaffRoles | access::Teacher);
    if (a.admin || (a.roles & access::StaffRoles)) return;
    // A teacher with no membership in the school, or no live slot there this year, is refused.
    if (!a.membershipId || !teachesClass(ctx.db, *a.membershipId, c.id, courseId, teachingYear(ctx.db)))
        throw forbidden("Vous n'enseignez pas dans cette classe.");
}

std::vector<ClassStudentRef> classStudents(store::Connection& db, std::int64_t classroomId, std::int64_t yearId) {
    std::vector<ClassStudentRef> out;
    for (const auto& r : db.query(kStudents, {classroomId, yearId}).rows)
        out.push_back({r.integer(0), r.text(1), r.text(2)});
    return out;
}

void notifyParents(store::Connection& db, std::int64_t studentId, const std::string& type, const std::string& title,
                   const std::string& message, std::int64_t now) {
    for (const auto& r : db.query(kParents, {studentId}).rows)
        core::notifyUser(db, r.integer(0), type, title, message, std::nullopt, now);
}

bool validDate(const std::string& t) {
    // The shape and digit checks come first, so stoi only ever sees digits.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(5, 2)), d = std::stoi(t.substr(8, 2));
    // Years before 1900 are refused; for example "1899-12-31" fails.
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 and 2028 are leap years and 1900 is not, so "2028-02-29" passes and
    // "1900-02-29" fails.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string requireDate(const json::object& body, const std::string& field, const std::string& label) {
    auto v = json::optString(body, field).value_or("");
    if (v.empty()) throw unprocessable(label + " est requise.", field);
    if (!validDate(v)) throw unprocessable(label + " n'est pas une date valide (AAAA-MM-JJ).", field);
    return v;
}

std::optional<std::string> readDescription(const json::object& body, std::optional<std::string> stored,
                                           std::size_t max) {
    if (body.contains("description")) {
        stored = json::optString(body, "description");
        // An empty string clears the description just like null.
        if (stored && stored->empty()) stored.reset();
    }
    // The limit also applies to a kept stored value, and is counted in bytes.
    if (stored && stored->size() > max)
        throw unprocessable("La description fait " + std::to_string(max) + " caractères au plus.", "description");
    return stored;
}

std::optional<std::string> readDueDate(const json::object& body, std::optional<std::string> stored,
                                       const std::string& date, const std::string& beforeDate) {
    if (body.contains("dueDate")) {
        stored = json::optString(body, "dueDate");
        if (stored && stored->empty()) stored.reset();
        if (stored && !validDate(*stored))
            throw unprocessable("La date limite n'est pas une date valide (AAAA-MM-JJ).", "dueDate");
    }
    // Runs even when the body leaves the due date alone; for example date "2027-03-10" with a
    // stored due date "2027-03-05" is refused.
    if (stored && *stored < date) throw unprocessable(beforeDate, "dueDate");
    return stored;
}

std::string frenchDate(const std::string& iso) {
    // Input that is not 10 characters long comes back unchanged.
    return iso.size() == 10 ? iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) : iso;
}

}  // namespace norbela::pedagogy
