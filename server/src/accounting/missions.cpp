// Missions: a staff member's trip (a teacher or an employee of the school) with its four cost items,
// paid at once. Each cost is a whole amount of francs, zero or more, and their sum is more than zero;
// the return is on or after the departure. The internal reference is numbered per school and year.
#include <cstdio>

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "accounting/spending.hpp"
#include "common/errors.hpp"
#include "enrolment/students.hpp"
#include "http/paging.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// Serves the school-scoped HTTP routes that list, create, update and delete staff missions, backed
// by the missions table. The list handler builds one shared filter (school, year, optional type,
// method and search) and runs it four times: for the page of rows, for the count and total, and
// for per-type and per-month sums. Create and update both pass the body through readMission, which
// validates and totals the four costs before any write; create then draws the next internal
// reference. Update and delete first load the stored row through mission(), and routes on one
// mission find its school through schoolOfMission.
constexpr const char* kColumns =
    "SELECT mi.id, mi.paid_at, mi.type, mi.object, mi.reference, mi.external_reference, mi.beneficiary_type, "
    "mi.beneficiary_id, mi.location, mi.itinerary, mi.departure_date, mi.return_date, mi.transportation_mode, "
    "mi.missionary_id_document, mi.transport_cost, mi.food_cost, mi.accommodation_cost, mi.communication_cost, "
    "mi.amount, mi.method, mi.notes, mi.operation_account_id, mi.treasury_account_id, mi.budget_line_id, "
    "mi.school_id, mi.academic_year_id FROM missions mi ";
// $1 school, $2 year, $3 type or '', $4 method or '', $5 search pattern or ''.
constexpr const char* kFilter =
    "WHERE mi.school_id = $1 AND mi.academic_year_id = $2 AND (CAST($3 AS TEXT) = '' OR mi.type = $3) "
    "AND (CAST($4 AS TEXT) = '' OR mi.method = $4) AND (CAST($5 AS TEXT) = '' "
    "OR LOWER(mi.object) LIKE $5 ESCAPE '\\' OR LOWER(mi.location) LIKE $5 ESCAPE '\\' "
    "OR LOWER(COALESCE(mi.itinerary, '')) LIKE $5 ESCAPE '\\' OR LOWER(mi.reference) LIKE $5 ESCAPE '\\' "
    "OR LOWER(COALESCE(mi.external_reference, '')) LIKE $5 ESCAPE '\\' "
    "OR LOWER(COALESCE((SELECT u.firstname || ' ' || u.lastname FROM memberships mb JOIN users u ON u.id = mb.user_id "
    "WHERE mi.beneficiary_type = 'teacher' AND mb.id = mi.beneficiary_id), (SELECT em.firstname || ' ' || em.lastname "
    "FROM employees em WHERE mi.beneficiary_type = 'employee' AND em.id = mi.beneficiary_id), '')) LIKE $5 ESCAPE '\\') ";
// Newest payments come first, and id breaks ties so paging stays stable when several missions
// share a paid_at; $6 and $7 are the page size and offset, placed after the five filter
// parameters.
const std::string kList = std::string(kColumns) + kFilter + "ORDER BY mi.paid_at DESC, mi.id DESC LIMIT $6 OFFSET $7";
// The count and amount total cover every row the filter matches, not just the current page;
// COALESCE turns the SUM of an empty set into 0.
const std::string kSummary = std::string("SELECT COUNT(*), COALESCE(SUM(mi.amount), 0) FROM missions mi ") + kFilter;
// One total for each stored type, ordered by the type text.
const std::string kByType = std::string("SELECT mi.type, COALESCE(SUM(mi.amount), 0) FROM missions mi ") + kFilter +
                            "GROUP BY mi.type ORDER BY mi.type";
// Groups by the first seven characters of paid_at, the key that monthKeyLabel later labels; each
// group carries its sum and its count.
const std::string kByMonth = std::string("SELECT SUBSTR(mi.paid_at, 1, 7), COALESCE(SUM(mi.amount), 0), COUNT(*) "
                                         "FROM missions mi ") +
                             kFilter + "GROUP BY SUBSTR(mi.paid_at, 1, 7) ORDER BY SUBSTR(mi.paid_at, 1, 7)";
// Uses the same column list as the page query, so missionJson can read rows from either one;
// positions follow kColumns from 0, with school_id at 24 and academic_year_id at 25.
const std::string kOne = std::string(kColumns) + "WHERE mi.id = $1";
// $26 is bound once and fills both created_at and updated_at; the internal reference goes into
// reference ($5) and the body's optional reference into external_reference ($6).
constexpr const char* kInsert =
    "INSERT INTO missions (school_id, academic_year_id, type, object, reference, external_reference, beneficiary_type, "
    "beneficiary_id, location, itinerary, departure_date, return_date, transportation_mode, missionary_id_document, "
    "transport_cost, food_cost, accommodation_cost, communication_cost, amount, method, budget_line_id, "
    "operation_account_id, treasury_account_id, paid_at, notes, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, "
    "$7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24, $25, $26, $26) RETURNING id";
// Leaves reference, school_id, academic_year_id and created_at untouched, so an edit never
// renumbers a mission or moves it to another school or year.
constexpr const char* kUpdate =
    "UPDATE missions SET type = $2, object = $3, external_reference = $4, beneficiary_type = $5, beneficiary_id = $6, "
    "location = $7, itinerary = $8, departure_date = $9, return_date = $10, transportation_mode = $11, "
    "missionary_id_document = $12, transport_cost = $13, food_cost = $14, accommodation_cost = $15, "
    "communication_cost = $16, amount = $17, method = $18, budget_line_id = $19, operation_account_id = $20, "
    "treasury_account_id = $21, paid_at = $22, notes = $23, updated_at = $24 WHERE id = $1";
constexpr const char* kDelete = "DELETE FROM missions WHERE id = $1";
// Gives the route guards and the attachment owner registration the school that owns a mission id.
constexpr const char* kSchoolOf = "SELECT school_id FROM missions WHERE id = $1";

// Any value other than internal gets the external label and colour; readMission lets only those
// two values in.
const char* typeLabel(const std::string& t) { return t == "internal" ? "Interne" : "Externe"; }
const char* typeColor(const std::string& t) { return t == "internal" ? "blue" : "violet"; }

// Builds the client view of one kColumns row. The missionary comes from findBeneficiary using the
// row's school, beneficiary type and id; when that finds nothing, the answer still carries the
// stored id and type with an empty name and position. The account references, the budget line
// reference and the attached documents each take further lookups for every row.
json::object missionJson(store::Connection& db, const store::Row& r) {
    auto id = r.integer(0);
    auto type = r.text(2);
    auto b = findBeneficiary(db, r.integer(24), r.text(6), r.integer(7));
    json::object missionary = b ? beneficiaryJson(*b)
                                : json::object{{"id", json::id(r.integer(7))}, {"type", r.text(6)}, {"name", ""}, {"position", ""}};
    auto method = r.optText(19);
    // date and paidAt both carry the same paid_at value.
    return {{"id", json::id(id)},
            {"date", r.text(1)},
            {"paidAt", r.text(1)},
            {"type", type},
            {"typeLabel", typeLabel(type)},
            {"typeColor", typeColor(type)},
            {"object", r.text(3)},
            {"reference", r.text(4)},
            {"externalReference", json::textOrNull(r.optText(5))},
            {"missionary", missionary},
            {"location", r.text(8)},
            {"itinerary", json::textOrNull(r.optText(9))},
            {"departureDate", r.text(10)},
            {"returnDate", r.text(11)},
            {"transportationMode", json::textOrNull(r.optText(12))},
            {"missionaryIdDocument", json::textOrNull(r.optText(13))},
            {"transportCost", r.integer(14)},
            {"foodCost", r.integer(15)},
            {"accommodationCost", r.integer(16)},
            {"communicationCost", r.integer(17)},
            {"amount", r.integer(18)},
            {"method", json::textOrNull(method)},
            {"methodLabel", method ? json::value(methodLabel(*method)) : nullptr},
            {"notes", json::textOrNull(r.optText(20))},
            {"operationAccount", accountRef(db, r.optInteger(21))},
            {"treasuryAccount", accountRef(db, r.optInteger(22))},
            {"budgetLine", budgetLineRef(db, r.optInteger(23))},
            {"documents", attachmentsOf(db, "mission", id)}};
}

// Reads the filters from the query string: type and method only from their listed choices, and
// search trimmed and lowercased before it becomes a LIKE pattern; an empty string in any of them
// turns off that condition in kFilter.
http::Response list(http::Context& ctx) {
    auto school = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    auto type = paging::choice(ctx, "type", {"internal", "external"}).value_or("");
    auto method = paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo"}).value_or("");
    auto search = json::lower(json::trim(ctx.query("search").value_or("")));
    auto pattern = search.empty() ? std::string() : store::likeContains(search);
    auto page = paging::read(ctx, 20);
    // The five filter parameters shared by the summary and breakdown queries, which take no limit
    // or offset.
    store::Params filter{school, year.id, type, method, pattern};

    store::Params params{school, year.id, type, method, pattern, page.limit, page.offset()};
    json::array items;
    for (const auto& r : ctx.db.query(kList, params).rows) items.push_back(missionJson(ctx.db, r));
    auto sums = ctx.db.query(kSummary, filter).first();
    json::array byType, byMonth;
    for (const auto& t : ctx.db.query(kByType, filter).rows)
        byType.push_back(json::object{{"type", t.text(0)}, {"label", typeLabel(t.text(0))}, {"total", t.integer(1)}});
    for (const auto& m : ctx.db.query(kByMonth, filter).rows)
        byMonth.push_back(json::object{
            {"key", m.text(0)}, {"label", monthKeyLabel(m.text(0))}, {"total", m.integer(1)}, {"count", m.integer(2)}});
    // Paging uses the total row count from kSummary, not the length of the page.
    auto answer = paging::answer(std::move(items), sums.integer(0), page);
    answer["year"] = json::object{{"id", json::id(year.id)}, {"label", year.label}};
    answer["summary"] = json::object{
        {"total", sums.integer(1)}, {"count", sums.integer(0)}, {"byType", byType}, {"byMonth", byMonth}};
    return http::ok(answer);
}

// A validated mission ready to bind. costs holds transport, food, accommodation and communication
// in that order, matching parameters $15 to $18 of both insert and update, and amount is their
// sum; reference holds only the external reference.
struct Mission {
    std::string type, object, location, departure, returning, paidAt;
    Beneficiary missionary;
    std::optional<std::string> itinerary, transport, idDocument, reference, notes, method;
    std::int64_t costs[4] = {0, 0, 0, 0};
    std::int64_t amount = 0;
    std::optional<std::int64_t> budgetLine, account, treasury;
};

// The mission of a request body, checked in the order the form shows its fields. `current` is the
// missionary the mission already names: he may have left since, and stays.
Mission readMission(store::Connection& db, const json::object& body, std::int64_t school, std::int64_t yearId,
                    const std::optional<std::pair<std::string, std::int64_t>>& current = std::nullopt) {
    Mission m;
    m.type = json::optString(body, "type").value_or("internal");
    if (m.type != "internal" && m.type != "external")
        throw unprocessable("Type de mission inconnu : interne ou externe.", "type");
    auto bType = json::optString(body, "beneficiaryType").value_or("");
    auto bId = optId(body, "beneficiaryId");
    if (bType.empty() || !bId) throw unprocessable("Le missionnaire est requis", "beneficiaryId");
    // When the body keeps the missionary already stored, readBeneficiary gets false as its last
    // argument, so a missionary who has since left does not block the edit; naming anyone else
    // passes true.
    bool same = current && current->first == bType && current->second == *bId;
    m.missionary = readBeneficiary(db, school, body, !same);
    m.object = requiredText(body, "object", "L'objet de la mission est requis", "Objet de la mission", 200);
    m.location = requiredText(body, "location", "Le lieu de la mission est requis", "Lieu", 200);
    m.departure = requiredDate(body, "departureDate", "La date de départ est requise", "Date de départ");
    m.returning = requiredDate(body, "returnDate", "La date de retour est requise", "Date de retour");
    // The dates are compared as strings, so this check holds only while the date text sorts in
    // calendar order; a return on the departure day passes.
    if (m.returning < m.departure)
        throw unprocessable("La date de retour doit être postérieure ou égale à la date de départ", "returnDate");
    const char* fields[4] = {"transportCost", "foodCost", "accommodationCost", "communicationCost"};
    const char* labels[4] = {"Transport", "Restauration", "Hébergement", "Communication"};
    // Each absent cost counts as zero. For example, transport 15000, food 4000, no accommodation
    // and communication 1000 give costs {15000, 4000, 0, 1000} and amount 20000.
    for (int i = 0; i < 4; ++i) {
        m.costs[i] = json::optAmount(body, fields[i], labels[i]).value_or(0);
        m.amount += m.costs[i];
    }
    // If all four costs are absent or zero, amount stays 0 and fails here, with the error attached
    // to transportCost; the ceiling applies to the sum, so costs that each pass can still exceed
    // it together.
    if (m.amount <= 0) throw unprocessable("Le total des frais doit être supérieur à 0", "transportCost");
    if (m.amount > json::kMaxAmount)
        throw unprocessable("Le total des frais ne peut pas dépasser 1 000 000 000 FCFA.", "transportCost");
    m.paidAt = requiredDate(body, "paidAt", "La date de paiement est requise", "Date de paiement");
    m.method = optMethod(body, "method");
    // The budget line and the accounts are checked against their expected kinds only when the body
    // supplies them; absent ids stay empty and are stored as null.
    m.budgetLine = readBudgetLine(db, body, school, yearId, "expense");
    if ((m.account = optId(body, "operationAccountId"))) requireAccount(db, *m.account, "expense", "operationAccountId");
    if ((m.treasury = optId(body, "treasuryAccountId"))) requireAccount(db, *m.treasury, "treasury", "treasuryAccountId");
    m.itinerary = optText(body, "itinerary", "Itinéraire", 200);
    m.transport = optText(body, "transportationMode", "Mode de transport", 100);
    m.idDocument = optText(body, "missionaryIdDocument", "N° pièce d'identité du missionnaire", 50);
    m.reference = optText(body, "reference", "Référence externe", 100);
    m.notes = optText(body, "notes", "Notes", 2000);
    return m;
}

// Binds an empty optional id as SQL null.
store::Param orNull(std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; }

// Uses the body's yearId when given, otherwise the current year.
http::Response create(http::Context& ctx) {
    auto school = ctx.schoolId();
    const auto& body = ctx.body();
    auto yearId = optId(body, "yearId");
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    auto m = readMission(ctx.db, body, school, year.id);
    // The reference is drawn only after readMission has accepted the body.
    auto reference = nextMissionReference(ctx.db, school, year.id, year.label);
    auto id = ctx.db
                  .query(kInsert, {school, year.id, m.type, m.object, reference, store::optText(m.reference),
                                   m.missionary.type, m.missionary.id, m.location, store::optText(m.itinerary),
                                   m.departure, m.returning, store::optText(m.transport), store::optText(m.idDocument),
                                   m.costs[0], m.costs[1], m.costs[2], m.costs[3], m.amount, store::optText(m.method),
                                   orNull(m.budgetLine), orNull(m.account), orNull(m.treasury), m.paidAt,
                                   store::optText(m.notes), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"message", "Mission enregistrée."},
                                      {"mission", json::object{{"id", json::id(id)}, {"reference", reference}}}});
}

// Loads the mission named by the id path parameter with every kColumns field, or answers not
// found.
store::Row mission(http::Context& ctx) {
    auto rows = ctx.db.query(kOne, {ctx.idParam("id")});
    if (rows.empty()) throw notFound("Mission introuvable.");
    return rows.first();
}

http::Response update(http::Context& ctx) {
    // School and year come from the stored row, not from the body, so the beneficiary and budget
    // line checks run against the mission's own school and year.
    auto cur = mission(ctx);
    auto m = readMission(ctx.db, ctx.body(), cur.integer(24), cur.integer(25),
                         std::make_pair(cur.text(6), cur.integer(7)));
    ctx.db.exec(kUpdate, {cur.integer(0), m.type, m.object, store::optText(m.reference), m.missionary.type,
                          m.missionary.id, m.location, store::optText(m.itinerary), m.departure, m.returning,
                          store::optText(m.transport), store::optText(m.idDocument), m.costs[0], m.costs[1], m.costs[2],
                          m.costs[3], m.amount, store::optText(m.method), orNull(m.budgetLine), orNull(m.account),
                          orNull(m.treasury), m.paidAt, store::optText(m.notes), ctx.now});
    return http::ok(json::object{{"message", "Mission mise à jour."}});
}

http::Response remove(http::Context& ctx) {
    auto cur = mission(ctx);
    // Attachments owned by the mission are removed before the row itself.
    deleteAttachmentsOf(ctx.db, "mission", cur.integer(0));
    ctx.db.exec(kDelete, {cur.integer(0)});
    return http::ok(json::object{{"message", "Mission supprimée."}});
}

// Empty when no mission has that id.
std::optional<std::int64_t> schoolOfMission(store::Connection& db, std::int64_t id) {
    auto r = db.one(kSchoolOf, {id});
    if (!r) return std::nullopt;
    return r->integer(0);
}

}  // namespace

// Counters are kept for each school under a key that includes the year id, so numbering starts
// again for each school and year. The sequence is zero-padded to at least four digits and prefixed
// with the first four characters of the year label: sequence 7 under a label starting YYYY gives
// MIS-YYYY-0007, while sequence 12345 keeps all five digits.
std::string nextMissionReference(store::Connection& db, std::int64_t schoolId, std::int64_t yearId,
                                 const std::string& yearLabel) {
    auto seq = enrolment::nextCounter(db, schoolId, "mission-" + std::to_string(yearId));
    char number[24];
    std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(seq));
    return "MIS-" + yearLabel.substr(0, 4) + "-" + number;
}

// Listing and creation check roles on the schoolId path segment; update and delete check them on
// the mission id, which schoolOfMission resolves to its school. The same resolver ties attachments
// to missions.
void registerMissionRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    const auto record = http::recordRoles("id", schoolOfMission, "Mission introuvable.", AccountingRoles);
    r.get("/api/schools/{schoolId}/missions", school, list);
    r.post("/api/schools/{schoolId}/missions", school, create);
    r.put("/api/missions/{id}", record, update);
    r.del("/api/missions/{id}", record, remove);
    registerAttachmentOwner(r, "mission", schoolOfMission);
}

}  // namespace norbela::accounting
