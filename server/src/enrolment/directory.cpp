// The school's directories: the student list of a class (and its PDF, and the CSV of the whole
// school), the parents with their children and smartphone flag, attaching a child and creating a
// parent for a student found by number.
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/students.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// Active registrations of the year; $1 school, $2 year, $3 classroom, $4 level, $5 search pattern.
#define STUDENT_LIST_FILTER                                                                               \
    "r.school_id = $1 AND r.year_id = $2 AND r.status = 'active' "                                      \
    "AND (CAST($3 AS BIGINT) IS NULL OR r.classroom_id = $3) "                                          \
    "AND (CAST($4 AS TEXT) IS NULL OR r.classroom_id IN "                                               \
    "(SELECT lc.id FROM classrooms lc WHERE lc.school_id = $1 AND lc.level = $4)) "                     \
    "AND (CAST($5 AS TEXT) IS NULL OR r.sort_key LIKE $5 ESCAPE '\\') "
// The first parent linked to the student (name and phone).
#define FIRST_PARENT(column)                                                                               \
    "(SELECT " column " FROM student_parents sp JOIN users u ON u.id = sp.user_id WHERE sp.student_id = s.id " \
    "ORDER BY sp.id LIMIT 1)"
// Shares the filter with kStudentPage, so the total counts exactly the rows the pages walk
// through.
constexpr const char* kStudentCount = "SELECT COUNT(*) FROM registrations r WHERE " STUDENT_LIST_FILTER;
// Columns are 0 id, 1–2 names, 3 birth date, 4 birth place, 5 matricule, 6 first parent's name and
// 7 that parent's phone; 6 and 7 are NULL when there is no parent. $6 and $7 are the limit and
// offset, and the trailing r.id keeps equal sort keys in a stable order across pages.
constexpr const char* kStudentPage =
    "SELECT s.id, s.lastname, s.firstname, s.birth_at, s.birth_in, s.id_number, "
    FIRST_PARENT("u.lastname || ' ' || u.firstname") ", " FIRST_PARENT("u.phone") " "
    "FROM registrations r JOIN students s ON s.id = r.student_id WHERE " STUDENT_LIST_FILTER
    "ORDER BY r.sort_key, r.id LIMIT $6 OFFSET $7";
// Every active student of the year, by class then name (the CSV of the school).
constexpr const char* kSchoolStudents =
    "SELECT c.full_name, s.lastname, s.firstname, s.id_number, s.educmaster_number, s.birth_at, s.birth_in, "
    FIRST_PARENT("u.lastname || ' ' || u.firstname") ", " FIRST_PARENT("u.phone") " "
    "FROM registrations r JOIN students s ON s.id = r.student_id JOIN classrooms c ON c.id = r.classroom_id "
    "WHERE r.school_id = $1 AND r.year_id = $2 AND r.status = 'active' "
    "ORDER BY c.sort_key, c.id, r.sort_key, r.id";
#undef STUDENT_LIST_FILTER
#undef FIRST_PARENT

// Parents = accounts linked to a student of the school. $1 school, $2 search pattern (lower case).
#define PARENT_FILTER                                                                                      \
    "FROM users u WHERE EXISTS (SELECT 1 FROM student_parents sp JOIN students s ON s.id = sp.student_id " \
    "WHERE sp.user_id = u.id AND s.school_id = $1) AND (CAST($2 AS TEXT) IS NULL OR LOWER(u.lastname || ' ' || " \
    "u.firstname || ' ' || u.firstname || ' ' || u.lastname || ' ' || COALESCE(u.email, '') || ' ' || u.phone || ' ' || " \
    "COALESCE(u.npi, '')) LIKE $2 ESCAPE '\\') "
// The searched text holds both name orders, so "jean dupont" and "dupont jean" both match. This
// uses the same filter as kParentPage, so totals and pages agree.
constexpr const char* kParentCount = "SELECT COUNT(*) " PARENT_FILTER;
// Columns 6–10 are the earliest link to this school, whether any link has a smartphone, the
// smallest link type ('parent' sorts before 'tutor', so one parent link gives "Parent"), the
// school's own flag, and whether a flag row exists. parentJson reads these columns by position.
constexpr const char* kParentPage =
    "SELECT u.id, u.lastname, u.firstname, u.email, u.phone, u.npi, "
    "(SELECT MIN(sp.created_at) FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    " WHERE sp.user_id = u.id AND s.school_id = $1), "
    "(SELECT MAX(sp.has_smartphone) FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    " WHERE sp.user_id = u.id AND s.school_id = $1), "
    "(SELECT MIN(sp.type) FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    " WHERE sp.user_id = u.id AND s.school_id = $1), "
    "(SELECT f.has_smartphone FROM parent_school_flags f WHERE f.school_id = $1 AND f.user_id = u.id), "
    "(SELECT COUNT(*) FROM parent_school_flags f WHERE f.school_id = $1 AND f.user_id = u.id) " PARENT_FILTER
    "ORDER BY LOWER(u.lastname), LOWER(u.firstname), u.id LIMIT $3 OFFSET $4";
#undef PARENT_FILTER
// Same columns as kParentPage for a single account, and only when that account has a child in
// school $1; otherwise no row is returned.
constexpr const char* kParentRow =
    "SELECT u.id, u.lastname, u.firstname, u.email, u.phone, u.npi, "
    "(SELECT MIN(sp.created_at) FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    " WHERE sp.user_id = u.id AND s.school_id = $1), "
    "(SELECT MAX(sp.has_smartphone) FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    " WHERE sp.user_id = u.id AND s.school_id = $1), "
    "(SELECT MIN(sp.type) FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    " WHERE sp.user_id = u.id AND s.school_id = $1), "
    "(SELECT f.has_smartphone FROM parent_school_flags f WHERE f.school_id = $1 AND f.user_id = u.id), "
    "(SELECT COUNT(*) FROM parent_school_flags f WHERE f.school_id = $1 AND f.user_id = u.id) "
    "FROM users u WHERE u.id = $2 AND EXISTS (SELECT 1 FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    "WHERE sp.user_id = u.id AND s.school_id = $1)";
// $1 is the school and $2 the parent; only children in that school are listed.
constexpr const char* kChildren =
    "SELECT s.id, s.lastname, s.firstname FROM student_parents sp JOIN students s ON s.id = sp.student_id "
    "WHERE sp.user_id = $2 AND s.school_id = $1 ORDER BY s.search_key, s.id";
// The schools where a parent has a child, for the flag's access check.
constexpr const char* kParentSchools =
    "SELECT DISTINCT s.school_id FROM student_parents sp JOIN students s ON s.id = sp.student_id WHERE sp.user_id = $1";
// Upsert keyed on (school_id, user_id). A NULL has_smartphone is stored too, recording that the
// school does not know.
constexpr const char* kSetFlag =
    "INSERT INTO parent_school_flags (school_id, user_id, has_smartphone, updated_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (school_id, user_id) DO UPDATE SET has_smartphone = excluded.has_smartphone, "
    "updated_at = excluded.updated_at";
// A student of the school by matriculation or Educmaster number, letters in any case.
constexpr const char* kStudentByNumber =
    "SELECT id, lastname, firstname, id_number, educmaster_number FROM students WHERE school_id = $1 AND "
    "(LOWER(id_number) = LOWER($2) OR LOWER(educmaster_number) = LOWER($2)) ORDER BY id LIMIT 1";
// Every parent of one student, in link order.
constexpr const char* kStudentParents =
    "SELECT u.lastname, u.firstname FROM student_parents sp JOIN users u ON u.id = sp.user_id WHERE sp.student_id = $1 "
    "ORDER BY sp.id";
// Any row means the pair is already linked.
constexpr const char* kLinked = "SELECT 1 FROM student_parents WHERE student_id = $1 AND user_id = $2";
// The type is always 'parent'. DO NOTHING leaves a link created in the meantime as it is, instead
// of failing.
constexpr const char* kAttach =
    "INSERT INTO student_parents (student_id, user_id, type, has_smartphone, created_at) VALUES ($1, $2, 'parent', $3, $4) "
    "ON CONFLICT (student_id, user_id) DO NOTHING";
// Also checks ownership: a classroom id from another school yields no row.
constexpr const char* kClassroomOfSchool = "SELECT full_name FROM classrooms WHERE id = $1 AND school_id = $2";
constexpr const char* kSchoolName = "SELECT name FROM schools WHERE id = $1";
constexpr const char* kYearLabel = "SELECT label FROM academic_years WHERE id = $1";
// Shared by lookups that miss and by numbers too long to exist.
constexpr const char* kNoStudent = "Aucun élève trouvé avec ce numéro dans cette école.";

// A NULL column becomes "".
std::string text(const store::Row& r, std::size_t i) { return r.optText(i).value_or(""); }
// Birth dates are stored YYYY-MM-DD and shown dd/mm/yyyy.
std::string birthDate(const store::Row& r, std::size_t i) {
    // A stored value that fails validDate is shown as stored; NULL gives "".
    auto d = r.optText(i);
    return d && validDate(*d) ? displayDate(*d) : d.value_or("");
}

// An absent or blank search gives a NULL parameter, which turns off the LIKE clause through its IS
// NULL test. folded applies searchFold for students; otherwise the text is only lower-cased,
// matching the LOWER() in the parent filter.
store::Param searchPattern(http::Context& ctx, bool folded) {
    auto s = json::trim(ctx.query("search").value_or(""));
    if (s.empty()) return nullptr;
    return store::likeContains(folded ? pedagogy::searchFold(s) : json::lower(s));
}

http::Response listStudents(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto page = paging::read(ctx, 20, 100);
    auto classroom = ctx.queryId("classroomId");
    auto level = json::trim(ctx.query("level").value_or(""));
    // The order fixes $1–$5 of the filter; an absent classroom or level is NULL and disables its
    // clause.
    store::Params params{schoolId, yearId, classroom ? store::Param{*classroom} : store::Param{nullptr},
                         level.empty() ? store::Param{nullptr} : store::Param{level}, searchPattern(ctx, true)};
    // The count runs before limit and offset are appended, because kStudentCount uses only $1–$5.
    auto total = ctx.db.query(kStudentCount, params).first().integer(0);
    // These two values become $6 and $7 of kStudentPage.
    params.push_back(std::int64_t{page.limit});
    params.push_back(std::int64_t{page.offset()});
    json::array items;
    // Row positions follow the kStudentPage columns.
    for (const auto& r : ctx.db.query(kStudentPage, params).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))},
                                     {"fullname", r.text(1) + " " + r.text(2)},
                                     {"birthAt", birthDate(r, 3)},
                                     {"birthIn", text(r, 4)},
                                     {"matricule", r.text(5)},
                                     {"parentName", json::trim(text(r, 6))},
                                     {"parentPhone", text(r, 7)}});
    return http::ok(paging::answer(std::move(items), total, page));
}

http::Response exportClass(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto classroomId = ctx.queryId("classroomId");
    // A classroom is required here, unlike in the paged list.
    if (!classroomId) throw unprocessable("Choisissez une classe.", "classroomId");
    // Checked first, so an unknown class or one from another school answers 404.
    auto c = ctx.db.one(kClassroomOfSchool, {*classroomId, schoolId});
    if (!c) throw notFound("Classe introuvable.");
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto school = ctx.db.one(kSchoolName, {schoolId});
    auto year = ctx.db.one(kYearLabel, {yearId});
    // Reuses the page query with no level and no search and a 100000 limit, so the whole class
    // fits in one page.
    auto rows = ctx.db.query(kStudentPage, {schoolId, yearId, *classroomId, nullptr, nullptr, std::int64_t{100000},
                                            std::int64_t{0}});
    pdf::Document doc;
    doc.title("Liste des élèves — " + c->text(0));
    // A missing year label leaves that part empty; "élève" becomes plural above one student.
    doc.paragraph(school->text(0) + " · Année scolaire " + (year ? year->text(0) : std::string()) + " · " +
                  std::to_string(rows.rows.size()) + " élève" + (rows.rows.size() > 1 ? "s" : ""));
    doc.space(6);
    std::vector<std::vector<std::string>> table;
    int n = 0;
    for (const auto& r : rows.rows) {
        // Blank cells show a dash in the PDF.
        auto orDash = [](const std::string& s) { return s.empty() ? std::string("—") : s; };
        table.push_back({std::to_string(++n), r.text(1) + " " + r.text(2), orDash(birthDate(r, 3)), orDash(text(r, 4)),
                         r.text(5), orDash(json::trim(text(r, 6))), orDash(text(r, 7))});
    }
    // The widths add up to 1.00, and only the "#" column is right-aligned.
    doc.table({"#", "Nom & prénom", "Date de naissance", "Lieu de naissance", "Matricule", "Parent", "Contact"}, table,
              {0.05, 0.25, 0.13, 0.14, 0.13, 0.18, 0.12}, {true, false, false, false, false, false, false});
    // Example: class "6e A" gives "liste-eleves-6e-a.pdf".
    return http::document(doc.finish(), "application/pdf", "liste-eleves-" + csv::fileSlug(c->text(0)) + ".pdf");
}

http::Response exportSchool(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto school = ctx.db.one(kSchoolName, {schoolId});
    csv::Writer w;
    // The header order must match the cell order below, which follows the kSchoolStudents columns.
    w.row({"Classe", "Nom", "Prénom", "Matricule", "N° Educmaster", "Date de naissance", "Lieu de naissance", "Parent",
           "Téléphone du parent"});
    // One row per active registration, sorted by class and then by name; every cell goes through
    // Writer::row's neutralising.
    for (const auto& r : ctx.db.query(kSchoolStudents, {schoolId, yearId}).rows)
        w.row({r.text(0), r.text(1), r.text(2), r.text(3), text(r, 4), birthDate(r, 5), text(r, 6),
               json::trim(text(r, 7)), text(r, 8)});
    return http::document(w.text(), "text/csv; charset=utf-8", "liste-eleves-" + csv::fileSlug(school->text(0)) + ".csv");
}

// Children of one parent in one school only, sorted by search_key and then id.
json::array childrenOf(store::Connection& db, std::int64_t schoolId, std::int64_t userId) {
    json::array out;
    for (const auto& c : db.query(kChildren, {schoolId, userId}).rows)
        out.push_back(json::object{{"id", json::id(c.integer(0))}, {"lastname", c.text(1)}, {"firstname", c.text(2)}});
    return out;
}

// Any value other than "tutor", empty included, shows as "Parent".
std::string typeLabel(const std::string& type) { return type == "tutor" ? "Tuteur" : "Parent"; }

// r must have the column layout of kParentPage or kParentRow.
json::object parentJson(store::Connection& db, std::int64_t schoolId, const store::Row& r, const std::string& tz) {
    // The school's own record of the flag, else the one given when a child was linked.
    json::value smartphone = nullptr;
    // Example: a flag row holding NULL gives null even when a link says true; with no flag row, a
    // link maximum of 1 gives true; with neither, the result is null.
    if (r.integer(10) > 0) smartphone = r.isNull(9) ? json::value(nullptr) : json::value(r.boolean(9));
    else if (!r.isNull(7)) smartphone = r.boolean(7);
    // createdAt is the parent's earliest link to this school, shown in the school's timezone.
    return json::object{{"id", json::id(r.integer(0))},
                        {"lastname", r.text(1)},
                        {"firstname", r.text(2)},
                        {"email", json::textOrNull(r.optText(3))},
                        {"phone", r.text(4)},
                        {"npi", json::textOrNull(r.optText(5))},
                        {"hasSmartphone", smartphone},
                        {"type", typeLabel(text(r, 8))},
                        {"students", childrenOf(db, schoolId, r.integer(0))},
                        {"createdAt", r.isNull(6) ? json::value(nullptr) : json::value(localDateTime(tz, r.integer(6)))}};
}

http::Response listParents(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto page = paging::read(ctx, 20, 100);
    // The timezone is fetched once for all items.
    auto tz = core::schoolTimezone(ctx.db, schoolId);
    // $1 is the school and $2 the lower-cased pattern; the limit and offset are appended as $3 and
    // $4 after the count.
    store::Params params{schoolId, searchPattern(ctx, false)};
    auto total = ctx.db.query(kParentCount, params).first().integer(0);
    params.push_back(std::int64_t{page.limit});
    params.push_back(std::int64_t{page.offset()});
    json::array items;
    // Each item runs childrenOf, one extra query per parent.
    for (const auto& r : ctx.db.query(kParentPage, params).rows) items.push_back(parentJson(ctx.db, schoolId, r, tz));
    return http::ok(paging::answer(std::move(items), total, page));
}

// The flag is the school's record: it is written for each school of the parent's children where
// the caller manages enrolment.
http::Response updateParent(http::Context& ctx) {
    // The path has no school, so the parent's schools are found through their children.
    auto userId = ctx.idParam("id");
    auto schools = ctx.db.query(kParentSchools, {userId});
    // An account with no child in any school is not treated as a parent.
    if (schools.rows.empty()) throw notFound("Parent introuvable.");
    const auto& b = ctx.body();
    // The key must be present; null is accepted and records "unknown".
    auto v = b.if_contains("hasSmartphone");
    if (!v) throw unprocessable("Indiquez si le parent possède un smartphone.", "hasSmartphone");
    if (!v->is_null() && !v->is_bool()) throw badRequest("« hasSmartphone » doit valoir true, false ou null.", "hasSmartphone");
    // true and false are stored as 1 and 0.
    store::Param flag = v->is_null() ? store::Param{nullptr} : store::Param{std::int64_t{v->as_bool()}};
    bool admin = access::isAdmin(ctx);
    int written = 0;
    for (const auto& s : schools.rows) {
        auto schoolId = s.integer(0);
        // Admins write to every school; other callers skip schools where none of their roles is in
        // kRegistrationWriteRoles.
        if (!admin && !(access::rolesInSchool(ctx.db, ctx.userId(), schoolId) & kRegistrationWriteRoles)) continue;
        ctx.db.exec(kSetFlag, {schoolId, userId, flag, ctx.now});
        ++written;
    }
    // Forbidden only when no school was writable; writes to the schools that were writable are
    // kept.
    if (!written) throw forbidden("Vous n'avez pas accès à cette école.");
    return http::ok(json::object{{"message", "Information mise à jour."}});
}

std::optional<store::Row> studentByNumber(http::Context& ctx, const std::string& field, const std::string& number) {
    // field names the request field that the error points to.
    if (number.empty()) throw unprocessable("Saisissez un numéro matricule ou Educmaster.", field);
    // A longer number is answered as not found without querying.
    if (number.size() > 40) throw unprocessable(kNoStudent, field);
    // The lookup is limited to the route's school.
    return ctx.db.one(kStudentByNumber, {ctx.schoolId(), number});
}

http::Response searchStudent(http::Context& ctx) {
    auto number = json::trim(ctx.query("q").value_or(""));
    auto s = studentByNumber(ctx, "q", number);
    // A miss is a 200 answer with found false, not an error.
    if (!s) return http::ok(json::object{{"found", false}, {"student", nullptr}});
    json::array parents;
    for (const auto& p : ctx.db.query(kStudentParents, {s->integer(0)}).rows)
        parents.push_back(json::object{{"lastname", p.text(0)}, {"firstname", p.text(1)}});
    return http::ok(json::object{{"found", true},
                                 {"student", json::object{{"id", json::id(s->integer(0))},
                                                          {"lastname", s->text(1)},
                                                          {"firstname", s->text(2)},
                                                          {"idNumber", s->text(3)},
                                                          {"educmasterNumber", json::textOrNull(s->optText(4))},
                                                          {"parents", parents}}}});
}

http::Response attachStudent(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto parentId = ctx.idParam("parentId");
    auto tz = core::schoolTimezone(ctx.db, schoolId);
    // The parent must already have a child in this school; an account known only elsewhere is not
    // found.
    auto parent = ctx.db.one(kParentRow, {schoolId, parentId});
    if (!parent) throw notFound("Parent introuvable.");
    auto s = studentByNumber(ctx, "studentNumber", json::requireString(ctx.body(), "studentNumber"));
    if (!s) throw notFound(kNoStudent);
    std::string message;
    // When already linked, only a message is returned and nothing is written.
    if (ctx.db.one(kLinked, {s->integer(0), parentId})) {
        message = "Élève déjà rattaché.";
    } else {
        // The new link starts with the parent's effective flag in this school; null or false
        // stores 0.
        auto flag = parentJson(ctx.db, schoolId, *parent, tz).at("hasSmartphone");
        ctx.db.exec(kAttach, {s->integer(0), parentId, std::int64_t{flag.is_bool() && flag.as_bool()}, ctx.now});
        message = s->text(1) + " " + s->text(2) + " a été rattaché à " + parent->text(1) + " " + parent->text(2) + ".";
    }
    // The answer carries the refreshed list of children.
    return http::ok(json::object{{"message", message}, {"students", childrenOf(ctx.db, schoolId, parentId)}});
}

http::Response createParent(http::Context& ctx) {
    const auto& b = ctx.body();
    auto s = studentByNumber(ctx, "studentNumber", json::requireString(b, "studentNumber"));
    if (!s) throw notFound(kNoStudent);
    auto parent = readParent(b);
    // When readParent gives no value, the NPI message is returned.
    if (!parent) throw unprocessable("Le NPI doit contenir exactement 10 chiffres", "npiNumber");
    // linked.created tells a new account from an existing one.
    auto linked = linkParent(ctx.db, ctx.schoolId(), s->integer(0), *parent, ctx.now);
    // A new account has no password: its owner chooses one through the mailed link.
    if (linked.created)
        sessions::mailFirstPasswordLink(ctx, linked.userId);
    return http::created(json::object{
        {"id", json::id(linked.userId)},
        {"message", std::string(linked.created ? "Parent enregistré et rattaché à " : "Parent existant rattaché à ") +
                        s->text(1) + " " + s->text(2) + "."}});
}

}  // namespace

void registerDirectoryRoutes(http::Router& r) {
    // Staff roles read the lists and exports; enrolment roles manage parents.
    const auto staff = http::schoolRoles("schoolId", access::StaffRoles);
    const auto enrolment = http::schoolRoles("schoolId", kRegistrationWriteRoles);
    r.get("/api/schools/{schoolId}/student-list", staff, listStudents);
    r.get("/api/schools/{schoolId}/student-list/export", staff, exportClass);
    r.get("/api/schools/{schoolId}/student-list/export-all", staff, exportSchool);
    r.get("/api/schools/{schoolId}/parents", enrolment, listParents);
    r.post("/api/schools/{schoolId}/parents", enrolment, createParent);
    r.post("/api/schools/{schoolId}/parents/{parentId}/students", enrolment, attachStudent);
    r.get("/api/schools/{schoolId}/students/search", enrolment, searchStudent);
    // The path has no school, so fusedRoles gates the route and updateParent checks each school in
    // turn.
    r.patch("/api/parents/{id}",
            http::fusedRoles(kRegistrationWriteRoles, "enrolment roles in a school of one of the parent's children"),
            updateParent);
}

}  // namespace norbela::enrolment
