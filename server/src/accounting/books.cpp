// What the books of money share: month labels, the totals of money received and spent, the links of an
// operation (accounts, budget line, method), receipt numbers and headers.
#include <cstdio>

#include "accounting/internal.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "docs/pdf.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/students.hpp"

namespace norbela::accounting {
namespace {

// Completed fee payments by month, from their running totals per day (`fee_payment_totals`, kept in the
// transaction of every payment write): a row per day and method instead of a row per payment.
constexpr const char* kTuitionByMonth =
    "SELECT SUBSTR(local_day, 1, 7), COALESCE(SUM(count), 0), COALESCE(SUM(amount), 0) FROM fee_payment_totals "
    "WHERE school_id = $1 AND year_id = $2 AND status = 'completed' GROUP BY SUBSTR(local_day, 1, 7) HAVING SUM(count) > 0";
// Completed summer-course payments by month; they belong to the year of their period.
constexpr const char* kSummerByMonth =
    "SELECT SUBSTR(p.local_day, 1, 7), COUNT(*), COALESCE(SUM(p.amount), 0) FROM summer_course_periods pe "
    "JOIN summer_course_payments p ON p.period_id = pe.id WHERE pe.school_id = $1 AND pe.year_id = $2 "
    "AND p.status = 'completed' GROUP BY SUBSTR(p.local_day, 1, 7)";
// Manual revenues by month and budget line, from their sums kept by triggers (`recette_totals`; budget line
// 0 = none).
constexpr const char* kRecettesByLine =
    "SELECT month, NULLIF(budget_line_id, 0), COALESCE(SUM(count), 0), COALESCE(SUM(amount), 0) FROM recette_totals "
    "WHERE school_id = $1 AND year_id = $2 GROUP BY month, budget_line_id HAVING SUM(count) > 0";
// Donation rows feed expenseTotals here, through Totals::add, with the same month, line, count,
// amount columns as the other expense books.
constexpr const char* kDonationsByLine =
    "SELECT SUBSTR(paid_on, 1, 7), budget_line_id, COUNT(*), COALESCE(SUM(amount), 0) FROM external_donations "
    "WHERE school_id = $1 AND year_id = $2 GROUP BY SUBSTR(paid_on, 1, 7), budget_line_id";
constexpr const char* kExpensesByLine =
    "SELECT SUBSTR(expense_date, 1, 7), budget_line_id, COUNT(*), COALESCE(SUM(amount), 0) FROM expenses "
    "WHERE school_id = $1 AND academic_year_id = $2 GROUP BY SUBSTR(expense_date, 1, 7), budget_line_id";
constexpr const char* kMissionsByLine =
    "SELECT SUBSTR(paid_at, 1, 7), budget_line_id, COUNT(*), COALESCE(SUM(amount), 0) FROM missions "
    "WHERE school_id = $1 AND academic_year_id = $2 GROUP BY SUBSTR(paid_at, 1, 7), budget_line_id";
// Gives the line's category, owning school and year, and template name. readBudgetLine checks the
// first three; budgetLineRef shows the name.
constexpr const char* kLine =
    "SELECT l.id, l.category, b.school_id, b.year_id, t.name FROM budget_lines l JOIN budgets b ON b.id = l.budget_id "
    "JOIN budget_item_templates t ON t.id = l.template_id WHERE l.id = $1";
constexpr const char* kYear = "SELECT start_year, end_year FROM academic_years WHERE id = $1";
constexpr const char* kSchool = "SELECT name, phone1, address, city, email FROM schools WHERE id = $1";

constexpr const char* kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                   "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
// The only values readLinks accepts for "method".
const char* const kMethods[] = {"cash", "check", "bank_transfer", "momo"};

// Reads the month from characters 5 and 6 of a "YYYY-MM..." key: "2026-03" gives 2. A shorter key
// or a month outside 1 to 12 (atoi gives 0 on non-digits) gives -1.
int monthIndex(const std::string& key) {
    if (key.size() < 7) return -1;
    int m = std::atoi(key.substr(5, 2).c_str());
    return m >= 1 && m <= 12 ? m - 1 : -1;
}

// A missing or empty field gives nullopt. The limit counts bytes, so accented letters use more
// than one.
std::optional<std::string> blankAsNone(const json::object& body, const char* field, std::size_t max) {
    auto v = json::optString(body, field);
    if (!v || v->empty()) return std::nullopt;
    if (v->size() > max) throw unprocessable("Texte trop long (" + std::to_string(max) + " caractères au plus).", field);
    return v;
}

}  // namespace

// Without a budget line, an amount goes only into the totals and month maps, so byBudgetLine may
// add up to less than total.
void Totals::add(const std::string& month, std::optional<std::int64_t> budgetLine, std::int64_t amount, std::int64_t n) {
    total += amount;
    count += n;
    byMonth[month] += amount;
    countByMonth[month] += n;
    if (budgetLine) byBudgetLine[*budgetLine] += amount;
}

std::string monthLabel(const std::string& key) {
    int i = monthIndex(key);
    // "2026-03" becomes "mars 2026"; a key that monthIndex rejects is returned unchanged.
    return i < 0 ? key : std::string(kMonths[i]) + " " + key.substr(0, 4);
}

std::string monthShortLabel(const std::string& key) {
    int i = monthIndex(key);
    if (i < 0) return key;
    static const char* const shortNames[] = {"janv.", "févr.", "mars", "avr.", "mai",  "juin",
                                             "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    return shortNames[i];
}

Totals revenueTotals(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    Totals t;
    for (const char* book : {kTuitionByMonth, kSummerByMonth})
        for (const auto& r : db.query(book, {schoolId, yearId}).rows) t.add(r.text(0), std::nullopt, r.integer(2), r.integer(1));
    for (const auto& r : db.query(kRecettesByLine, {schoolId, yearId}).rows)
        t.add(r.text(0), r.optInteger(1), r.integer(3), r.integer(2));
    return t;
}

Totals expenseTotals(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    Totals t;
    for (const char* book : {kDonationsByLine, kExpensesByLine, kMissionsByLine})
        for (const auto& r : db.query(book, {schoolId, yearId}).rows)
            t.add(r.text(0), r.optInteger(1), r.integer(3), r.integer(2));
    return t;
}

// An absent budgetLineId gives nullopt. A given one must belong to this school and year and have
// the requested category, otherwise the request fails.
std::optional<std::int64_t> readBudgetLine(store::Connection& db, const json::object& body, std::int64_t schoolId,
                                           std::int64_t yearId, const char* category) {
    auto line = json::optInteger(body, "budgetLineId");
    if (!line) return std::nullopt;
    auto rows = db.query(kLine, {*line});
    if (rows.empty() || rows.first().integer(2) != schoolId || rows.first().integer(3) != yearId)
        throw unprocessable("Ligne budgétaire inconnue pour cette école et cette année.", "budgetLineId");
    if (rows.first().text(1) != category)
        throw unprocessable(std::string(category) == "revenue" ? "Choisissez une ligne de recettes du budget."
                                                               : "Choisissez une ligne de dépenses du budget.",
                            "budgetLineId");
    return line;
}

// Each link is optional. The operation account must have the caller's category, the treasury
// account always "treasury", and the method one of kMethods. Reference and notes are capped at 120
// and 2000.
Links readLinks(store::Connection& db, const json::object& body, std::int64_t schoolId, std::int64_t yearId,
                const char* category, const char* accountCategory) {
    Links l;
    l.budgetLine = readBudgetLine(db, body, schoolId, yearId, category);
    if (auto a = json::optInteger(body, "operationAccountId"))
        l.operationAccount = requireAccount(db, *a, accountCategory, "operationAccountId");
    if (auto a = json::optInteger(body, "treasuryAccountId"))
        l.treasuryAccount = requireAccount(db, *a, "treasury", "treasuryAccountId");
    if (auto m = blankAsNone(body, "method", 40)) {
        bool known = false;
        for (auto k : kMethods) known = known || *m == k;
        if (!known) throw unprocessable("Méthode de paiement inconnue.", "method");
        l.method = m;
    }
    l.reference = blankAsNone(body, "reference", 120);
    l.notes = blankAsNone(body, "notes", 2000);
    return l;
}

// A line that no longer exists gives null instead of an error.
json::value budgetLineRef(store::Connection& db, std::optional<std::int64_t> lineId) {
    if (!lineId) return nullptr;
    auto rows = db.query(kLine, {*lineId});
    if (rows.empty()) return nullptr;
    return json::object{{"id", json::id(*lineId)}, {"name", rows.first().text(4)}};
}

json::value methodLabelOrNull(const std::optional<std::string>& method) {
    if (!method) return nullptr;
    return json::value(enrolment::methodLabel(*method));
}

std::string readDay(store::Connection& db, const json::object& body, const char* field, std::int64_t schoolId,
                    std::int64_t now) {
    auto v = json::optString(body, field);
    if (!v || v->empty()) return core::schoolToday(db, schoolId, now);
    // Keeps the first ten characters, so "2026-03-01T10:00:00Z" becomes "2026-03-01" before
    // validation. A missing or empty field means the school's current day.
    auto day = v->substr(0, 10);
    if (!enrolment::validDate(day)) throw unprocessable("Date invalide.", field);
    return day;
}

void receiptHeader(store::Connection& db, std::int64_t schoolId, pdf::Document& doc) {
    auto school = db.query(kSchool, {schoolId}).first();
    doc.title(school.text(0));
    std::string contact = school.text(2);
    // Address, then city after ", ", then phone and email after " · ". A separator is added only
    // when something comes before it.
    if (!school.text(3).empty()) contact += (contact.empty() ? "" : ", ") + school.text(3);
    if (!school.text(1).empty()) contact += (contact.empty() ? "" : " · ") + std::string("Tél. ") + school.text(1);
    if (!school.text(4).empty()) contact += (contact.empty() ? "" : " · ") + school.text(4);
    if (!contact.empty()) doc.paragraph(contact);
    doc.space(8);
}

std::string nextReceiptNumber(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, const char* prefix) {
    // The counter is keyed by prefix and year id, so each prefix restarts its numbering in every
    // year.
    auto seq = enrolment::nextCounter(db, schoolId, std::string(prefix) + "-" + std::to_string(yearId));
    auto year = db.query(kYear, {yearId}).first();
    char ref[48];
    // Both years are reduced to two digits and the sequence is padded to six: prefix "R", years
    // 2025–2026 and sequence 42 give "R-2526-000042". snprintf cuts anything beyond the 48-byte
    // buffer.
    std::snprintf(ref, sizeof ref, "%s-%02lld%02lld-%06lld", prefix, static_cast<long long>(year.integer(0) % 100),
                  static_cast<long long>(year.integer(1) % 100), static_cast<long long>(seq));
    return ref;
}

}  // namespace norbela::accounting
