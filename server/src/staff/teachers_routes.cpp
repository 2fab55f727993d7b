// The teacher list of a school, identity and course edits, the platform user search and the
// registration of a teacher.
#include <map>
#include <regex>

#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "staff/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::staff {
namespace {

// Message of the 403 that updateTeacher raises when a caller who is not a platform administrator
// asks to change the e-mail of an account that fails the kEmailEditableByStaff condition.
constexpr const char* kEmailLocked =
    "L'adresse e-mail de ce compte ne peut être modifiée que par son titulaire, depuis son profil : le compte "
    "est déjà activé ou utilisé ailleurs sur Norbela.";

// Columns 0 to 10 are read by index in rowJson. Column 9 is the contract type, taking an active
// contract before a draft, then the newest by created_at and then by id. Column 10 is the shared
// e-mail condition, which relies on the aliases u and m used here. Only active memberships that
// hold ROLE_TEACHER and are attached to school $1 and year $2 are listed.
const std::string kListBase =
    std::string("SELECT m.id, u.firstname, u.lastname, u.email, u.phone, u.npi, p.ifu, p.ifu_is_commercial, st.created_at, "
                "(SELECT c.type FROM teacher_contracts c WHERE c.membership_id = m.id AND c.status IN ('active', 'draft') "
                " ORDER BY CASE c.status WHEN 'active' THEN 0 ELSE 1 END, c.created_at DESC, c.id DESC LIMIT 1), "
                "CASE WHEN ") + kEmailEditableByStaff + " THEN 1 ELSE 0 END "
    "FROM school_teachers st JOIN memberships m ON m.id = st.membership_id JOIN users u ON u.id = m.user_id "
    "LEFT JOIN teacher_profiles p ON p.user_id = u.id "
    "WHERE st.school_id = $1 AND st.academic_year_id = $2 AND m.status = 'active' "
    "AND EXISTS (SELECT 1 FROM membership_roles r WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER')";
// Always $3, because listTeachers appends it before any course clause. The needle is matched
// against "first last", "last first", the e-mail (empty when null) and the NPI. The NPI is not
// lower-cased, which only matters for letters.
constexpr const char* kSearchClause =
    " AND (LOWER(u.firstname || ' ' || u.lastname) LIKE $3 ESCAPE '\\' OR LOWER(u.lastname || ' ' || u.firstname) "
    "LIKE $3 ESCAPE '\\' OR LOWER(COALESCE(u.email, '')) LIKE $3 ESCAPE '\\' OR COALESCE(u.npi, '') LIKE $3 ESCAPE '\\')";
// %d is filled with the next parameter number: $3 without a search, $4 with one.
constexpr const char* kCourseClause =
    " AND EXISTS (SELECT 1 FROM teacher_courses tc WHERE tc.membership_id = m.id AND tc.course_id = $%d)";
// m.id ends the order so that teachers with equal names keep a stable order.
constexpr const char* kListOrder = " ORDER BY LOWER(u.lastname), LOWER(u.firstname), m.id";
// Every course of every teacher of the school and year, in one query grouped in memory by
// membership. The search and course filters do not apply here, so it may hold teachers that the
// main query drops.
constexpr const char* kListCourses =
    "SELECT tc.membership_id, c.id, c.name FROM school_teachers st JOIN teacher_courses tc ON tc.membership_id = "
    "st.membership_id JOIN courses c ON c.id = tc.course_id WHERE st.school_id = $1 AND st.academic_year_id = $2 "
    "ORDER BY c.name";
// Column 7 is true while the owner has not chosen a password; updateTeacher uses it to decide
// whether to mail a new link.
constexpr const char* kUserOfMembership =
    "SELECT u.id, u.firstname, u.lastname, u.email, u.phone, p.ifu, p.ifu_is_commercial, u.password_hash IS NULL "
    "FROM memberships m "
    "JOIN users u ON u.id = m.user_id LEFT JOIN teacher_profiles p ON p.user_id = u.id WHERE m.id = $1";
// Excludes the user being edited, so keeping his own address is not a conflict.
constexpr const char* kEmailTaken = "SELECT 1 FROM users WHERE email = $1 AND id <> $2";
constexpr const char* kUpdateUser = "UPDATE users SET firstname = $2, lastname = $3, email = $4, phone = $5 WHERE id = $1";
// Creates an empty profile row so that kUpdateIfu has a row to update; an existing row is left
// untouched.
constexpr const char* kEnsureProfile =
    "INSERT INTO teacher_profiles (user_id, updated_at) VALUES ($1, $2) ON CONFLICT (user_id) DO NOTHING";
constexpr const char* kUpdateIfu =
    "UPDATE teacher_profiles SET ifu = $2, ifu_is_commercial = $3, updated_at = $4 WHERE user_id = $1";
// Returns the distinct role codes of all the caller's active memberships, across every school.
constexpr const char* kCallerSchools =
    "SELECT DISTINCT r.role FROM memberships m JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.user_id = $1 AND m.status = 'active'";
// Ends with WHERE; searchUser appends the NPI or e-mail condition. Column 9 is the user id.
constexpr const char* kFindUserForSearch =
    "SELECT u.firstname, u.lastname, u.email, u.phone, u.npi, p.education_level, p.diploma, p.subjects, "
    "p.years_of_experience, u.id FROM users u LEFT JOIN teacher_profiles p ON p.user_id = u.id WHERE ";

// Maps a kListBase row. createdAt comes from column 8, out of order. ifuIsCommercial is null when
// the teacher has no profile or the flag is null.
json::object rowJson(const store::Row& r, json::array courses) {
    auto first = r.text(1), last = r.text(2);
    return json::object{{"id", json::id(r.integer(0))},
                        {"firstname", first},
                        {"lastname", last},
                        {"fullname", json::trim(first + " " + last)},
                        {"email", r.text(3)},
                        {"phone", r.text(4)},
                        {"npi", r.text(5)},
                        {"ifu", json::textOrNull(r.optText(6))},
                        {"ifuIsCommercial", r.isNull(7) ? json::value(nullptr) : json::value(r.boolean(7))},
                        {"courses", std::move(courses)},
                        {"contractType", json::textOrNull(r.optText(9))},
                        {"emailEditable", r.boolean(10)},
                        {"createdAt", json::isoTime(r.integer(8))}};
}

// Builds the list query step by step, numbering each parameter after those already pushed. The
// courses are loaded first and each array is moved into its row, which leaves that map entry empty
// afterwards.
http::Response listTeachers(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = yearFromQuery(ctx);
    std::string sql = kListBase;
    store::Params params{schoolId, year.id};
    auto search = ctx.query("search");
    // A search of only spaces is ignored. The 100-character limit is checked on the untrimmed
    // text, in bytes.
    if (search && !json::trim(*search).empty()) {
        if (search->size() > 100) throw badRequest("Recherche trop longue (100 caractères au plus).");
        sql += kSearchClause;
        params.push_back(store::likeContains(json::lower(json::trim(*search))));
    }
    if (auto courseId = ctx.queryId("courseId")) {
        // 200 bytes hold kCourseClause with any realistic parameter number.
        char clause[200];
        // Example: with a search, params holds 3 entries, so the clause reads tc.course_id = $4.
        std::snprintf(clause, sizeof clause, kCourseClause, static_cast<int>(params.size() + 1));
        sql += clause;
        params.push_back(*courseId);
    }
    sql += kListOrder;
    std::map<std::int64_t, json::array> courses;
    for (const auto& c : ctx.db.query(kListCourses, {schoolId, year.id}).rows)
        courses[c.integer(0)].push_back(json::object{{"id", json::id(c.integer(1))}, {"name", c.text(2)}});
    json::array items;
    for (const auto& r : ctx.db.query(sql, params).rows) {
        auto it = courses.find(r.integer(0));
        items.push_back(rowJson(r, it == courses.end() ? json::array{} : std::move(it->second)));
    }
    // The total is the number of rows returned after the filters; nothing is paged.
    auto total = static_cast<std::int64_t>(items.size());
    return http::ok(json::object{{"items", std::move(items)},
                                 {"total", total},
                                 {"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}}});
}

// An absent field keeps the stored value and an empty one is refused. The limit counts bytes, so
// accented letters use up more of it.
std::string nameField(const json::object& b, const char* field, const std::string& current, const char* label) {
    auto v = json::optString(b, field);
    if (!v) return current;
    if (v->empty()) throw unprocessable(std::string("Le ") + label + " est obligatoire.", field);
    if (v->size() > 100) throw unprocessable(std::string("Le ") + label + " est trop long (100 caractères au plus).", field);
    return *v;
}

// A partial update: each field missing from the body keeps its stored value. The answered record
// is for the current year, whatever year the client is showing.
http::Response updateTeacher(http::Context& ctx) {
    auto membershipId = ctx.idParam("id");
    const auto& acc = *ctx.school;
    auto schoolId = acc.schoolId;
    const auto& b = ctx.body();
    auto u = ctx.db.one(kUserOfMembership, {membershipId});
    if (!u) throw notFound("Enseignant introuvable.");
    auto userId = u->integer(0);
    auto firstname = nameField(b, "firstname", u->text(1), "prénom");
    auto lastname = nameField(b, "lastname", u->text(2), "nom");
    auto email = u->text(3);
    bool emailChanged = false;
    // The address is lower-cased before the comparison, so a change of case only is not treated as
    // a change. A platform administrator skips the editability check.
    if (auto e = json::optString(b, "email")) {
        auto lowered = json::lower(*e);
        if (lowered != email) {
            // The sign-in e-mail is where password links go: the school may change it only on an account
            // it holds alone and whose owner has not chosen a password yet.
            if (!acc.admin && !emailEditableByStaff(ctx.db, userId, schoolId))
                throw forbidden(kEmailLocked);
            if (!emailShape(lowered)) throw unprocessable("Adresse e-mail invalide.", "email");
            if (ctx.db.one(kEmailTaken, {lowered, userId}))
                throw conflict("Cette adresse e-mail est déjà utilisée par un autre compte.");
            email = lowered;
            emailChanged = true;
        }
    }
    auto phone = u->text(4);
    // An empty phone fails normalisation as well, so the number cannot be cleared through this
    // route.
    if (auto p = json::optString(b, "phone")) {
        auto n = normalisePhone(*p);
        if (!n) throw unprocessable("Le numéro doit commencer par 01 suivi de 8 chiffres.", "phone");
        phone = *n;
    }
    // The IFU is the teacher's tax identity: only a founder or a director of the school may change it.
    bool ifuGiven = b.contains("ifu") || b.contains("ifuIsCommercial");
    if (ifuGiven) {
        auto ifu = json::optString(b, "ifu");
        if (ifu && ifu->empty()) ifu.reset();
        std::optional<bool> kind = b.contains("ifuIsCommercial") ? json::optBool(b, "ifuIsCommercial")
                                                                  : (u->isNull(6) ? std::nullopt : std::optional<bool>(u->boolean(6)));
        if (!b.contains("ifu")) ifu = u->optText(5);
        std::optional<bool> storedKind = u->isNull(6) ? std::nullopt : std::optional<bool>(u->boolean(6));
        // The role check runs only when the values really differ. Example: {"ifu":""} on a profile
        // whose ifu is null changes nothing, so any teacher-admin role passes.
        bool changes = ifu != u->optText(5) || kind != storedKind;
        if (changes) {
            if (!(acc.roles & (access::Founder | access::Director)))
                throw forbidden("Seul un fondateur ou un directeur peut modifier l'IFU.");
            // A cleared IFU (nullopt) skips the shape check.
            static const std::regex shape("[0-9A-Za-z]{13}");
            if (ifu && !std::regex_match(*ifu, shape))
                throw unprocessable("L'IFU doit compter exactement 13 caractères (chiffres ou lettres).", "ifu");
            ctx.db.exec(kEnsureProfile, {userId, ctx.now});
            // The commercial flag is stored as 0 or 1, or null when unknown.
            ctx.db.exec(kUpdateIfu, {userId, store::optText(ifu),
                                     kind ? store::Param{std::int64_t{*kind}} : store::Param{nullptr}, ctx.now});
        }
    }
    // Users is always written, even when the body changed nothing.
    ctx.db.exec(kUpdateUser, {userId, firstname, lastname, email, phone});
    // A corrected address gets a fresh link to choose the password; links sent to the old one close.
    if (emailChanged && u->boolean(7))
        sessions::mailFirstPasswordLink(ctx, userId);
    auto year = currentYear(ctx.db);
    return http::ok(json::object{{"message", "Informations mises à jour avec succès"},
                                 {"teacher", teacherJson(ctx.db, membershipId, year.id)}});
}

// The body must carry courseIds. The list read from it replaces the teacher's whole course set.
http::Response setTeacherCourses(http::Context& ctx) {
    auto membershipId = ctx.idParam("id");
    const auto& b = ctx.body();
    if (!b.contains("courseIds")) throw unprocessable("Le champ « courseIds » est obligatoire.", "courseIds");
    setCourses(ctx, membershipId, readIdList(b, "courseIds"));
    auto year = currentYear(ctx.db);
    return http::ok(json::object{{"message", "Matières mises à jour"}, {"teacher", teacherJson(ctx.db, membershipId, year.id)}});
}

// Looks up one platform user by exact NPI or e-mail, for the roles that may add teachers, and answers
// only what the wizard needs: the names, the identifier typed, the other one masked, no phone, and the
// teacher profile.
http::Response searchUser(http::Context& ctx) {
    // Roles from every school are merged, so a teacher-admin role in any school opens the search,
    // as the route's fusedRoles also demands.
    access::RoleSet roles = 0;
    for (const auto& r : ctx.db.query(kCallerSchools, {ctx.userId()}).rows) roles |= access::roleFromCode(r.text(0));
    if (!access::isAdmin(ctx) && !(roles & TeacherAdminRoles))
        throw forbidden("Seule la direction d'un établissement peut rechercher un utilisateur.");
    // Ten digits search by NPI. Anything else must look like an e-mail, compared in lower case.
    // Otherwise the answer is 422.
    auto identifier = json::trim(ctx.query("identifier").value_or(""));
    static const std::regex npi("[0-9]{10}");
    std::optional<store::Row> row;
    bool byNpi = std::regex_match(identifier, npi);
    if (byNpi) {
        row = ctx.db.one(std::string(kFindUserForSearch) + "u.npi = $1", {identifier});
    } else if (emailShape(json::lower(identifier))) {
        row = ctx.db.one(std::string(kFindUserForSearch) + "u.email = $1", {json::lower(identifier)});
    } else {
        throw unprocessable("Saisissez un NPI (10 chiffres) ou une adresse e-mail.", "identifier");
    }
    // An unknown user answers 200 with found false, not 404.
    if (!row) return http::ok(json::object{{"found", false}, {"user", nullptr}});
    json::value profile = nullptr;
    // A profile counts only when its education level is set. A profile row whose level is null
    // answers null.
    if (!row->isNull(5))
        profile = json::object{{"educationLevel", json::textOrNull(row->optText(5))},
                               {"diploma", json::textOrNull(row->optText(6))},
                               {"subjects", json::textOrNull(row->optText(7))},
                               {"yearsOfExperience", row->isNull(8) ? json::value(nullptr) : json::value(row->integer(8))}};
    json::value email = nullptr, npiValue = nullptr;
    // The identifier that was typed is shown in full and the other one is masked. An empty stored
    // e-mail answers null.
    if (!row->text(2).empty()) email = byNpi ? maskEmail(row->text(2)) : row->text(2);
    // Example of the NPI mask: "1234567890" -> "12******90". An NPI shorter than 4 characters
    // answers null.
    if (auto n = row->optText(4); n && n->size() >= 4)
        npiValue = byNpi ? *n : n->substr(0, 2) + "******" + n->substr(n->size() - 2);
    return http::ok(json::object{{"found", true},
                                 {"user", json::object{{"id", json::id(row->integer(9))},
                                                       {"firstname", row->text(0)},
                                                       {"lastname", row->text(1)},
                                                       {"email", email},
                                                       {"phone", nullptr},
                                                       {"npi", npiValue},
                                                       {"teacherProfile", profile}}}});
}

}  // namespace

// Checks every field before anything is written, so a bad body is refused before enrolTeacher
// runs.
TeacherInput readTeacherInput(const json::object& b) {
    TeacherInput in;
    in.firstname = json::requireString(b, "firstname");
    in.lastname = json::requireString(b, "lastname");
    // Sizes count bytes; the error names lastname even when only the first name is too long.
    if (in.firstname.size() > 100 || in.lastname.size() > 100)
        throw unprocessable("Le prénom et le nom comptent 100 caractères au plus.", "lastname");
    // E-mail and NPI: both for a new account; either one names an existing account (the wizard sends
    // the identifier it searched with, since the search shows the other one masked).
    in.email = json::lower(json::optString(b, "email").value_or(""));
    in.npi = json::optString(b, "npi").value_or("");
    // Only one of the two identifiers is required here. Whether a new account needs both is left
    // to enrolTeacher.
    if (in.email.empty() && in.npi.empty()) throw unprocessable("Le NPI et l'adresse e-mail sont obligatoires.", "npi");
    if (!in.email.empty() && !emailShape(in.email)) throw unprocessable("Adresse e-mail invalide.", "email");
    auto phone = json::optString(b, "phone").value_or("");
    if (!phone.empty()) {
        auto n = normalisePhone(phone);
        if (!n) throw unprocessable("Le numéro doit commencer par 01 suivi de 8 chiffres.", "phone");
        in.phone = *n;
    }
    static const std::regex npi("[0-9]{10}");
    if (!in.npi.empty() && !std::regex_match(in.npi, npi))
        throw unprocessable("Le NPI doit compter exactement 10 chiffres.", "npi");
    // Default values: level "bac", diploma "-", subjects "-", and 0 years of experience.
    in.educationLevel = json::optString(b, "educationLevel").value_or("bac");
    if (!validEducationLevel(in.educationLevel)) throw unprocessable("Niveau d'études inconnu.", "educationLevel");
    in.diploma = json::optString(b, "diploma").value_or("-");
    in.subjects = json::optString(b, "subjects").value_or("-");
    if (in.diploma.size() > 300 || in.subjects.size() > 500)
        throw unprocessable("Le diplôme ou les matières sont trop longs.", "subjects");
    in.yearsOfExperience = json::optInteger(b, "yearsOfExperience").value_or(0);
    if (in.yearsOfExperience < 0 || in.yearsOfExperience > 60)
        throw unprocessable("Les années d'expérience vont de 0 à 60.", "yearsOfExperience");
    in.birthDate = json::optString(b, "birthDate");
    // Empty strings for the optional fields become absent values, so they are stored as missing
    // rather than blank.
    if (in.birthDate && in.birthDate->empty()) in.birthDate.reset();
    if (in.birthDate && !isoDate(*in.birthDate)) throw unprocessable("Date de naissance invalide.", "birthDate");
    in.gender = json::optString(b, "gender");
    if (in.gender && in.gender->empty()) in.gender.reset();
    if (in.gender && *in.gender != "male" && *in.gender != "female") throw unprocessable("Genre inconnu.", "gender");
    in.address = json::optString(b, "address");
    if (in.address && in.address->empty()) in.address.reset();
    if (in.address && in.address->size() > 300) throw unprocessable("L'adresse est trop longue.", "address");
    return in;
}

namespace {
// The teacher input and the contract, read against the school's own date, are both checked before
// enrolTeacher writes. A draft contract is created only when a contract type was given. The
// teacher always joins the current year.
http::Response registerTeacher(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto in = readTeacherInput(b);
    auto contract = readContract(b, core::schoolToday(ctx.db, schoolId, ctx.now));
    auto year = currentYear(ctx.db);
    auto e = enrolTeacher(ctx, schoolId, year.id, in);
    json::value reference = nullptr;
    if (contract) reference = createDraftContract(ctx, schoolId, e.membershipId, year.id, *contract);
    json::array unknown;
    for (auto& u : e.unknownSubjects) unknown.emplace_back(u);
    return http::created(json::object{
        {"isNewUser", e.isNewUser},
        {"unknownSubjects", std::move(unknown)},
        {"message", e.isNewUser ? "Enseignant enregistré. Les identifiants ont été envoyés par email."
                                : "Enseignant ajouté à l'établissement."},
        {"contractReference", reference},
        {"teacher", teacherJson(ctx.db, e.membershipId, year.id)}});
}
}  // namespace

// The list is open to all staff roles, while changes need TeacherAdminRoles. The
// /api/teachers/{id} routes find the school through teacherSchool, so roles are checked in the
// school owning the membership. An id that is not a teacher's membership answers "Enseignant
// introuvable.".
void registerTeacherRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/teachers", http::schoolRoles("schoolId", access::StaffRoles), listTeachers,
          http::kKeptAnswer);
    r.post("/api/schools/{schoolId}/register-teacher", http::schoolRoles("schoolId", TeacherAdminRoles), registerTeacher);
    const auto teacher = http::recordRoles("id", teacherSchool, "Enseignant introuvable.", TeacherAdminRoles);
    r.put("/api/teachers/{id}", teacher, updateTeacher);
    r.put("/api/teachers/{id}/courses", teacher, setTeacherCourses);
    r.get("/api/users/search", http::fusedRoles(TeacherAdminRoles, "a role of the group in any of the caller's schools"),
          searchUser);
}

}  // namespace norbela::staff
