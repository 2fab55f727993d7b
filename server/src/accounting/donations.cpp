// Gifts paid by the school to third parties (a family, an association), with their receipts.
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "enrolment/ledger.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// Column positions used by donationJson, beneficiaryName and receipt: 3 type, 4 company, 5–6 first
// and last name, 10 id number, 11 purpose, 12 receipt, 13 reference, 14 method, 16–18 account,
// treasury and budget line ids.
constexpr const char* kColumns =
    "SELECT id, paid_on, amount, beneficiary_type, beneficiary_company_name, beneficiary_firstname, beneficiary_lastname, "
    "beneficiary_phone, beneficiary_email, beneficiary_address, beneficiary_id_number, purpose, receipt_number, reference, "
    "method, notes, operation_account_id, treasury_account_id, budget_line_id FROM external_donations ";
// $1 school, $2 year, $3 beneficiary type, $4 method, $5 folded search pattern (each null for all).
constexpr const char* kWhere =
    "WHERE school_id = $1 AND year_id = $2 AND (CAST($3 AS TEXT) IS NULL OR beneficiary_type = CAST($3 AS TEXT)) "
    "AND (CAST($4 AS TEXT) IS NULL OR method = CAST($4 AS TEXT)) "
    "AND (CAST($5 AS TEXT) IS NULL OR search_key LIKE $5 ESCAPE '\\') ";
// The page query appends $6 limit and $7 offset to the five filter parameters it shares with
// kSums.
const std::string kPage = std::string(kColumns) + kWhere + "ORDER BY paid_on DESC, created_at DESC, id DESC LIMIT $6 OFFSET $7";
// Groups the filtered gifts by beneficiary type and by the first seven characters of paid_on, so
// list can derive the totals, the counts, a per-type breakdown and a per-month breakdown from a
// single query.
const std::string kSums = std::string("SELECT beneficiary_type, SUBSTR(paid_on, 1, 7), COUNT(*), COALESCE(SUM(amount), 0) "
                                      "FROM external_donations ") +
                          kWhere + "GROUP BY beneficiary_type, SUBSTR(paid_on, 1, 7)";
constexpr const char* kSchoolOf = "SELECT school_id FROM external_donations WHERE id = $1";
// update and remove read only the id, the year and the receipt number; the year and receipt of a
// gift never change after creation.
constexpr const char* kLock = "SELECT id, year_id, receipt_number FROM external_donations WHERE id = $1";
constexpr const char* kInsert =
    "INSERT INTO external_donations (school_id, year_id, beneficiary_type, beneficiary_company_name, beneficiary_firstname, "
    "beneficiary_lastname, beneficiary_phone, beneficiary_email, beneficiary_address, beneficiary_id_number, purpose, amount, "
    "paid_on, method, reference, notes, budget_line_id, operation_account_id, treasury_account_id, receipt_number, search_key, "
    "created_by, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, "
    "$18, $19, $20, $21, $22, $23, $23) RETURNING id";
constexpr const char* kUpdate =
    "UPDATE external_donations SET beneficiary_type = $2, beneficiary_company_name = $3, beneficiary_firstname = $4, "
    "beneficiary_lastname = $5, beneficiary_phone = $6, beneficiary_email = $7, beneficiary_address = $8, "
    "beneficiary_id_number = $9, purpose = $10, amount = $11, paid_on = $12, method = $13, reference = $14, notes = $15, "
    "budget_line_id = $16, operation_account_id = $17, treasury_account_id = $18, search_key = $19, updated_at = $20 "
    "WHERE id = $1";
constexpr const char* kDelete = "DELETE FROM external_donations WHERE id = $1";
constexpr const char* kYearLabel = "SELECT label FROM academic_years WHERE id = $1";

// legal marks beneficiaries that are named by a company name instead of a first and last name.
struct Type {
    const char* code;
    const char* label;
    bool legal;
};
constexpr Type kTypes[] = {{"student", "Élève", false},       {"parent", "Parent", false},
                           {"teacher", "Enseignant", false},  {"staff", "Personnel", false},
                           {"organization", "Organisation", true}, {"company", "Entreprise", true},
                           {"other", "Autre", false}};
// Linear search over kTypes; returns nullptr for an unknown code, and callers fall back to the
// label "Autre".
const Type* typeOf(const std::string& code) {
    for (const auto& t : kTypes)
        if (code == t.code) return &t;
    return nullptr;
}

// For organisation and company the company column is used. For every other type, and for an
// unknown one, first and last name are joined and trimmed, so a missing half leaves no stray
// space.
std::string beneficiaryName(const store::Row& r) {
    const auto* t = typeOf(r.text(3));
    if (t && t->legal) return r.text(4);
    return json::trim(r.text(5) + " " + r.text(6));
}

// Each gift runs its own lookups for both accounts, the budget line and the attachments. An
// unknown beneficiary type is labelled "Autre".
json::object donationJson(store::Connection& db, const store::Row& r) {
    const auto* t = typeOf(r.text(3));
    auto id = r.integer(0);
    return {{"id", json::id(id)},
            {"date", r.text(1)},
            {"amount", r.integer(2)},
            {"beneficiaryType", r.text(3)},
            {"beneficiaryTypeLabel", t ? t->label : "Autre"},
            {"beneficiaryName", beneficiaryName(r)},
            {"beneficiaryCompanyName", json::textOrNull(r.optText(4))},
            {"beneficiaryFirstname", json::textOrNull(r.optText(5))},
            {"beneficiaryLastname", json::textOrNull(r.optText(6))},
            {"beneficiaryPhone", json::textOrNull(r.optText(7))},
            {"beneficiaryEmail", json::textOrNull(r.optText(8))},
            {"beneficiaryAddress", json::textOrNull(r.optText(9))},
            {"beneficiaryIdNumber", json::textOrNull(r.optText(10))},
            {"purpose", r.text(11)},
            {"receiptNumber", r.text(12)},
            {"reference", json::textOrNull(r.optText(13))},
            {"method", json::textOrNull(r.optText(14))},
            {"methodLabel", methodLabelOrNull(r.optText(14))},
            {"notes", json::textOrNull(r.optText(15))},
            {"operationAccount", accountRef(db, r.optInteger(16))},
            {"treasuryAccount", accountRef(db, r.optInteger(17))},
            {"budgetLine", budgetLineRef(db, r.optInteger(18))},
            {"documents", attachmentsOf(db, "donation_externe", id)}};
}

// Each filter is passed as null when absent, which disables it in kWhere. The search text is
// folded and turned into a contains pattern.
http::Response list(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    auto page = paging::read(ctx, 20);
    auto type = paging::choice(ctx, "type", {"student", "parent", "teacher", "staff", "organization", "company", "other"});
    auto method = paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo"});
    std::optional<std::string> pattern;
    auto search = pedagogy::searchFold(json::trim(ctx.query("search").value_or("")));
    if (!search.empty()) pattern = store::likeContains(search);
    store::Params p{ctx.schoolId(), year.id, store::optText(type), store::optText(method), store::optText(pattern)};

    std::int64_t total = 0, count = 0;
    std::map<std::string, std::int64_t> byType;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> months;
    // Each row is one (type, month) group: column 2 is its count and column 3 its sum. The totals
    // cover all filtered gifts, not just the page, and count is also the total given to paging.
    for (const auto& r : ctx.db.query(kSums, p).rows) {
        total += r.integer(3);
        count += r.integer(2);
        byType[r.text(0)] += r.integer(3);
        auto& m = months[r.text(1)];
        m.first += r.integer(3);
        m.second += r.integer(2);
    }
    json::array types, byMonth;
    // Types appear in kTypes order, and only those that have at least one gift.
    for (const auto& t : kTypes)
        if (auto it = byType.find(t.code); it != byType.end())
            types.push_back(json::object{{"type", t.code}, {"label", t.label}, {"total", it->second}});
    // std::map keeps the month keys in ascending string order.
    for (const auto& [key, m] : months)
        byMonth.push_back(json::object{{"key", key}, {"label", monthLabel(key)}, {"total", m.first}, {"count", m.second}});

    // The page parameters are appended only after the sums query has run with the first five.
    p.push_back(page.limit);
    p.push_back(page.offset());
    json::array items;
    for (const auto& r : ctx.db.query(kPage, p).rows) items.push_back(donationJson(ctx.db, r));
    auto answer = paging::answer(std::move(items), count, page);
    answer["year"] = json::object{{"id", json::id(year.id)}, {"label", year.label}};
    answer["summary"] = json::object{{"total", total}, {"count", count}, {"byType", types}, {"byMonth", byMonth}};
    return http::ok(answer);
}

// searchKey collects the folded names, purpose and reference; create and update then append the
// receipt number to it.
struct Donation {
    std::string type, purpose, day, searchKey;
    std::optional<std::string> company, firstname, lastname, phone, email, address, idNumber;
    std::int64_t amount = 0;
    Links links;
};

// Empty text counts as absent. Without a max the limit is 200.
std::optional<std::string> text(const json::object& body, const char* field, std::size_t max = 200) {
    auto v = json::optString(body, field);
    if (!v || v->empty()) return std::nullopt;
    if (v->size() > max) throw unprocessable("Texte trop long (" + std::to_string(max) + " caractères au plus).", field);
    return v;
}

// The body of a gift, checked in the order the form checks it.
Donation readDonation(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId) {
    const auto& body = ctx.body();
    Donation d;
    // A missing or empty type becomes "other", which is not a legal type, so it requires a first
    // and last name.
    d.type = json::optString(body, "beneficiaryType").value_or("other");
    if (d.type.empty()) d.type = "other";
    const auto* type = typeOf(d.type);
    if (!type) throw unprocessable("Type de bénéficiaire inconnu.", "beneficiaryType");
    if (type->legal) {
        // beneficiaryName is tried first, then beneficiaryCompanyName.
        d.company = text(body, "beneficiaryName");
        if (!d.company) d.company = text(body, "beneficiaryCompanyName");
        if (!d.company) throw unprocessable("La raison sociale du bénéficiaire est requise", "beneficiaryName");
    } else {
        d.firstname = text(body, "beneficiaryFirstname", 100);
        d.lastname = text(body, "beneficiaryLastname", 100);
        // The error points at the missing field. When both names are missing it points at the
        // first name.
        if (!d.firstname || !d.lastname)
            throw unprocessable("Le nom et le prénom du bénéficiaire sont requis",
                                d.firstname ? "beneficiaryLastname" : "beneficiaryFirstname");
    }
    d.phone = text(body, "beneficiaryPhone", 40);
    d.email = text(body, "beneficiaryEmail", 200);
    d.address = text(body, "beneficiaryAddress", 300);
    d.idNumber = text(body, "beneficiaryIdNumber", 60);
    auto purpose = text(body, "purpose", 300);
    if (!purpose) throw unprocessable("L'objet de la donation est requis", "purpose");
    d.purpose = *purpose;
    auto amount = json::optAmount(body, "amount", "Montant");
    // A zero or negative amount is refused, as is a missing one.
    if (!amount || *amount <= 0) throw unprocessable("Le montant doit être supérieur à 0", "amount");
    d.amount = *amount;
    d.day = readDay(ctx.db, body, "paidAt", schoolId, ctx.now);
    d.links = readLinks(ctx.db, body, schoolId, yearId, "expense", "expense");
    d.searchKey = pedagogy::searchFold(d.company.value_or("") + " " + d.firstname.value_or("") + " " +
                                       d.lastname.value_or("") + " " + d.purpose + " " + d.links.reference.value_or(""));
    return d;
}

// Turns an absent id into a null parameter.
store::Param opt(std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; }

// Without a yearId the current year is used. The receipt number is drawn with the "DON" prefix and
// folded into the search key, so a search can find a gift by its receipt. $23 fills both
// created_at and updated_at.
http::Response create(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = json::optInteger(ctx.body(), "yearId");
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    auto d = readDonation(ctx, schoolId, year.id);
    auto receipt = nextReceiptNumber(ctx.db, schoolId, year.id, "DON");
    d.searchKey += " " + pedagogy::searchFold(receipt);
    auto id = ctx.db
                  .query(kInsert, {schoolId, year.id, d.type, store::optText(d.company), store::optText(d.firstname),
                                   store::optText(d.lastname), store::optText(d.phone), store::optText(d.email),
                                   store::optText(d.address), store::optText(d.idNumber), d.purpose, d.amount, d.day,
                                   store::optText(d.links.method), store::optText(d.links.reference),
                                   store::optText(d.links.notes), opt(d.links.budgetLine), opt(d.links.operationAccount),
                                   opt(d.links.treasuryAccount), receipt, d.searchKey, ctx.userId(), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"message", "Donation enregistrée (reçu " + receipt + ")."},
                                      {"donation", json::object{{"id", json::id(id)}, {"receiptNumber", receipt}}}});
}

// The year and receipt come from the locked row: any yearId in the body is ignored, and the search
// key is rebuilt around the stored receipt number.
http::Response update(http::Context& ctx) {
    auto current = ctx.db.lockForUpdate(kLock, {ctx.idParam("id")});
    if (!current) throw notFound("Donation introuvable.");
    auto d = readDonation(ctx, ctx.schoolId(), current->integer(1));
    d.searchKey += " " + pedagogy::searchFold(current->text(2));
    ctx.db.exec(kUpdate, {current->integer(0), d.type, store::optText(d.company), store::optText(d.firstname),
                          store::optText(d.lastname), store::optText(d.phone), store::optText(d.email),
                          store::optText(d.address), store::optText(d.idNumber), d.purpose, d.amount, d.day,
                          store::optText(d.links.method), store::optText(d.links.reference), store::optText(d.links.notes),
                          opt(d.links.budgetLine), opt(d.links.operationAccount), opt(d.links.treasuryAccount), d.searchKey,
                          ctx.now});
    return http::ok(json::object{{"message", "Donation mise à jour."},
                                 {"donation", json::object{{"id", json::id(current->integer(0))}}}});
}

// Attachments are removed before the gift row.
http::Response remove(http::Context& ctx) {
    auto current = ctx.db.lockForUpdate(kLock, {ctx.idParam("id")});
    if (!current) throw notFound("Donation introuvable.");
    deleteAttachmentsOf(ctx.db, "donation_externe", current->integer(0));
    ctx.db.exec(kDelete, {current->integer(0)});
    return http::ok(json::object{{"message", "Donation supprimée."}});
}

// kColumns has no school or year, so a second query fetches them for the header and the year
// label. The id number, method and reference lines are printed only when present.
http::Response receipt(http::Context& ctx) {
    auto rows = ctx.db.query(std::string(kColumns) + "WHERE id = $1", {ctx.idParam("id")});
    if (rows.empty()) throw notFound("Donation introuvable.");
    const auto& r = rows.first();
    auto schoolYear = ctx.db.query("SELECT school_id, year_id FROM external_donations WHERE id = $1", {r.integer(0)}).first();
    pdf::Document doc;
    receiptHeader(ctx.db, schoolYear.integer(0), doc);
    doc.heading("Reçu de donation");
    doc.keyValue("Reçu n°", r.text(12));
    doc.keyValue("Date", enrolment::displayDate(r.text(1)));
    doc.keyValue("Année scolaire", ctx.db.query(kYearLabel, {schoolYear.integer(1)}).first().text(0));
    const auto* t = typeOf(r.text(3));
    doc.keyValue("Bénéficiaire", beneficiaryName(r) + " (" + (t ? t->label : "Autre") + ")");
    if (!r.isNull(10)) doc.keyValue("Pièce / RCCM / IFU", r.text(10));
    doc.keyValue("Objet", r.text(11));
    doc.space(4);
    doc.keyValue("Montant", money::fcfa(r.integer(2)));
    doc.keyValue("Montant en lettres", money::fcfaInWords(r.integer(2)));
    if (!r.isNull(14)) doc.keyValue("Méthode", enrolment::methodLabel(r.text(14)));
    if (!r.isNull(13)) doc.keyValue("Référence externe", r.text(13));
    doc.space(24);
    doc.paragraph("Le bénéficiaire reconnaît avoir reçu de l'école la somme ci-dessus.", 9);
    doc.space(24);
    doc.paragraph("Signature du bénéficiaire : ____________________", 10);
    // The file name is built from the slug of the receipt number.
    return http::document(doc.finish(), "application/pdf", "recu-" + csv::fileSlug(r.text(12)) + ".pdf");
}

std::optional<std::int64_t> schoolOfDonation(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSchoolOf, id);
}

}  // namespace

// Attachments are registered under "donation_externe", the same owner name that donationJson and
// remove pass to attachmentsOf and deleteAttachmentsOf.
void registerDonationRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    const auto donation = http::recordRoles("id", schoolOfDonation, "Donation introuvable.", AccountingRoles);
    r.get("/api/schools/{schoolId}/donations-externes", school, list);
    r.post("/api/schools/{schoolId}/donations-externes", school, create);
    r.put("/api/donations-externes/{id}", donation, update);
    r.del("/api/donations-externes/{id}", donation, remove);
    r.get("/api/donations-externes/{id}/receipt", donation, receipt);
    registerAttachmentOwner(r, "donation_externe", schoolOfDonation);
}

}  // namespace norbela::accounting
