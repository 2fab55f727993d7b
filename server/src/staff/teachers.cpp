/*
 * Validates teacher input such as phones, e-mails, dates, contract fields and course lists, enrols
 * a teacher in a school for an academic year, and reads a teacher back as JSON. enrolTeacher
 * reuses an account found by NPI or e-mail or creates one, adds a profile once, grants the teacher
 * role, attaches the membership to the year, links courses matched from the free-text subjects,
 * and queues mails and a notification. Mails are never sent inline: they are handed to
 * ctx.afterCommit. createDraftContract and setCourses run on the same ctx.db and are called
 * separately after enrolment.
 */
#include "staff/teachers.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "auth/access.hpp"
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "common/outbox.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::staff {
namespace {

constexpr const char* kYearById = "SELECT id, label FROM academic_years WHERE id = $1";
// Prefers a year flagged in progress, then the latest start year, so it yields a year even when
// none is in progress.
constexpr const char* kCurrentYear =
    "SELECT id, label FROM academic_years ORDER BY in_progress DESC, start_year DESC LIMIT 1";
constexpr const char* kUserByNpi = "SELECT id, email, npi FROM users WHERE npi = $1";
constexpr const char* kUserByEmail = "SELECT id, email, npi FROM users WHERE email = $1";
constexpr const char* kInsertUser =
    "INSERT INTO users (email, npi, firstname, lastname, phone, password_hash, is_admin, created_at) "
    "VALUES ($1, $2, $3, $4, $5, NULL, 0, $6) RETURNING id";
// This and kFillPhone write only into an empty column (NULL NPI, '' phone), so enrolment never
// overwrites what an existing account already holds.
constexpr const char* kFillNpi = "UPDATE users SET npi = $2 WHERE id = $1 AND npi IS NULL";
constexpr const char* kFillPhone = "UPDATE users SET phone = $2 WHERE id = $1 AND phone = ''";
constexpr const char* kProfileExists = "SELECT 1 FROM teacher_profiles WHERE user_id = $1";
constexpr const char* kInsertProfile =
    "INSERT INTO teacher_profiles (user_id, education_level, diploma, subjects, years_of_experience, birth_date, "
    "gender, address, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
constexpr const char* kAttached = "SELECT 1 FROM school_teachers WHERE membership_id = $1 AND academic_year_id = $2";
constexpr const char* kAttach =
    "INSERT INTO school_teachers (membership_id, school_id, academic_year_id, created_at) VALUES ($1, $2, $3, $4)";
constexpr const char* kCourseExists = "SELECT 1 FROM courses WHERE id = $1";
constexpr const char* kClearCourses = "DELETE FROM teacher_courses WHERE membership_id = $1";
constexpr const char* kAddCourse = "INSERT INTO teacher_courses (membership_id, course_id) VALUES ($1, $2)";
// ON CONFLICT lets enrolment add links on top of existing ones without failing; kAddCourse has no
// such clause and is only used after kClearCourses.
constexpr const char* kKeepCourse =
    "INSERT INTO teacher_courses (membership_id, course_id) VALUES ($1, $2) ON CONFLICT DO NOTHING";
constexpr const char* kAllCourses = "SELECT id, name FROM courses";
// Ordering by length first keeps numeric order past four digits: "CTR-2024-10000" sorts above
// "CTR-2024-9999", which plain text order would not.
constexpr const char* kLastContractRef =
    "SELECT reference FROM teacher_contracts WHERE school_id = $1 AND reference LIKE $2 ORDER BY LENGTH(reference) DESC, "
    "reference DESC LIMIT 1";
constexpr const char* kInsertContract =
    "INSERT INTO teacher_contracts (school_id, membership_id, academic_year_id, reference, type, status, start_date, "
    "salary, paid_months, created_by, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, 'draft', $6, $7, $8, $9, $10, $10)";
constexpr const char* kTeacherSchool =
    "SELECT m.school_id FROM memberships m WHERE m.id = $1 AND EXISTS (SELECT 1 FROM membership_roles r "
    "WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER')";
// Column positions are read by index in teacherJson: 8 is the year attachment date, falling back
// to the membership date; 9 is the contract type, active before draft then newest; 10 is the
// e-mail-editable flag built from kEmailEditableByStaff.
const std::string kTeacherRow =
    std::string("SELECT m.id, u.firstname, u.lastname, u.email, u.phone, u.npi, p.ifu, p.ifu_is_commercial, "
                "COALESCE((SELECT st.created_at FROM school_teachers st WHERE st.membership_id = m.id AND "
                "st.academic_year_id = $2), m.created_at), "
                "(SELECT c.type FROM teacher_contracts c WHERE c.membership_id = m.id AND c.status IN ('active', 'draft') "
                " ORDER BY CASE c.status WHEN 'active' THEN 0 ELSE 1 END, c.created_at DESC, c.id DESC LIMIT 1), "
                "CASE WHEN ") + kEmailEditableByStaff + " THEN 1 ELSE 0 END "
    "FROM memberships m JOIN users u ON u.id = m.user_id LEFT JOIN teacher_profiles p ON p.user_id = u.id "
    "WHERE m.id = $1";
// $1 is the user and $2 the school; a row exists only if the user has a membership at that school
// and the shared condition holds.
const std::string kEmailEditable = std::string("SELECT 1 FROM users u JOIN memberships m ON m.user_id = u.id AND "
                                               "m.school_id = $2 WHERE u.id = $1 AND ") + kEmailEditableByStaff;
constexpr const char* kAccountOwner = "SELECT firstname, email FROM users WHERE id = $1";
constexpr const char* kCallerName = "SELECT firstname, lastname FROM users WHERE id = $1";
constexpr const char* kTeacherCourses =
    "SELECT c.id, c.name FROM teacher_courses tc JOIN courses c ON c.id = tc.course_id WHERE tc.membership_id = $1 "
    "ORDER BY c.name";
constexpr const char* kSchoolName = "SELECT name FROM schools WHERE id = $1";

// m must be 1 to 12. Gregorian leap rule: 2024 and 2000 give 29 for February, 1900 gives 28.
int daysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return d[m - 1];
}

}  // namespace

// Only digits and the separators space, plus, hyphen and dot are allowed; any other character
// rejects. "+229 01 23 45 67 89" gives 13 digits starting 229, which are cut to "0123456789", then
// returned as "2290123456789"; a bare "0123456789" gives the same result.
std::optional<std::string> normalisePhone(const std::string& raw) {
    std::string digits;
    for (char c : raw) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != ' ' && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    if (digits.size() == 13 && digits.rfind("229", 0) == 0) digits = digits.substr(3);
    if (digits.size() != 10 || digits.rfind("01", 0) != 0) return std::nullopt;
    return "229" + digits;
}

// Requires exactly one @, no whitespace, and a dot in the domain with text on both sides; 254
// characters at most.
bool emailShape(const std::string& e) {
    static const std::regex shape(R"([^\s@]+@[^\s@]+\.[^\s@]+)");
    return e.size() <= 254 && std::regex_match(e, shape);
}

// Checks a real calendar day, not only the shape: "2023-02-29" fails, "2024-02-29" passes. stoi
// cannot fail because the regex admits only digits.
bool isoDate(const std::string& d) {
    static const std::regex shape(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(d, m, shape)) return false;
    int y = std::stoi(m[1]), mo = std::stoi(m[2]), da = std::stoi(m[3]);
    return y >= 1900 && y <= 2200 && mo >= 1 && mo <= 12 && da >= 1 && da <= daysIn(y, mo);
}

// A missing id is a not-found error, unlike currentYear which reports a configuration problem.
Year yearById(store::Connection& db, std::int64_t id) {
    auto r = db.one(kYearById, {id});
    if (!r) throw notFound("Année scolaire introuvable.");
    return {r->integer(0), r->text(1)};
}

Year currentYear(store::Connection& db) {
    auto r = db.one(kCurrentYear);
    if (!r) throw unprocessable("Aucune année scolaire n'est configurée.");
    return {r->integer(0), r->text(1)};
}

// An explicit yearId query parameter wins; without it the current year is used.
Year yearFromQuery(http::Context& ctx) {
    if (auto id = ctx.queryId("yearId")) return yearById(ctx.db, *id);
    return currentYear(ctx.db);
}

// Unknown codes come back unchanged; the codes must stay in step with validEducationLevel.
std::string educationLevelLabel(const std::string& code) {
    if (code == "bac") return "BAC";
    if (code == "bac+2") return "BAC+2";
    if (code == "licence") return "Licence (BAC+3)";
    if (code == "master") return "Master (BAC+5)";
    if (code == "doctorat") return "Doctorat";
    return code;
}

bool validEducationLevel(const std::string& code) {
    return code == "bac" || code == "bac+2" || code == "licence" || code == "master" || code == "doctorat";
}

std::string genderLabel(const std::string& code) {
    if (code == "male") return "Masculin";
    if (code == "female") return "Féminin";
    return code;
}

// The fallback wording is placed into mail and notification sentences, so it reads as a noun
// phrase.
std::string schoolName(store::Connection& db, std::int64_t schoolId) {
    auto r = db.one(kSchoolName, {schoolId});
    return r ? r->text(0) : std::string("l'établissement");
}

// The outbox handle and the mail are captured by value, so the deferred lambda does not depend on
// this call's locals.
void mailAfterCommit(http::Context& ctx, const std::string& to, const std::string& subject, const std::string& text) {
    auto outbox = ctx.services.outbox;
    Mail m{to, subject, text};
    ctx.afterCommit([outbox, m] { outbox->send(m); });
}

// No contractType or an empty one means no contract, which is why nullopt is returned rather than
// an error. A missing or empty startDate becomes today.
std::optional<ContractRequest> readContract(const json::object& body, const std::string& today) {
    auto type = json::optString(body, "contractType");
    if (!type || type->empty()) return std::nullopt;
    if (*type != "permanent" && *type != "vacataire" && *type != "ape")
        throw unprocessable("Type de contrat inconnu : permanent, vacataire ou ape.", "contractType");
    ContractRequest c;
    c.type = *type;
    c.startDate = json::optString(body, "startDate").value_or(today);
    if (c.startDate.empty()) c.startDate = today;
    if (!isoDate(c.startDate)) throw unprocessable("La date de début du contrat est invalide.", "startDate");
    // Salary and paid months are read only for permanent contracts; for other types they are
    // ignored.
    if (c.type == "permanent") {
        c.salary = json::optAmount(body, "salary", "Salaire mensuel", json::AmountTexts::Accepted);
        if (auto it = body.find("paidMonths"); it != body.end() && !it->value().is_null()) {
            if (!it->value().is_array()) throw badRequest("Le champ « paidMonths » doit être une liste de mois.", "paidMonths");
            std::set<int> seen;
            for (const auto& m : it->value().as_array()) {
                if (!m.is_int64() || m.as_int64() < 1 || m.as_int64() > 12)
                    throw unprocessable("Les mois payés sont des nombres de 1 à 12.", "paidMonths");
                // Duplicates are dropped and first-seen order is kept: [3, 1, 3] gives [3, 1].
                if (seen.insert(static_cast<int>(m.as_int64())).second) c.paidMonths.push_back(static_cast<int>(m.as_int64()));
            }
        }
    }
    return c;
}

// References are numbered per school and per start year. If the last reference is "CTR-2024-0042",
// the tail "0042" gives 43 and "CTR-2024-0043". A non-numeric tail restarts at 1. Numbers are
// padded to four digits and grow wider beyond 9999. The status is fixed to 'draft' in SQL, and the
// created and updated times share $10.
std::string createDraftContract(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId,
                                std::optional<std::int64_t> yearId, const ContractRequest& c) {
    std::string prefix = "CTR-" + c.startDate.substr(0, 4) + "-";
    std::int64_t next = 1;
    if (auto last = ctx.db.one(kLastContractRef, {schoolId, prefix + "%"})) {
        auto tail = last->text(0).substr(prefix.size());
        if (!tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos) next = std::stoll(tail) + 1;
    }
    char num[16];
    std::snprintf(num, sizeof num, "%04lld", static_cast<long long>(next));
    std::string reference = prefix + num;
    std::string months;
    // Paid months are stored as comma-separated text such as "3,1", or NULL when there are none.
    for (int m : c.paidMonths) months += (months.empty() ? "" : ",") + std::to_string(m);
    ctx.db.exec(kInsertContract, {schoolId, membershipId, yearId ? store::Param{*yearId} : store::Param{nullptr}, reference,
                                  c.type, c.startDate, c.salary ? store::Param{*c.salary} : store::Param{nullptr},
                                  months.empty() ? store::Param{nullptr} : store::Param{months}, ctx.userId(), ctx.now});
    return reference;
}

Enrolment enrolTeacher(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const TeacherInput& in) {
    auto& db = ctx.db;
    auto byNpi = in.npi.empty() ? std::nullopt : db.one(kUserByNpi, {in.npi});
    auto byEmail = in.email.empty() ? std::nullopt : db.one(kUserByEmail, {in.email});
    // An NPI and an e-mail that resolve to two different accounts cannot be merged, so enrolment
    // stops before any write.
    if (byNpi && byEmail && byNpi->integer(0) != byEmail->integer(0))
        throw conflict("Le NPI " + in.npi + " et l'adresse e-mail " + in.email +
                       " appartiennent à deux comptes différents. Vérifiez les informations saisies.");
    // An e-mail match whose account holds another NPI is refused; an account with a NULL NPI is
    // accepted and filled by kFillNpi.
    if (!byNpi && byEmail && !in.npi.empty() && !byEmail->isNull(2) && byEmail->text(2) != in.npi)
        throw conflict("L'adresse e-mail " + in.email + " appartient à un compte dont le NPI est différent.");
    Enrolment e;
    if (byNpi || byEmail) {
        // The NPI match wins when both lookups found the same account.
        e.userId = (byNpi ? byNpi : byEmail)->integer(0);
        if (!in.npi.empty()) db.exec(kFillNpi, {e.userId, in.npi});
        if (!in.phone.empty()) db.exec(kFillPhone, {e.userId, in.phone});
    } else {
        // Only a new account needs both fields; the row is created with no password hash.
        if (in.email.empty()) throw unprocessable("L'adresse e-mail est obligatoire.", "email");
        if (in.npi.empty()) throw unprocessable("Le NPI est obligatoire.", "npi");
        e.userId = db.query(kInsertUser, {in.email, in.npi, in.firstname, in.lastname, in.phone, ctx.now}).first().integer(0);
        e.isNewUser = true;
    }
    // A profile is written only the first time; later enrolments do not update an existing
    // profile.
    if (!db.one(kProfileExists, {e.userId}))
        db.exec(kInsertProfile, {e.userId, in.educationLevel, in.diploma, in.subjects, in.yearsOfExperience,
                                 store::optText(in.birthDate), store::optText(in.gender), store::optText(in.address), ctx.now});
    // Returns the membership id used for the year attachment and course links.
    e.membershipId = access::grantSchoolRoles(db, e.userId, schoolId, access::Teacher, ctx.now);
    // A second attachment for the same year is a conflict. This check comes after the account,
    // profile and role writes above.
    if (db.one(kAttached, {e.membershipId, yearId}))
        throw conflict("Cet enseignant fait déjà partie de l'établissement pour cette année scolaire.");
    db.exec(kAttach, {e.membershipId, schoolId, yearId, ctx.now});
    // Unmatched subject names are collected in e.unknownSubjects for the caller.
    for (auto course : coursesNamedIn(db, in.subjects, &e.unknownSubjects)) db.exec(kKeepCourse, {e.membershipId, course});
    auto school = schoolName(db, schoolId);
    if (e.isNewUser) {
        // No password is ever made up for the teacher: he chooses one through the mailed link (imports too).
        sessions::mailPasswordLink(db, ctx.services, e.userId, ctx.now, ctx.services.settings.setPasswordTtl, true,
                                   [&ctx](std::function<void()> f) { ctx.afterCommit(std::move(f)); });
    } else if (in.quiet) {
        // An import does not tell an existing account's owner by mail.
    } else if (auto owner = db.one(kAccountOwner, {e.userId}); owner && !owner->text(1).empty() &&
                                                               !(in.ownerAsked && owner->text(1) == in.email)) {
        // The school chose this account itself: its owner hears of it from the address he signs in with.
        std::string by;
        // trim drops the stray space when the first or last name is empty.
        if (auto c = db.one(kCallerName, {ctx.userId()})) by = json::trim(c->text(0) + " " + c->text(1));
        mailAfterCommit(ctx, owner->text(1), "Norbela : vous avez été ajouté comme enseignant - " + school,
                        "Bonjour " + owner->text(0) + ",\n\n" + school + " vous a ajouté comme enseignant sur Norbela" +
                            (by.empty() ? "" : " (ajout fait par " + by + ")") +
                            ".\nVous retrouverez cet établissement en vous connectant avec votre compte habituel.\n\n"
                            "Si vous ne connaissez pas cet établissement ou n'avez pas demandé cet ajout, signalez-le à "
                            "l'administrateur de Norbela.\n");
    }
    // The in-app notification is sent in every branch, including quiet imports.
    core::notifyUser(db, e.userId, "teacher_registered", "Ajout à un établissement",
                     "Vous avez été ajouté comme enseignant à " + school + ".", "/enseignant/dashboard", ctx.now);
    return e;
}

// A missing or null field gives an empty list. Items may be positive integers or digit strings;
// the 18-digit cap keeps stoll within int64. Duplicates are dropped in order, and the limit of 200
// counts distinct ids.
std::vector<std::int64_t> readIdList(const json::object& body, std::string_view field) {
    std::vector<std::int64_t> out;
    auto it = body.find(field);
    if (it == body.end() || it->value().is_null()) return out;
    if (!it->value().is_array())
        throw badRequest("Le champ « " + std::string(field) + " » doit être une liste d'identifiants.", std::string(field));
    for (const auto& v : it->value().as_array()) {
        std::optional<std::int64_t> id;
        if (v.is_int64() && v.as_int64() > 0) id = v.as_int64();
        else if (v.is_string()) {
            auto s = json::trim(v.as_string());
            if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos) id = std::stoll(s);
        }
        if (!id) throw badRequest("Le champ « " + std::string(field) + " » doit être une liste d'identifiants.", std::string(field));
        if (std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
    }
    if (out.size() > 200) throw unprocessable("Trop d'éléments dans « " + std::string(field) + " ».", std::string(field));
    return out;
}

namespace {
// Lower case, no accents, letters and digits only: "Physique - chimie" and "Physique-Chimie" meet.
std::string courseKey(const std::string& name) {
    std::string out;
    for (char c : pedagogy::searchFold(name))
        if (std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80)) out += c;
    return out;
}
}  // namespace

// Splits on comma, semicolon, slash and newline; the appended comma flushes the last part, and a
// lone "-" is ignored. "Maths; Physique-Chimie/ SVT" gives three names, each matched by courseKey.
// On a key clash, emplace keeps the first course read.
std::vector<std::int64_t> coursesNamedIn(store::Connection& db, const std::string& subjects,
                                         std::vector<std::string>* unknown) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : subjects + ",") {
        if (c == ',' || c == ';' || c == '/' || c == '\n') {
            part = json::trim(part);
            if (!part.empty() && part != "-") parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    std::vector<std::int64_t> out;
    // Returning early skips loading the whole course catalogue.
    if (parts.empty()) return out;
    std::map<std::string, std::int64_t> catalogue;
    for (const auto& r : db.query(kAllCourses).rows) catalogue.emplace(courseKey(r.text(1)), r.integer(0));
    for (const auto& p : parts) {
        auto it = catalogue.find(courseKey(p));
        if (it == catalogue.end()) {
            if (unknown) unknown->push_back(p);
        } else if (std::find(out.begin(), out.end(), it->second) == out.end()) {
            out.push_back(it->second);
        }
    }
    return out;
}

// Every id is checked before the delete, so an unknown id throws before the existing links are
// touched. The list replaces the whole set, and an empty list clears it.
void setCourses(http::Context& ctx, std::int64_t membershipId, const std::vector<std::int64_t>& courseIds) {
    for (auto id : courseIds)
        if (!ctx.db.one(kCourseExists, {id})) throw unprocessable("Matière introuvable.", "courseIds");
    ctx.db.exec(kClearCourses, {membershipId});
    for (auto id : courseIds) ctx.db.exec(kAddCourse, {membershipId, id});
}

// Yields a school only for memberships that carry ROLE_TEACHER.
std::optional<std::int64_t> teacherSchool(store::Connection& db, std::int64_t membershipId) {
    return access::schoolOfRecord(db, kTeacherSchool, membershipId);
}

json::object teacherJson(store::Connection& db, std::int64_t membershipId, std::int64_t yearId) {
    auto r = db.one(kTeacherRow, {membershipId, yearId});
    if (!r) throw notFound("Enseignant introuvable.");
    json::array courses;
    for (const auto& c : db.query(kTeacherCourses, {membershipId}).rows)
        courses.push_back(json::object{{"id", json::id(c.integer(0))}, {"name", c.text(1)}});
    auto first = r->text(1), last = r->text(2);
    return json::object{{"id", json::id(r->integer(0))},
                        {"firstname", first},
                        {"lastname", last},
                        {"fullname", json::trim(first + " " + last)},
                        {"email", r->text(3)},
                        {"phone", r->text(4)},
                        {"npi", r->text(5)},
                        {"ifu", json::textOrNull(r->optText(6))},
                        {"ifuIsCommercial", r->isNull(7) ? json::value(nullptr) : json::value(r->boolean(7))},
                        {"courses", courses},
                        {"contractType", json::textOrNull(r->optText(9))},
                        {"emailEditable", r->boolean(10)},
                        {"createdAt", json::isoTime(r->integer(8))}};
}

// Runs the same shared condition as column 10 of kTeacherRow, but for a given user and school.
bool emailEditableByStaff(store::Connection& db, std::int64_t userId, std::int64_t schoolId) {
    return db.one(kEmailEditable, {userId, schoolId}).has_value();
}

std::string maskEmail(const std::string& email) {
    auto at = email.find('@');
    if (at == std::string::npos || at == 0) return "***";
    auto domain = email.substr(at + 1);
    auto dot = domain.rfind('.');
    // The first letter of each part (a whole UTF-8 character) and the top-level domain.
    auto first = [](const std::string& s) {
        std::size_t n = 1;
        while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
        return s.substr(0, n);
    };
    std::string out = first(email) + "***@";
    if (dot == std::string::npos || dot == 0) return out + "***";
    return out + first(domain) + "***" + domain.substr(dot);
}

}  // namespace norbela::staff
