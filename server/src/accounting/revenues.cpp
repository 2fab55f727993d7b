// Money received: the revenue list (completed tuition and summer-course payments, read-only here, and
// manual revenues: gifts received and sales), the manual revenues themselves with their receipts, and the
// general ledger of every receipt of cash.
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

// Every receipt of the school ($1) and year ($2), one branch per book: completed tuition payments,
// manual revenues and completed summer-course payments, with the filters $3 source ('tuition' | 'manual'
// | 'summer'), $4 nature ('tuition' | 'don' | 'vente' | 'summer'), $5 method and $6 folded search pattern,
// each null for all. Columns: source, nature, id, day, time, label, amount, receipt number, payer,
// reference, class, method, budget line, revenue account, treasury account, notes, client, donor.
constexpr const char* kTuitionReceipts =
    "SELECT 'tuition' AS source, 'tuition' AS nature, p.id AS rid, p.local_day AS day, "
    "COALESCE(p.paid_at, p.created_at) AS at, s.firstname || ' ' || s.lastname AS label, p.amount AS amount, "
    "p.reference AS receipt, p.payer AS payer, p.external_reference AS reference, c.full_name AS classroom, "
    "p.method AS method, CAST(NULL AS BIGINT) AS budget_line_id, CAST(NULL AS BIGINT) AS operation_account_id, "
    "CAST(NULL AS BIGINT) AS treasury_account_id, CAST(NULL AS TEXT) AS notes, CAST(NULL AS BIGINT) AS client_id, "
    "CAST(NULL AS BIGINT) AS donor_id "
    "FROM fee_payments p JOIN registrations g ON g.id = p.registration_id JOIN students s ON s.id = g.student_id "
    "JOIN classrooms c ON c.id = g.classroom_id "
    "WHERE p.school_id = $1 AND p.year_id = $2 AND p.status = 'completed' "
    "AND (CAST($3 AS TEXT) IS NULL OR CAST($3 AS TEXT) = 'tuition') "
    "AND (CAST($4 AS TEXT) IS NULL OR CAST($4 AS TEXT) = 'tuition') "
    "AND (CAST($5 AS TEXT) IS NULL OR p.method = CAST($5 AS TEXT)) "
    "AND (CAST($6 AS TEXT) IS NULL OR s.search_key LIKE $6 ESCAPE '\\' OR LOWER(p.reference) LIKE $6 ESCAPE '\\' "
    "OR LOWER(COALESCE(p.external_reference, '')) LIKE $6 ESCAPE '\\') ";
// Manual revenues, in the same 18 columns and the same order as kTuitionReceipts, because UNION
// ALL matches columns by position and takes their names from the first branch. The payer is the
// client's name for a 'vente'. For other types it is the donor's company name, or else the donor's
// first and last name, trimmed so that a missing part leaves no stray space. The nature filter $4
// compares against r.type, so 'don' or 'vente' keeps only that type, and 'tuition' or 'summer'
// keeps no manual row. The text search reads only r.search_key.
constexpr const char* kManualReceipts =
    "SELECT 'manual', r.type, r.id, r.received_on, r.created_at, r.label, r.amount, r.receipt_number, "
    "CASE WHEN r.type = 'vente' THEN cl.name ELSE COALESCE(d.company_name, TRIM(COALESCE(d.firstname, '') || ' ' || "
    "COALESCE(d.lastname, ''))) END, "
    "r.reference, NULL, r.method, r.budget_line_id, r.operation_account_id, r.treasury_account_id, r.notes, "
    "r.client_id, r.donor_id "
    "FROM recettes r LEFT JOIN accounting_parties cl ON cl.id = r.client_id LEFT JOIN donors d ON d.id = r.donor_id "
    "WHERE r.school_id = $1 AND r.year_id = $2 "
    "AND (CAST($3 AS TEXT) IS NULL OR CAST($3 AS TEXT) = 'manual') "
    "AND (CAST($4 AS TEXT) IS NULL OR r.type = CAST($4 AS TEXT)) "
    "AND (CAST($5 AS TEXT) IS NULL OR r.method = CAST($5 AS TEXT)) "
    "AND (CAST($6 AS TEXT) IS NULL OR r.search_key LIKE $6 ESCAPE '\\') ";
// A summer-course payment belongs to the year of its period (one period per school and year).
constexpr const char* kSummerReceipts =
    "SELECT 'summer', 'summer', p.id, p.local_day, COALESCE(p.paid_at, p.created_at), r.firstname || ' ' || r.lastname, "
    "p.amount, p.reference, p.payer, p.external_reference, c.full_name, p.method, CAST(NULL AS BIGINT), "
    "CAST(NULL AS BIGINT), CAST(NULL AS BIGINT), CAST(NULL AS TEXT), CAST(NULL AS BIGINT), CAST(NULL AS BIGINT) "
    "FROM summer_course_periods pe JOIN summer_course_payments p ON p.period_id = pe.id "
    "JOIN summer_course_registrations r ON r.id = p.registration_id "
    "JOIN summer_course_classrooms sc ON sc.id = r.summer_classroom_id JOIN classrooms c ON c.id = sc.classroom_id "
    "WHERE pe.school_id = $1 AND pe.year_id = $2 AND p.status = 'completed' "
    "AND (CAST($3 AS TEXT) IS NULL OR CAST($3 AS TEXT) = 'summer') "
    "AND (CAST($4 AS TEXT) IS NULL OR CAST($4 AS TEXT) = 'summer') "
    "AND (CAST($5 AS TEXT) IS NULL OR p.method = CAST($5 AS TEXT)) "
    "AND (CAST($6 AS TEXT) IS NULL OR r.search_key LIKE $6 ESCAPE '\\' OR LOWER(p.reference) LIKE $6 ESCAPE '\\' "
    "OR LOWER(COALESCE(p.external_reference, '')) LIKE $6 ESCAPE '\\') ";
// A page ($7 rows after skipping $8) in the order day, time, source, id, all descending but the source.
// Each book gives only its first $9 (= $7 + $8) rows in that order, read from an index in that order, so
// that a page never sorts the whole year.
const std::string kReceiptPage =
    std::string("SELECT * FROM (SELECT * FROM (") + kTuitionReceipts +
    "ORDER BY p.local_day DESC, COALESCE(p.paid_at, p.created_at) DESC, p.id DESC LIMIT $9) t "
    "UNION ALL SELECT * FROM (" + kManualReceipts + "ORDER BY r.received_on DESC, r.created_at DESC, r.id DESC LIMIT $9) m "
    "UNION ALL SELECT * FROM (" + kSummerReceipts +
    "ORDER BY p.local_day DESC, COALESCE(p.paid_at, p.created_at) DESC, p.id DESC LIMIT $9) v) u "
    "ORDER BY u.day DESC, u.at DESC, u.source, u.rid DESC LIMIT $7 OFFSET $8";
// Sums by source, nature and month. With a search, over the rows themselves; without one ($1 to $5 only),
// from the sums kept as the books are written: fee payments per day (`fee_payment_totals`, by every
// payment write), manual revenues per month (`recette_totals`, by triggers); summer payments (a few per
// year) from their rows.
const std::string kReceiptSumsSearch =
    std::string("SELECT u.source, u.nature, SUBSTR(u.day, 1, 7), COUNT(*), COALESCE(SUM(u.amount), 0) FROM (") +
    kTuitionReceipts + "UNION ALL " + kManualReceipts + "UNION ALL " + kSummerReceipts +
    ") u GROUP BY u.source, u.nature, SUBSTR(u.day, 1, 7)";
// Uses only $1 to $5, so it must be given exactly five parameters. Months come from the first
// seven characters of a 'YYYY-MM-DD' day, so '2024-10-05' gives '2024-10'. HAVING SUM(count) > 0
// drops tuition and manual months whose stored totals add up to no payment. The columns are
// source, nature, month, count and amount, the same as kReceiptSumsSearch, so callers read both
// alike.
const std::string kReceiptSums =
    "SELECT 'tuition', 'tuition', SUBSTR(local_day, 1, 7), COALESCE(SUM(count), 0), COALESCE(SUM(amount), 0) "
    "FROM fee_payment_totals WHERE school_id = $1 AND year_id = $2 AND status = 'completed' "
    "AND (CAST($3 AS TEXT) IS NULL OR CAST($3 AS TEXT) = 'tuition') "
    "AND (CAST($4 AS TEXT) IS NULL OR CAST($4 AS TEXT) = 'tuition') "
    "AND (CAST($5 AS TEXT) IS NULL OR method = CAST($5 AS TEXT)) "
    "GROUP BY SUBSTR(local_day, 1, 7) HAVING SUM(count) > 0 "
    "UNION ALL SELECT 'manual', type, month, COALESCE(SUM(count), 0), COALESCE(SUM(amount), 0) FROM recette_totals "
    "WHERE school_id = $1 AND year_id = $2 "
    "AND (CAST($3 AS TEXT) IS NULL OR CAST($3 AS TEXT) = 'manual') "
    "AND (CAST($4 AS TEXT) IS NULL OR type = CAST($4 AS TEXT)) "
    "AND (CAST($5 AS TEXT) IS NULL OR method = CAST($5 AS TEXT)) "
    "GROUP BY type, month HAVING SUM(count) > 0 "
    "UNION ALL SELECT 'summer', 'summer', SUBSTR(p.local_day, 1, 7), COUNT(*), COALESCE(SUM(p.amount), 0) "
    "FROM summer_course_periods pe JOIN summer_course_payments p ON p.period_id = pe.id "
    "WHERE pe.school_id = $1 AND pe.year_id = $2 AND p.status = 'completed' "
    "AND (CAST($3 AS TEXT) IS NULL OR CAST($3 AS TEXT) = 'summer') "
    "AND (CAST($4 AS TEXT) IS NULL OR CAST($4 AS TEXT) = 'summer') "
    "AND (CAST($5 AS TEXT) IS NULL OR p.method = CAST($5 AS TEXT)) "
    "GROUP BY SUBSTR(p.local_day, 1, 7)";

// Gives the owning school of a revenue; schoolOfRecette uses it to guard the /api/recettes/{id}
// routes and attachments.
constexpr const char* kSchoolOf = "SELECT school_id FROM recettes WHERE id = $1";
// Read through lockForUpdate, so the row stays locked for the rest of the request's transaction.
// Its year and receipt number are kept by an update, and its id is used for the delete.
constexpr const char* kLockRecette = "SELECT id, year_id, receipt_number FROM recettes WHERE id = $1";
// $18 fills both created_at and updated_at, so a new revenue starts with equal timestamps.
// RETURNING id gives createRecette the new id.
constexpr const char* kInsert =
    "INSERT INTO recettes (school_id, year_id, type, label, amount, received_on, method, reference, notes, budget_line_id, "
    "operation_account_id, treasury_account_id, client_id, donor_id, receipt_number, search_key, created_by, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $18) RETURNING id";
// school_id, year_id, receipt_number and created_by are not set here, so an edited revenue stays
// in its year and keeps its receipt number.
constexpr const char* kUpdate =
    "UPDATE recettes SET type = $2, label = $3, amount = $4, received_on = $5, method = $6, reference = $7, notes = $8, "
    "budget_line_id = $9, operation_account_id = $10, treasury_account_id = $11, client_id = $12, donor_id = $13, "
    "search_key = $14, updated_at = $15 WHERE id = $1";
// deleteRecette removes the revenue's attachments before running this.
constexpr const char* kDelete = "DELETE FROM recettes WHERE id = $1";
// Restricted to the given school, so a donor id from another school finds no row and is reported
// as unknown. The name is built the same way as the payer in kManualReceipts.
constexpr const char* kDonorOf =
    "SELECT COALESCE(company_name, TRIM(COALESCE(firstname, '') || ' ' || COALESCE(lastname, ''))) FROM donors "
    "WHERE id = $1 AND school_id = $2";
// Has no school filter; readRecette runs it only after requireActiveParty has accepted the client
// for the school.
constexpr const char* kClientName = "SELECT name FROM accounting_parties WHERE id = $1";
// Columns in order: school, year, type, label, amount, day, method, reference, receipt number,
// payer, year label. The inner join means a revenue whose year row is absent returns nothing and
// is reported as not found.
constexpr const char* kForReceipt =
    "SELECT r.school_id, r.year_id, r.type, r.label, r.amount, r.received_on, r.method, r.reference, r.receipt_number, "
    "CASE WHEN r.type = 'vente' THEN cl.name ELSE COALESCE(d.company_name, TRIM(COALESCE(d.firstname, '') || ' ' || "
    "COALESCE(d.lastname, ''))) END, y.label "
    "FROM recettes r JOIN academic_years y ON y.id = r.year_id LEFT JOIN accounting_parties cl ON cl.id = r.client_id "
    "LEFT JOIN donors d ON d.id = r.donor_id WHERE r.id = $1";

// Any value other than 'tuition' or 'summer', 'manual' included, gets the manual-revenue label.
const char* sourceLabel(const std::string& s) {
    return s == "tuition" ? "Scolarité" : s == "summer" ? "Cours de vacances" : "Recette diverse";
}
// Plural form, used for the per-source totals of the revenue summary.
const char* sourcesLabel(const std::string& s) {
    return s == "tuition" ? "Scolarités" : s == "summer" ? "Cours de vacances" : "Recettes diverses";
}
// Every type other than 'don' is labelled as a sale; readRecette accepts only 'don' and 'vente'.
const char* typeLabel(const std::string& t) { return t == "don" ? "Don" : "Vente"; }

// How a receipt nature is shown in the ledger: the code matches the SQL nature column, with a
// French label and a colour name sent to the client.
struct Nature {
    const char* code;
    const char* label;
    const char* color;
};
// This order is the order of byType in the ledger summary.
constexpr Nature kNatures[] = {{"tuition", "Scolarité", "emerald"},
                               {"summer", "Cours de vacances", "sky"},
                               {"don", "Don reçu", "violet"},
                               {"vente", "Vente", "amber"}};
// Linear search over the four natures. An unknown code gets a static fallback, so the returned
// reference stays valid after the call.
const Nature& natureOf(const std::string& code) {
    for (const auto& n : kNatures)
        if (code == n.code) return n;
    static const Nature unknown{"other", "Autre", "slate"};
    return unknown;
}

// An unset field is sent to SQL as NULL, which the queries read as "no filter".
struct Filter {
    std::optional<std::string> source, nature, method, pattern;
};

// Builds $1 to $6 in the order the receipt queries expect. receiptPage appends $7 to $9, and
// receiptSums keeps only the first five when there is no search.
store::Params params(const staff::Year& year, std::int64_t schoolId, const Filter& f) {
    return {schoolId, year.id, store::optText(f.source), store::optText(f.nature), store::optText(f.method),
            store::optText(f.pattern)};
}

// The method must be one of the listed values. The search text is trimmed, then folded with the
// same searchFold used to build search keys, then turned into a contains-pattern. An empty search
// leaves no pattern, so the sums come from the stored totals.
Filter readFilter(http::Context& ctx) {
    Filter f;
    f.method = paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo", "payplus", "kkiapay", "fedapay"});
    auto search = pedagogy::searchFold(json::trim(ctx.query("search").value_or("")));
    if (!search.empty()) f.pattern = store::likeContains(search);
    return f;
}

// The sums of the filtered receipts by source, nature and month (see kReceiptSums).
store::Result receiptSums(store::Connection& db, const store::Params& p, const Filter& f) {
    // Stored totals cannot be filtered by text, so with a search the sums are computed from the
    // rows themselves, using all six parameters.
    if (f.pattern) return db.query(kReceiptSumsSearch, p);
    // kReceiptSums refers to no $6, so only school, year, source, nature and method are passed.
    return db.query(kReceiptSums, store::Params(p.begin(), p.begin() + 5));
}

// A page of the filtered receipts, newest first.
store::Result receiptPage(store::Connection& db, store::Params p, const paging::Page& page) {
    // $7 is the page size and $8 the number of rows skipped.
    p.push_back(page.limit);
    p.push_back(page.offset());
    // $9 bounds each book. For example, page 3 of 20 skips 40, so each book gives at most its
    // newest 60 rows. That is enough, because the 20 rows after the first 40 of the merge can only
    // come from each book's first 60 in the same order.
    p.push_back(page.limit + page.offset());
    return db.query(kReceiptPage, p);
}

// The id of a read-only receipt: its book and its id there.
std::string bookId(const std::string& source, std::int64_t id) { return source + "-" + std::to_string(id); }

// A missing id becomes JSON null; otherwise the object carries only the id.
json::value ref(std::optional<std::int64_t> id) {
    if (!id) return nullptr;
    return json::object{{"id", json::id(*id)}};
}

// Reads row columns by position, as listed above kTuitionReceipts. A manual revenue keeps its
// numeric id and is editable. A tuition or summer receipt gets a text id such as "tuition-12", so
// ids from different books never collide.
json::object revenueItem(store::Connection& db, const store::Row& r) {
    auto source = r.text(0);
    bool manual = source == "manual";
    auto id = r.integer(2);
    json::object item{{"id", manual ? json::id(id) : json::value(bookId(source, id))},
                      {"date", r.text(3)},
                      {"source", source},
                      {"sourceLabel", sourceLabel(source)},
                      {"label", r.text(5)},
                      {"amount", r.integer(6)},
                      {"receiptNumber", r.text(7)},
                      {"payer", json::textOrNull(r.optText(8))},
                      {"reference", json::textOrNull(r.optText(9))},
                      {"method", json::textOrNull(r.optText(11))},
                      {"methodLabel", methodLabelOrNull(r.optText(11))},
                      {"notes", json::textOrNull(r.optText(15))},
                      {"editable", manual}};
    // Only manual revenues have a type and attached documents. Tuition and summer receipts instead
    // carry the classroom from column 10.
    if (manual) {
        item["type"] = r.text(1);
        item["typeLabel"] = typeLabel(r.text(1));
        item["classroom"] = nullptr;
        item["documents"] = attachmentsOf(db, "recette", id);
    } else {
        item["type"] = nullptr;
        item["typeLabel"] = nullptr;
        item["classroom"] = json::object{{"fullName", r.text(10)}};
        item["documents"] = json::array{};
    }
    // Accounts, budget line, client and donor come from columns that are NULL in the tuition and
    // summer branches, so only manual rows can carry them.
    item["operationAccount"] = accountRef(db, r.optInteger(13));
    item["treasuryAccount"] = accountRef(db, r.optInteger(14));
    item["budgetLine"] = budgetLineRef(db, r.optInteger(12));
    item["client"] = ref(r.optInteger(16));
    item["donor"] = ref(r.optInteger(17));
    return item;
}

// Ledger entry for any receipt. The label of a tuition or summer receipt is prefixed with its
// nature and followed by its classroom, such as "Scolarité – <student> (<class>)". Manual revenues
// keep their own label.
json::object ledgerItem(store::Connection& db, const store::Row& r) {
    const auto& nature = natureOf(r.text(1));
    bool manual = r.text(0) == "manual";
    auto treasury = accountRef(db, r.optInteger(14));
    auto line = budgetLineRef(db, r.optInteger(12));
    std::string label = r.text(5);
    if (!manual) label = std::string(nature.label) + " – " + label + " (" + r.text(10) + ")";
    // Manual ids use the prefix "recette", so a manual revenue with id 7 appears as "recette-7"
    // and a tuition payment with id 12 as "tuition-12".
    return {{"id", bookId(manual ? "recette" : r.text(0), r.integer(2))},
            {"date", r.text(3)},
            {"type", nature.code},
            {"typeLabel", nature.label},
            {"label", label},
            {"paymentReference", r.text(7)},
            {"reference", json::textOrNull(r.optText(9))},
            {"method", json::textOrNull(r.optText(11))},
            {"methodLabel", methodLabelOrNull(r.optText(11))},
            {"treasuryAccount", treasury},
            {"budgetLine", line},
            {"amount", r.integer(6)}};
}

// Year as the lists return it: its id and its label.
json::object yearJson(const staff::Year& y) { return {{"id", json::id(y.id)}, {"label", y.label}}; }

// The revenue list: summary sums first, then one page of at most 20 rows by default, both built
// from the same parameters so that the page total matches the rows that can be paged.
http::Response listRevenues(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    auto page = paging::read(ctx, 20);
    auto f = readFilter(ctx);
    f.source = paging::choice(ctx, "source", {"tuition", "manual", "summer"});
    auto p = params(year, ctx.schoolId(), f);

    // This order fixes the order of bySource in the summary.
    const char* sources[] = {"tuition", "manual", "summer"};
    // total and count cover every filtered receipt, not only the page. count becomes the total the
    // paging answer reports.
    std::int64_t total = 0, count = 0, sums[3] = {0, 0, 0};
    // Keyed by "YYYY-MM" text. std::map keeps the keys in ascending order, so byMonth runs from
    // the oldest month, while the page runs newest first.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> months;
    for (const auto& r : receiptSums(ctx.db, p, f).rows) {
        total += r.integer(4);
        count += r.integer(3);
        // A sums row adds to the slot whose source matches.
        for (int i = 0; i < 3; ++i)
            if (r.text(0) == sources[i]) sums[i] += r.integer(4);
        auto& m = months[r.text(2)];
        m.first += r.integer(4);
        m.second += r.integer(3);
    }
    json::array bySource, byMonth;
    // A source whose total is 0 is left out of bySource, even if it had receipts.
    for (int i = 0; i < 3; ++i)
        if (sums[i] > 0) bySource.push_back(json::object{{"source", sources[i]}, {"label", sourcesLabel(sources[i])}, {"total", sums[i]}});
    for (const auto& [key, m] : months)
        byMonth.push_back(json::object{{"key", key}, {"label", monthLabel(key)}, {"total", m.first}, {"count", m.second}});

    json::array items;
    for (const auto& r : receiptPage(ctx.db, p, page).rows) items.push_back(revenueItem(ctx.db, r));
    auto answer = paging::answer(std::move(items), count, page);
    answer["year"] = yearJson(year);
    answer["summary"] = json::object{{"total", total}, {"count", count}, {"bySource", bySource}, {"byMonth", byMonth}};
    return http::ok(answer);
}

// The general ledger: the same receipts, filtered by nature through the "type" query value instead
// of by source, with totals per nature.
http::Response listLedger(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    auto page = paging::read(ctx, 20);
    auto f = readFilter(ctx);
    f.nature = paging::choice(ctx, "type", {"tuition", "summer", "don", "vente"});
    auto p = params(year, ctx.schoolId(), f);

    std::int64_t total = 0, count = 0;
    std::map<std::string, std::int64_t> byNature;
    for (const auto& r : receiptSums(ctx.db, p, f).rows) {
        total += r.integer(4);
        count += r.integer(3);
        // Column 1 is the nature, so manual revenues split into gifts and sales.
        byNature[r.text(1)] += r.integer(4);
    }
    json::array byType;
    // Walking kNatures gives byType a fixed order. A nature missing from kNatures would count in
    // total and count but have no byType entry.
    for (const auto& n : kNatures)
        if (auto it = byNature.find(n.code); it != byNature.end())
            byType.push_back(json::object{{"type", n.code}, {"label", n.label}, {"total", it->second}, {"color", n.color}});

    json::array items;
    for (const auto& r : receiptPage(ctx.db, p, page).rows) items.push_back(ledgerItem(ctx.db, r));
    auto answer = paging::answer(std::move(items), count, page);
    answer["year"] = yearJson(year);
    answer["summary"] = json::object{{"total", total}, {"count", count}, {"byType", byType}};
    return http::ok(answer);
}

// A checked revenue body. clientId is set only for a sale and donorId only for a gift; links holds
// method, reference, notes, budget line and accounts.
struct Recette {
    std::string type, label, day, searchKey;
    std::int64_t amount = 0;
    Links links;
    std::optional<std::int64_t> clientId, donorId;
};

// The body of a revenue, checked in the order the form checks it.
Recette readRecette(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const std::string& receipt) {
    // Checks run in order: label, amount, type, party, date, links. The first failure throws with
    // the field name, so the form can mark that field.
    const auto& body = ctx.body();
    Recette r;
    r.label = json::optString(body, "label").value_or("");
    if (r.label.empty()) throw unprocessable("Le libellé est requis", "label");
    if (r.label.size() > 200) throw unprocessable("Le libellé est trop long (200 caractères au plus).", "label");
    auto amount = json::optAmount(body, "amount", "Montant");
    // A missing, zero or negative amount is rejected.
    if (!amount || *amount <= 0) throw unprocessable("Le montant doit être supérieur à 0", "amount");
    r.amount = *amount;
    r.type = json::optString(body, "type").value_or("");
    if (r.type != "don" && r.type != "vente") throw unprocessable("Type de recette inconnu : don ou vente.", "type");
    std::string payer;
    if (r.type == "vente") {
        auto client = json::optInteger(body, "clientId");
        if (!client) throw unprocessable("Sélectionnez un client pour une vente", "clientId");
        // The client must pass requireActiveParty for this school. Its name then goes into the
        // search key as the payer.
        r.clientId = requireActiveParty(ctx.db, schoolId, "client", *client, "clientId");
        payer = ctx.db.query(kClientName, {*r.clientId}).first().text(0);
    } else {
        auto donor = json::optInteger(body, "donorId");
        if (!donor) throw unprocessable("Sélectionnez un donateur pour un don", "donorId");
        // Only a donor of this school is accepted; its display name becomes the payer.
        auto rows = ctx.db.query(kDonorOf, {*donor, schoolId});
        if (rows.empty()) throw unprocessable("Donateur inconnu dans cette école.", "donorId");
        r.donorId = *donor;
        payer = rows.first().text(0);
    }
    // The date comes from the body's "receivedAt", with the request time given to readDay.
    r.day = readDay(ctx.db, body, "receivedAt", schoolId, ctx.now);
    r.links = readLinks(ctx.db, body, schoolId, yearId, "revenue", "revenue");
    // The search key joins label, reference, receipt number and payer, so any of them finds the
    // revenue. On create the receipt is still empty, and createRecette appends it afterwards.
    r.searchKey = pedagogy::searchFold(r.label + " " + r.links.reference.value_or("") + " " + receipt + " " + payer);
    return r;
}

// An unset optional id goes to SQL as NULL.
store::Param opt(std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; }

// The year comes from the body's yearId, or else is the current year. The receipt number is drawn
// only after the body has passed every check in readRecette.
http::Response createRecette(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = json::optInteger(ctx.body(), "yearId");
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    auto r = readRecette(ctx, schoolId, year.id, "");
    auto receipt = nextReceiptNumber(ctx.db, schoolId, year.id, "RCT");
    // The number exists only now, so it is added to the search key here.
    r.searchKey += " " + pedagogy::searchFold(receipt);
    auto id = ctx.db
                  .query(kInsert, {schoolId, year.id, r.type, r.label, r.amount, r.day, store::optText(r.links.method),
                                   store::optText(r.links.reference), store::optText(r.links.notes), opt(r.links.budgetLine),
                                   opt(r.links.operationAccount), opt(r.links.treasuryAccount), opt(r.clientId), opt(r.donorId),
                                   receipt, r.searchKey, ctx.userId(), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"message", "Recette enregistrée (reçu " + receipt + ")."},
                                      {"recette", json::object{{"id", json::id(id)}, {"receiptNumber", receipt}}}});
}

http::Response updateRecette(http::Context& ctx) {
    // The year and receipt number come from the locked row, not from the body, so an edit cannot
    // move a revenue to another year or renumber it.
    auto current = ctx.db.lockForUpdate(kLockRecette, {ctx.idParam("id")});
    if (!current) throw notFound("Recette introuvable.");
    auto receipt = current->text(2);
    // The existing receipt number is passed so that the rebuilt search key still contains it.
    auto r = readRecette(ctx, ctx.schoolId(), current->integer(1), receipt);
    ctx.db.exec(kUpdate, {current->integer(0), r.type, r.label, r.amount, r.day, store::optText(r.links.method),
                          store::optText(r.links.reference), store::optText(r.links.notes), opt(r.links.budgetLine),
                          opt(r.links.operationAccount), opt(r.links.treasuryAccount), opt(r.clientId), opt(r.donorId),
                          r.searchKey, ctx.now});
    return http::ok(json::object{{"message", "Recette mise à jour."},
                                 {"recette", json::object{{"id", json::id(current->integer(0))}, {"receiptNumber", receipt}}}});
}

http::Response deleteRecette(http::Context& ctx) {
    auto current = ctx.db.lockForUpdate(kLockRecette, {ctx.idParam("id")});
    if (!current) throw notFound("Recette introuvable.");
    // Attachments go first, while the revenue row still exists.
    deleteAttachmentsOf(ctx.db, "recette", current->integer(0));
    ctx.db.exec(kDelete, {current->integer(0)});
    return http::ok(json::object{{"message", "Recette supprimée."}});
}

// Builds the PDF receipt of a manual revenue, with the school header, then key details using the
// column positions listed above kForReceipt.
http::Response recetteReceipt(http::Context& ctx) {
    auto rows = ctx.db.query(kForReceipt, {ctx.idParam("id")});
    if (rows.empty()) throw notFound("Recette introuvable.");
    const auto& r = rows.first();
    pdf::Document doc;
    receiptHeader(ctx.db, r.integer(0), doc);
    doc.heading(r.text(2) == "don" ? "Reçu de don" : "Reçu de vente");
    doc.keyValue("Reçu n°", r.text(8));
    doc.keyValue("Date", enrolment::displayDate(r.text(5)));
    doc.keyValue("Année scolaire", r.text(10));
    // An empty payer name is shown as a dash.
    doc.keyValue(r.text(2) == "don" ? "Donateur" : "Client", r.text(9).empty() ? std::string("—") : r.text(9));
    doc.keyValue("Objet", r.text(3));
    doc.space(4);
    // The amount is printed both in figures and in words.
    doc.keyValue("Montant", money::fcfa(r.integer(4)));
    doc.keyValue("Montant en lettres", money::fcfaInWords(r.integer(4)));
    // Method and external reference are printed only when set.
    if (!r.isNull(6)) doc.keyValue("Méthode", enrolment::methodLabel(r.text(6)));
    if (!r.isNull(7)) doc.keyValue("Référence externe", r.text(7));
    doc.space(16);
    doc.paragraph("L'école atteste avoir reçu la somme ci-dessus. Ce reçu est à conserver.", 9);
    // The file is named after the receipt number, such as "recu-<slug>.pdf".
    return http::document(doc.finish(), "application/pdf", "recu-" + csv::fileSlug(r.text(8)) + ".pdf");
}

// Resolves a revenue's school for the route guards and the attachment owner, using kSchoolOf.
std::optional<std::int64_t> schoolOfRecette(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSchoolOf, id);
}

}  // namespace

// School routes check the roles against {schoolId}. Routes on one revenue first find its school
// through schoolOfRecette, answering "Recette introuvable." when there is none, then check
// AccountingRoles there.
void registerRevenueRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    const auto recette = http::recordRoles("id", schoolOfRecette, "Recette introuvable.", AccountingRoles);
    r.get("/api/schools/{schoolId}/revenues", school, listRevenues);
    r.get("/api/schools/{schoolId}/global-revenues", school, listLedger);
    r.post("/api/schools/{schoolId}/recettes", school, createRecette);
    r.put("/api/recettes/{id}", recette, updateRecette);
    r.del("/api/recettes/{id}", recette, deleteRecette);
    r.get("/api/recettes/{id}/receipt", recette, recetteReceipt);
    registerAttachmentOwner(r, "recette", schoolOfRecette);
}

}  // namespace norbela::accounting
