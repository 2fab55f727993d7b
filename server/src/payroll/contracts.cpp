// Teacher contracts: draft -> active (signed) -> terminated, or expired once an active contract's end
// date has passed (decided on read against the school's today, so no job has to run). Only a draft
// is edited, activated or deleted; only an active contract is terminated.
#include <map>
#include <set>

#include "common/errors.hpp"
#include "core/schools.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::payroll {
namespace {

// $2 = the school's today.
constexpr const char* kEffectiveStatus =
    "CASE WHEN c.status = 'active' AND c.end_date IS NOT NULL AND c.end_date < $2 THEN 'expired' ELSE c.status END";
// Shared select list for a contract. Column 6 is the effective status from kEffectiveStatus, so
// every query built on it must pass the school's today as $2. The LEFT JOINs keep a contract whose
// membership or user row is gone, with null name columns.
const std::string kContractColumns =
    std::string("SELECT c.id, c.reference, c.membership_id, u.firstname, u.lastname, c.type, ") + kEffectiveStatus +
    ", c.start_date, c.end_date, c.salary, c.paid_months, c.notes "
    "FROM teacher_contracts c LEFT JOIN memberships m ON m.id = c.membership_id LEFT JOIN users u ON u.id = m.user_id ";
// Takes $1 the school, $2 today and $3 the academic year. Contracts with no year appear in every
// year, newest start first, with id breaking ties.
const std::string kList = kContractColumns +
                          "WHERE c.school_id = $1 AND (c.academic_year_id = $3 OR c.academic_year_id IS NULL) "
                          "ORDER BY c.start_date DESC, c.id DESC";
// Looks a contract up by id alone, with no school filter; the per-contract route guard resolves
// the school first through kContractSchool.
const std::string kOne = kContractColumns + "WHERE c.id = $1";
constexpr const char* kContractSchool = "SELECT school_id FROM teacher_contracts WHERE id = $1";
// Fills in the end date and notes after the draft exists, finding it by school and reference, and
// returns the id that the later read needs.
constexpr const char* kSetDetails =
    "UPDATE teacher_contracts SET end_date = $3, notes = $4 WHERE school_id = $1 AND reference = $2 RETURNING id";
// The status = 'draft' guard repeats the caller's check inside the write. A contract activated
// between the read and this update is left untouched, and the row count comes back 0.
constexpr const char* kUpdate =
    "UPDATE teacher_contracts SET type = $2, start_date = $3, end_date = $4, salary = $5, paid_months = $6, notes = $7, "
    "updated_at = $8 WHERE id = $1 AND status = 'draft'";
constexpr const char* kDelete = "DELETE FROM teacher_contracts WHERE id = $1 AND status = 'draft'";
// Any payroll line pointing at the contract blocks deletion, whatever the state of that line.
constexpr const char* kOnStatement = "SELECT 1 FROM payroll_lines WHERE contract_id = $1";
constexpr const char* kActivate =
    "UPDATE teacher_contracts SET status = 'active', updated_at = $2 WHERE id = $1 AND status = 'draft'";
// Finds another active, not yet expired contract of the same membership whose dates meet this
// one's. $2 excludes the contract itself, $3 is today, $4 is this contract's end or '' when
// open-ended, and $5 is its start. Two ranges overlap when each starts no later than the other
// ends, with a null end meaning no end.
constexpr const char* kOverlap =
    "SELECT reference FROM teacher_contracts WHERE membership_id = $1 AND id <> $2 AND status = 'active' "
    "AND (end_date IS NULL OR end_date >= $3) AND (CAST($4 AS TEXT) = '' OR start_date <= CAST($4 AS TEXT)) "
    "AND (end_date IS NULL OR end_date >= $5)";
// Only an active row is terminated; the end date written is the one terminateContract computed,
// replacing the stored one.
constexpr const char* kTerminate =
    "UPDATE teacher_contracts SET status = 'terminated', termination_reason = $2, end_date = $3, updated_at = $4 "
    "WHERE id = $1 AND status = 'active'";

// Parses the stored comma list back into numbers, the inverse of monthsParam. "3,1" gives [3, 1],
// empty pieces as in "3,,1" are skipped, and NULL or "" gives JSON null rather than an empty list.
json::value paidMonthsJson(const std::optional<std::string>& stored) {
    if (!stored || stored->empty()) return nullptr;
    json::array out;
    std::size_t pos = 0;
    // Using <= lets the last piece, which has no comma after it, be read. With "3,1", the second
    // pass finds no comma, takes end = 3 and reads "1", then pos becomes 4 and the loop ends.
    while (pos <= stored->size()) {
        auto end = stored->find(',', pos);
        if (end == std::string::npos) end = stored->size();
        if (end > pos) out.push_back(json::value(std::stoll(stored->substr(pos, end - pos))));
        pos = end + 1;
    }
    return out;
}

// Columns are read in kContractColumns order. The status is already the effective one, so an
// active contract past its end date reads "expired".
json::object contractJson(const store::Row& r) {
    json::value teacher = nullptr;
    // Column 3 is null when the joins found no user; teacher is then null rather than an empty
    // name.
    if (!r.isNull(3)) teacher = json::object{{"fullname", json::trim(r.text(3) + " " + r.text(4))}};
    auto type = r.text(5);
    auto status = r.text(6);
    static const std::map<std::string, std::string> labels{
        {"draft", "Brouillon"}, {"active", "Actif"}, {"terminated", "Résilié"}, {"expired", "Expiré"}};
    // A status missing from the map is shown with its raw value as its label.
    auto label = labels.count(status) ? labels.at(status) : status;
    return json::object{{"id", json::id(r.integer(0))},
                        {"reference", r.text(1)},
                        {"membershipId", json::id(r.integer(2))},
                        {"teacher", teacher},
                        {"type", type},
                        {"typeLabel", contractTypeLabel(type)},
                        {"status", status},
                        {"statusLabel", label},
                        {"startDate", r.text(7)},
                        {"endDate", json::textOrNull(r.optText(8))},
                        {"salary", r.isNull(9) ? json::value(nullptr) : json::value(r.integer(9))},
                        {"paidMonths", paidMonthsJson(r.optText(10))},
                        {"notes", json::textOrNull(r.optText(11))}};
}

// Validated input of a creation or an edit; salary and paidMonths stay empty unless the type is
// permanent.
struct ContractFields {
    std::string type, startDate;
    std::optional<std::string> endDate, notes;
    std::optional<std::int64_t> salary;
    std::vector<int> paidMonths;
};

// An absent or empty date gives nullopt, while a non-empty value that staff::isoDate rejects is a
// 422 naming the field.
std::optional<std::string> optDate(const json::object& b, const char* field, const char* message) {
    auto v = json::optString(b, field);
    if (!v || v->empty()) return std::nullopt;
    if (!staff::isoDate(*v)) throw unprocessable(message, field);
    return v;
}

// Reads and checks the fields of a creation or an edit (an edit sends them all, null clearing).
ContractFields readFields(const json::object& b) {
    // Checks run in the order type, start, end, notes, then the permanent-only fields, so the
    // first failing field in that order is the one reported.
    ContractFields f;
    f.type = json::optString(b, "type").value_or("");
    if (f.type.empty()) throw unprocessable("Veuillez sélectionner un type de contrat.", "type");
    if (f.type != "permanent" && f.type != "vacataire" && f.type != "ape")
        throw unprocessable("Type de contrat inconnu : permanent, vacataire ou ape.", "type");
    auto start = optDate(b, "startDate", "La date de début est invalide.");
    if (!start) throw unprocessable("La date de début est requise.", "startDate");
    f.startDate = *start;
    f.endDate = optDate(b, "endDate", "La date de fin est invalide.");
    // ISO dates compare correctly as strings; an end equal to the start is accepted.
    if (f.endDate && *f.endDate < f.startDate)
        throw unprocessable("La date de fin doit être postérieure à la date de début.", "endDate");
    f.notes = json::optString(b, "notes");
    // Empty notes are stored as NULL, the same as absent ones.
    if (f.notes && f.notes->empty()) f.notes.reset();
    if (f.notes && f.notes->size() > 2000) throw unprocessable("Notes : 2000 caractères au plus.", "notes");
    // Salary and paid months belong to a permanent contract: another type clears them.
    if (f.type == "permanent") {
        f.salary = json::optAmount(b, "salary", "Salaire mensuel", json::AmountTexts::Accepted);
        // Absent or null paidMonths leaves the list empty. A value that is not a list is a 400,
        // while a bad month inside a list is a 422.
        if (auto it = b.find("paidMonths"); it != b.end() && !it->value().is_null()) {
            if (!it->value().is_array()) throw badRequest("Le champ « paidMonths » doit être une liste de mois.", "paidMonths");
            std::set<int> seen;
            for (const auto& m : it->value().as_array()) {
                if (!m.is_int64() || m.as_int64() < 1 || m.as_int64() > 12)
                    throw unprocessable("Les mois payés sont des nombres de 1 à 12.", "paidMonths");
                // Duplicates are dropped, keeping first-seen order: [3, 1, 3] becomes [3, 1].
                if (seen.insert(static_cast<int>(m.as_int64())).second) f.paidMonths.push_back(static_cast<int>(m.as_int64()));
            }
        }
    }
    return f;
}

// Joins months as "3,1"; an empty list becomes NULL, which paidMonthsJson reads back as null.
store::Param monthsParam(const std::vector<int>& months) {
    std::string out;
    for (int m : months) out += (out.empty() ? "" : ",") + std::to_string(m);
    return out.empty() ? store::Param{nullptr} : store::Param{out};
}

// Returns nullopt for an unknown id; the status inside is computed against the current school's
// today.
std::optional<json::object> loadContract(http::Context& ctx, std::int64_t id) {
    auto today = core::schoolToday(ctx.db, ctx.schoolId(), ctx.now);
    auto r = ctx.db.one(kOne, {id, today});
    if (!r) return std::nullopt;
    return contractJson(*r);
}

// Compares the effective status, so to callers an expired contract is neither "draft" nor
// "active".
std::string statusOf(http::Context& ctx, std::int64_t id) {
    auto c = loadContract(ctx, id);
    if (!c) throw notFound("Contrat introuvable.");
    return std::string(c->at("status").as_string());
}

// The response echoes the year taken from the query, so the client knows which year was applied.
http::Response listContracts(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    auto today = core::schoolToday(ctx.db, schoolId, ctx.now);
    json::array items;
    for (const auto& r : ctx.db.query(kList, {schoolId, today, year.id}).rows) items.push_back(contractJson(r));
    return http::ok(json::object{{"items", items}, {"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}}});
}

http::Response createContract(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto membershipId = json::optInteger(b, "membershipId");
    if (!membershipId) throw unprocessable("Veuillez sélectionner un enseignant.", "membershipId");
    // The teacher must belong to the school in the path before anything is validated or written.
    if (staff::teacherSchool(ctx.db, *membershipId) != schoolId)
        throw unprocessable("Cet enseignant n'appartient pas à cette école.", "membershipId");
    auto f = readFields(b);
    // ContractRequest carries no end date or notes; kSetDetails writes them right after the draft
    // is created.
    staff::ContractRequest c{f.type, f.startDate, f.salary, f.paidMonths};
    // The draft is filed under the current academic year, whatever year a list request used.
    auto year = staff::currentYear(ctx.db);
    auto reference = staff::createDraftContract(ctx, schoolId, *membershipId, year.id, c);
    auto id = ctx.db.query(kSetDetails, {schoolId, reference, store::optText(f.endDate), store::optText(f.notes)})
                  .first()
                  .integer(0);
    auto contract = loadContract(ctx, id);
    return http::created(json::object{{"message", "Contrat " + reference + " créé avec succès"},
                                      {"id", json::id(id)},
                                      {"reference", reference},
                                      {"contract", *contract}});
}

http::Response updateContract(http::Context& ctx) {
    auto id = ctx.idParam("id");
    // statusOf turns an unknown id into a 404 and a non-draft into a 409 before the body is
    // validated.
    if (statusOf(ctx, id) != "draft") throw conflict("Seul un contrat en brouillon peut être modifié.");
    auto f = readFields(ctx.body());
    // A non-permanent type sends a NULL salary and NULL months, clearing whatever a permanent
    // draft had stored.
    auto n = ctx.db.exec(kUpdate, {id, f.type, f.startDate, store::optText(f.endDate),
                                   f.salary ? store::Param{*f.salary} : store::Param{nullptr}, monthsParam(f.paidMonths),
                                   store::optText(f.notes), ctx.now});
    // 0 rows means the contract left draft after statusOf read it.
    if (n == 0) throw conflict("Seul un contrat en brouillon peut être modifié.");
    return http::ok(json::object{{"message", "Contrat mis à jour avec succès"}, {"contract", *loadContract(ctx, id)}});
}

http::Response deleteContract(http::Context& ctx) {
    auto id = ctx.idParam("id");
    if (statusOf(ctx, id) != "draft") throw conflict("Seul un contrat en brouillon peut être supprimé.");
    // This check and the delete are separate statements; the delete's own draft guard still
    // refuses a contract whose status changed in between.
    if (ctx.db.one(kOnStatement, {id})) throw conflict("Ce contrat figure sur un état de salaire : il ne peut pas être supprimé.");
    if (ctx.db.exec(kDelete, {id}) == 0) throw conflict("Seul un contrat en brouillon peut être supprimé.");
    return http::ok(json::object{{"message", "Contrat supprimé"}});
}

http::Response activateContract(http::Context& ctx) {
    auto id = ctx.idParam("id");
    auto c = loadContract(ctx, id);
    if (!c) throw notFound("Contrat introuvable.");
    if (c->at("status").as_string() != "draft") throw conflict("Seul un contrat en brouillon peut être activé.");
    auto today = core::schoolToday(ctx.db, ctx.schoolId(), ctx.now);
    std::string start(c->at("startDate").as_string());
    // An open-ended contract sends '' as $4, which kOverlap reads as having no end.
    std::string end = c->at("endDate").is_null() ? std::string() : std::string(c->at("endDate").as_string());
    // json::id rendered membershipId as a string, so it is parsed back to a number for the query.
    auto membership = std::stoll(std::string(c->at("membershipId").as_string()));
    // For example, an open-ended draft collides with an active contract of the same teacher that
    // ends after both today and the draft's start. The message names the other contract's
    // reference.
    if (auto other = ctx.db.one(kOverlap, {membership, id, today, end, start}))
        throw conflict("Cet enseignant a déjà un contrat actif sur cette période (" + other->text(0) + ").");
    // 0 rows means another request changed the draft after it was read here.
    if (ctx.db.exec(kActivate, {id, ctx.now}) == 0) throw conflict("Seul un contrat en brouillon peut être activé.");
    return http::ok(json::object{{"message", "Contrat activé avec succès"}, {"contract", *loadContract(ctx, id)}});
}

http::Response terminateContract(http::Context& ctx) {
    auto id = ctx.idParam("id");
    auto c = loadContract(ctx, id);
    if (!c) throw notFound("Contrat introuvable.");
    if (c->at("status").as_string() != "active") throw conflict("Seul un contrat actif peut être résilié.");
    auto reason = json::optString(ctx.body(), "reason");
    if (reason && reason->empty()) reason.reset();
    if (reason && reason->size() > 2000) throw unprocessable("Motif : 2000 caractères au plus.", "reason");
    // The contract ends today unless it already ended earlier.
    auto today = core::schoolToday(ctx.db, ctx.schoolId(), ctx.now);
    // The end written is the earlier of the stored end and today, but never before the start. A
    // contract starting after today is given its start date as its end.
    std::string end = c->at("endDate").is_null() ? today : std::string(c->at("endDate").as_string());
    if (end > today) end = today;
    if (end < std::string(c->at("startDate").as_string())) end = std::string(c->at("startDate").as_string());
    if (ctx.db.exec(kTerminate, {id, store::optText(reason), end, ctx.now}) == 0)
        throw conflict("Seul un contrat actif peut être résilié.");
    return http::ok(json::object{{"message", "Contrat résilié avec succès"}, {"contract", *loadContract(ctx, id)}});
}

// Gives the route guard the school that owns a contract; all four per-contract routes go through
// it.
std::optional<std::int64_t> schoolOfContract(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kContractSchool, id);
}

}  // namespace

void registerContractRoutes(http::Router& r) {
    // The per-contract guard checks ContractRoles in the contract's own school and answers
    // "Contrat introuvable." when the id resolves to no school.
    const auto contract = http::recordRoles("id", schoolOfContract, "Contrat introuvable.", ContractRoles);
    // The list and create routes take the school from the path instead, checking the same roles.
    r.get("/api/schools/{schoolId}/teacher-contracts", http::schoolRoles("schoolId", ContractRoles), listContracts);
    r.post("/api/schools/{schoolId}/teacher-contracts", http::schoolRoles("schoolId", ContractRoles), createContract);
    r.patch("/api/teacher-contracts/{id}", contract, updateContract);
    r.del("/api/teacher-contracts/{id}", contract, deleteContract);
    r.post("/api/teacher-contracts/{id}/activate", contract, activateContract);
    r.post("/api/teacher-contracts/{id}/terminate", contract, terminateContract);
}

}  // namespace norbela::payroll
