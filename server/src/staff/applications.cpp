// Teacher applications filed through the public recruitment page: list with counts, detail,
// approval (account, membership, courses, draft contract) and rejection.
#include "common/errors.hpp"
#include "http/paging.hpp"
#include "core/schools.hpp"
#include "staff/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::staff {
namespace {

// Listing, reading, approving and rejecting all check the caller against this one role set.
constexpr access::RoleSet ApplicationRoles = access::PedagogyLeadRoles;

// Positions used elsewhere: 0 id, 1 reference, 2–3 names, 4 email, 5 phone, 6 npi, 7 birth date, 8
// gender, 9 address, 10 education level, 11 years of experience, 12 diploma, 13 subjects, 14
// status, 15 rejection reason, 16 created, 17 reviewed, 18–19 reviewer names, 20 school, 21 year.
constexpr const char* kColumns =
    "a.id, a.reference, a.firstname, a.lastname, a.email, a.phone, a.npi, a.birth_date, a.gender, a.address, "
    "a.education_level, a.years_of_experience, a.diploma, a.subjects, a.status, a.rejection_reason, a.created_at, "
    "a.reviewed_at, r.firstname, r.lastname, a.school_id, a.academic_year_id";
// A left join, so applications with no reviewer still appear, with NULL reviewer names.
constexpr const char* kFrom = " FROM teacher_applications a LEFT JOIN users r ON r.id = a.reviewed_by ";
// Always refers to $3, so it must be appended right after the school and year parameters. Both
// sides are lowercased, matching either name order, the email or the reference, with backslash as
// the LIKE escape character.
constexpr const char* kSearch =
    " AND (LOWER(a.firstname || ' ' || a.lastname) LIKE $3 ESCAPE '\\' OR LOWER(a.lastname || ' ' || a.firstname) "
    "LIKE $3 ESCAPE '\\' OR LOWER(a.email) LIKE $3 ESCAPE '\\' OR LOWER(a.reference) LIKE $3 ESCAPE '\\')";
constexpr const char* kDocuments =
    "SELECT id, document_name, upload_name, original_name FROM teacher_application_documents WHERE application_id = $1 "
    "ORDER BY id";
// The status = 'pending' guard makes the update affect no row when another request has already
// decided. Callers treat any count other than 1 as a conflict.
constexpr const char* kDecide =
    "UPDATE teacher_applications SET status = $2, rejection_reason = $3, reviewed_at = $4, reviewed_by = $5, "
    "membership_id = $6 WHERE id = $1 AND status = 'pending'";

// An unknown status is returned unchanged as its own label.
std::string statusLabel(const std::string& s) {
    if (s == "pending") return "En attente";
    if (s == "approved") return "Approuvée";
    if (s == "rejected") return "Rejetée";
    return s;
}

// Optional fields are left out of the object rather than sent as null. Times stored as integers
// are turned into ISO text by json::isoTime.
json::object applicationJson(const store::Row& r) {
    auto first = r.text(2), last = r.text(3);
    json::object o{{"id", json::id(r.integer(0))},
                   {"reference", r.text(1)},
                   {"firstname", first},
                   {"lastname", last},
                   {"fullname", json::trim(first + " " + last)},
                   {"email", r.text(4)},
                   {"phone", r.text(5)},
                   {"npi", r.text(6)},
                   {"educationLevel", r.text(10)},
                   {"educationLevelLabel", educationLevelLabel(r.text(10))},
                   {"yearsOfExperience", r.integer(11)},
                   {"diploma", r.text(12)},
                   {"subjects", r.text(13)},
                   {"status", r.text(14)},
                   {"statusLabel", statusLabel(r.text(14))},
                   {"createdAt", json::isoTime(r.integer(16))}};
    if (!r.isNull(7)) o["birthDate"] = r.text(7);
    if (!r.isNull(8)) {
        o["gender"] = r.text(8);
        o["genderLabel"] = genderLabel(r.text(8));
    }
    if (!r.isNull(9)) o["address"] = r.text(9);
    if (!r.isNull(15)) o["rejectionReason"] = r.text(15);
    if (!r.isNull(17)) o["reviewedAt"] = json::isoTime(r.integer(17));
    if (!r.isNull(18)) o["reviewedBy"] = json::object{{"firstname", r.text(18)}, {"lastname", r.text(19)}};
    return o;
}

store::Row loadApplication(http::Context& ctx) {
    auto row = ctx.db.one(std::string("SELECT ") + kColumns + kFrom + "WHERE a.id = $1", {ctx.idParam("id")});
    if (!row) throw notFound("Candidature introuvable.");
    return *row;
}

// Filters by school and year, then optionally by search and by status. It returns one page, the
// total after every filter, and per-status counts that ignore the status filter.
http::Response listApplications(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = yearFromQuery(ctx);
    auto page = paging::read(ctx, 20, 100);
    // Parameter numbers follow insertion order. With a search and status=pending the parameters
    // are [school, year, pattern, "pending", limit, offset], so the status is $4, LIMIT $5 and
    // OFFSET $6. Without a search the status becomes $3.
    std::string where = "WHERE a.school_id = $1 AND a.academic_year_id = $2";
    store::Params params{schoolId, year.id};
    auto search = json::trim(ctx.query("search").value_or(""));
    if (!search.empty()) {
        if (search.size() > 100) throw badRequest("Recherche trop longue (100 caractères au plus).");
        where += kSearch;
        params.push_back(store::likeContains(json::lower(search)));
    }
    // Counts follow the year and the search, never the status filter.
    json::object counts{{"pending", 0}, {"approved", 0}, {"rejected", 0}};
    // Statuses other than the three preset keys are ignored, and a status with no rows keeps its
    // 0.
    for (const auto& r : ctx.db.query("SELECT a.status, COUNT(*) FROM teacher_applications a " + where +
                                          " GROUP BY a.status", params).rows)
        if (counts.contains(r.text(0))) counts[r.text(0)] = r.integer(1);
    auto status = ctx.query("status").value_or("");
    // Empty or "all" means no status filter; any other value must be one of the three statuses.
    if (!status.empty() && status != "all") {
        if (status != "pending" && status != "approved" && status != "rejected")
            throw badRequest("Statut inconnu : pending, approved ou rejected.");
        params.push_back(status);
        where += " AND a.status = $" + std::to_string(params.size());
    }
    // Unlike the counts, the total includes the status filter, so it matches the items being
    // paged.
    auto total = ctx.db.query("SELECT COUNT(*) FROM teacher_applications a " + where, params).first().integer(0);
    params.push_back(page.limit);
    params.push_back(page.offset());
    // Newest first, with the id breaking ties between equal creation times so pages do not
    // overlap.
    auto sql = std::string("SELECT ") + kColumns + kFrom + where + " ORDER BY a.created_at DESC, a.id DESC LIMIT $" +
               std::to_string(params.size() - 1) + " OFFSET $" + std::to_string(params.size());
    json::array items;
    for (const auto& r : ctx.db.query(sql, params).rows) items.push_back(applicationJson(r));
    auto answer = paging::answer(std::move(items), total, page);
    answer["counts"] = counts;
    answer["year"] = json::object{{"id", json::id(year.id)}, {"label", year.label}};
    return http::ok(answer);
}

// Returns the application with its uploaded documents, in document id order.
http::Response getApplication(http::Context& ctx) {
    auto row = loadApplication(ctx);
    auto app = applicationJson(row);
    json::array docs;
    for (const auto& d : ctx.db.query(kDocuments, {row.integer(0)}).rows)
        docs.push_back(json::object{{"id", json::id(d.integer(0))},
                                    {"requiredDocument", json::object{{"name", d.text(1)}}},
                                    {"media", json::object{{"filename", d.text(2)}, {"originalName", d.text(3)}}}});
    app["documents"] = docs;
    return http::ok(json::object{{"application", app}});
}

// An early check that gives a clear answer. The status guard in kDecide is what actually stops two
// decisions on the same application.
void requirePending(const store::Row& row) {
    if (row.text(14) != "pending") throw conflict("Cette candidature a déjà été traitée.");
}

// The contract and course ids are read from the body before anything is written. The candidate is
// then enrolled, courses are assigned, an optional draft contract is created, and finally the
// application is marked approved with the new membership.
http::Response approveApplication(http::Context& ctx) {
    auto row = loadApplication(ctx);
    requirePending(row);
    auto schoolId = row.integer(20);
    auto yearId = row.integer(21);
    const auto& b = ctx.body();
    // The contract is read against the school's local date, not the server's.
    auto contract = readContract(b, core::schoolToday(ctx.db, schoolId, ctx.now));
    auto courseIds = readIdList(b, "courseIds");
    TeacherInput in;
    in.firstname = row.text(2);
    in.lastname = row.text(3);
    in.email = row.text(4);
    in.phone = row.text(5);
    in.npi = row.text(6);
    in.birthDate = row.optText(7);
    in.gender = row.optText(8);
    in.address = row.optText(9);
    in.educationLevel = row.text(10);
    in.yearsOfExperience = row.integer(11);
    in.diploma = row.text(12);
    in.subjects = row.text(13);
    in.ownerAsked = true;
    auto e = enrolTeacher(ctx, schoolId, yearId, in);
    // An empty course list leaves the new membership's courses untouched.
    if (!courseIds.empty()) setCourses(ctx, e.membershipId, courseIds);
    if (contract) createDraftContract(ctx, schoolId, e.membershipId, yearId, *contract);
    // Links the application to the membership created above. A count other than 1 means another
    // request decided first.
    if (ctx.db.exec(kDecide, {row.integer(0), std::string("approved"), nullptr, ctx.now, ctx.userId(), e.membershipId}) != 1)
        throw conflict("Cette candidature a déjà été traitée.");
    auto school = schoolName(ctx.db, schoolId);
    // The mail text depends on whether enrolTeacher created a new user or reused an existing
    // account.
    mailAfterCommit(ctx, in.email, "Votre candidature a été retenue - " + school,
                    "Bonjour " + in.firstname + ",\n\nVotre candidature " + row.text(1) + " au poste d'enseignant à " +
                        school + " a été approuvée.\n" +
                        (e.isNewUser ? "Un compte Norbela a été créé pour vous : un second message vous donne le lien "
                                       "pour choisir votre mot de passe.\n"
                                     : "Connectez-vous à Norbela avec votre compte habituel pour retrouver "
                                       "l'établissement.\n") +
                        "\nCordialement,\nLa direction de " + school + "\n");
    return http::ok(json::object{{"isNewUser", e.isNewUser},
                                 {"message", "Candidature approuvée"},
                                 {"membershipId", json::id(e.membershipId)}});
}

// The reason is optional: an empty string counts as none, and longer than 2000 characters is
// rejected. No membership is recorded.
http::Response rejectApplication(http::Context& ctx) {
    auto row = loadApplication(ctx);
    requirePending(row);
    auto reason = json::optString(ctx.body(), "reason");
    if (reason && reason->empty()) reason.reset();
    if (reason && reason->size() > 2000) throw unprocessable("Le motif est trop long (2000 caractères au plus).", "reason");
    if (ctx.db.exec(kDecide, {row.integer(0), std::string("rejected"), store::optText(reason), ctx.now, ctx.userId(), nullptr}) != 1)
        throw conflict("Cette candidature a déjà été traitée.");
    auto school = schoolName(ctx.db, row.integer(20));
    mailAfterCommit(ctx, row.text(4), "Réponse à votre candidature - " + school,
                    "Bonjour " + row.text(2) + ",\n\nNous vous remercions pour votre candidature " + row.text(1) +
                        " au poste d'enseignant à " + school + ".\nNous ne pouvons malheureusement pas y donner une suite "
                        "favorable.\n" + (reason ? "\nMotif : " + *reason + "\n" : std::string()) +
                        "\nCordialement,\nLa direction de " + school + "\n");
    return http::ok(json::object{{"message", "Candidature rejetée"}});
}

}  // namespace

// The list route checks roles against the school in the path. The record routes first find the
// school of the application by id.
void registerApplicationRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/teacher-applications", http::schoolRoles("schoolId", ApplicationRoles),
          listApplications);
    const auto application = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM teacher_applications WHERE id = $1", id);
        },
        "Candidature introuvable.", ApplicationRoles);
    r.get("/api/teacher-applications/{id}", application, getApplication);
    r.post("/api/teacher-applications/{id}/approve", application, approveApplication);
    r.post("/api/teacher-applications/{id}/reject", application, rejectApplication);
}

}  // namespace norbela::staff
