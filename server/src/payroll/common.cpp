// Labels, pay arithmetic and the recomputation of lines and statement statuses.
#include <cstdio>

#include "common/errors.hpp"
#include "payroll/internal.hpp"

namespace norbela::payroll {
namespace {

// Shared payroll helpers: French labels for statuses, contract types, payment methods and months,
// and formatting of rates, times and hours. Also per-kind lookups of the school that owns a
// statement or line. recomputeLine rebuilds a line's stored amounts from its sessions and
// deductions. lineMoney reads those stored amounts back with the sum of payments. recomputeStatus
// then moves a validated statement between validated, in_progress and paid according to those
// payments.
constexpr const char* kUserName = "SELECT firstname, lastname FROM users WHERE id = $1";
// Monthly and summer statements answer on their own paths: each lookup knows one kind only, so that
// an id of the other kind is an unknown record.
constexpr const char* kStatementSchool =
    "SELECT school_id FROM payroll_statements WHERE id = $1 AND summer_period_id IS NULL";
constexpr const char* kSummerStatementSchool =
    "SELECT school_id FROM payroll_statements WHERE id = $1 AND summer_period_id IS NOT NULL";
constexpr const char* kLineSchool =
    "SELECT s.school_id FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id WHERE l.id = $1 "
    "AND s.summer_period_id IS NULL";
constexpr const char* kSummerLineSchool =
    "SELECT s.school_id FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id WHERE l.id = $1 "
    "AND s.summer_period_id IS NOT NULL";
// What a line's amounts are computed from, in one read: its base, the sums of its sessions (amounts,
// minutes, excluded amounts) and of its deductions.
constexpr const char* kLineBase =
    "SELECT l.contract_type, l.gross_amount, l.bonus_amount, l.taxable_bonus_amount, l.tax_exempt, "
    "COALESCE(l.tax_rate_hundredths, s.tax_rate_hundredths), "
    "(SELECT COALESCE(SUM(ls.amount), 0) FROM payroll_line_sessions ls WHERE ls.line_id = l.id), "
    "(SELECT COALESCE(SUM(ls.end_minute - ls.start_minute), 0) FROM payroll_line_sessions ls WHERE ls.line_id = l.id), "
    "(SELECT COALESCE(SUM(ls.amount), 0) FROM payroll_line_sessions ls JOIN payroll_session_exclusions x "
    "ON x.line_session_id = ls.id WHERE ls.line_id = l.id), "
    "(SELECT COALESCE(SUM(d.amount), 0) FROM payroll_line_deductions d WHERE d.line_id = l.id) "
    "FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id WHERE l.id = $1";
constexpr const char* kUpdateLine =
    "UPDATE payroll_lines SET gross_amount = $2, excluded_amount = $3, total_minutes = $4, tax_amount = $5, "
    "deduction_amount = $6, net_amount = $7 WHERE id = $1";
constexpr const char* kLineAmounts =
    "SELECT l.gross_amount, l.excluded_amount, l.bonus_amount, l.tax_amount, l.deduction_amount, l.net_amount, "
    "COALESCE((SELECT SUM(p.amount) FROM payroll_line_payments p WHERE p.line_id = l.id AND p.cancelled = 0), 0) "
    "FROM payroll_lines l WHERE l.id = $1";
constexpr const char* kStatementState = "SELECT status FROM payroll_statements WHERE id = $1";
constexpr const char* kUnpaidLines =
    "SELECT COUNT(*) FROM payroll_lines l WHERE l.statement_id = $1 AND l.net_amount > "
    "COALESCE((SELECT SUM(p.amount) FROM payroll_line_payments p WHERE p.line_id = l.id AND p.cancelled = 0), 0)";
constexpr const char* kActivePayments =
    "SELECT COUNT(*) FROM payroll_line_payments p JOIN payroll_lines l ON l.id = p.line_id "
    "WHERE l.statement_id = $1 AND p.cancelled = 0";
constexpr const char* kSetStatus = "UPDATE payroll_statements SET status = $2, updated_at = $3 WHERE id = $1";

// The months in calendar order, indexed by month - 1.
const char* const kMonths[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                               "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

}  // namespace

// Turns a rate in hundredths into text with one trailing zero dropped: 1800 gives "18", 1850 gives
// "18.5", 1805 gives "18.05" and 1875 gives "18.75".
std::string rateText(std::int64_t h) {
    std::string out = std::to_string(h / 100);
    if (h % 100 == 0) return out;
    char frac[4];
    std::snprintf(frac, sizeof frac, "%02lld", static_cast<long long>(h % 100));
    std::string f = frac;
    if (f.back() == '0') f.pop_back();
    return out + "." + f;
}

std::string monthLabel(int year, int month) {
    // Any month outside 1..12 gives the year alone. Month 3 gives "Mars" followed by the year.
    if (month < 1 || month > 12) return std::to_string(year);  // a summer statement has no month
    return std::string(kMonths[(month - 1) % 12]) + " " + std::to_string(year);
}

// Unknown codes are returned unchanged, here and in the other label functions, so a new code still
// shows instead of failing.
std::string statusLabel(const std::string& s) {
    if (s == "draft") return "Brouillon";
    if (s == "validated") return "Validé";
    if (s == "in_progress") return "En cours de paiement";
    if (s == "paid") return "Payé";
    if (s == "cancelled") return "Annulé";
    return s;
}

std::string contractTypeLabel(const std::string& t) {
    if (t == "permanent") return "Permanent";
    if (t == "vacataire") return "Vacataire";
    if (t == "ape") return "APE";
    if (t == "employee") return "Employé";
    return t;
}

std::string methodLabel(const std::string& m) {
    if (m == "cash") return "Espèces";
    if (m == "bank_transfer") return "Virement bancaire";
    if (m == "momo") return "Mobile Money";
    if (m == "check") return "Chèque";
    return m;
}
// Accepts exactly the four codes that methodLabel names.
bool validMethod(const std::string& m) { return m == "cash" || m == "bank_transfer" || m == "momo" || m == "check"; }

// 135 minutes gives "02:15". Hours are not wrapped at 24, so 1500 minutes gives "25:00".
std::string hhmm(std::int64_t minutes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
    return buf;
}

// Whole hours stay integers, for example 120 gives 2. Other values are worked in hundredths of an
// hour, so 90 minutes gives 9000 / 60 = 150 and then 1.5.
json::value hoursValue(std::int64_t minutes) {
    if (minutes % 60 == 0) return json::value(minutes / 60);
    return json::value(static_cast<double>(roundHalfUp(minutes * 100, 60)) / 100.0);
}

// With no id or no such user the result is an empty string. The trim removes the space when the
// first or last name is empty.
std::string userName(store::Connection& db, std::optional<std::int64_t> userId) {
    if (!userId) return {};
    auto r = db.one(kUserName, {*userId});
    return r ? json::trim(r->text(0) + " " + r->text(1)) : std::string();
}

// Attachments are stored one per line. Empty lines are skipped, so "a\n\nb\n" gives ["a","b"].
json::array attachmentList(const std::string& stored) {
    json::array out;
    std::size_t pos = 0;
    while (pos < stored.size()) {
        auto end = stored.find('\n', pos);
        if (end == std::string::npos) end = stored.size();
        if (end > pos) out.push_back(json::value(stored.substr(pos, end - pos)));
        pos = end + 1;
    }
    return out;
}

// Each of these four passes its kind-specific query, so the monthly and summer routes each resolve
// only their own records.
std::optional<std::int64_t> schoolOfStatement(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kStatementSchool, id);
}
std::optional<std::int64_t> schoolOfLine(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kLineSchool, id);
}
std::optional<std::int64_t> schoolOfSummerStatement(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSummerStatementSchool, id);
}
std::optional<std::int64_t> schoolOfSummerLine(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSummerLineSchool, id);
}

// Any status other than draft is refused as a conflict, including validated, paid and cancelled.
void requireDraft(const std::string& status) {
    if (status != "draft")
        throw conflict("Cet état de salaire n'est plus un brouillon : il ne peut plus être modifié.");
}

// A vacataire's gross, minutes and excluded amount come from its sessions. Other contract types
// keep their stored gross with no exclusion and no minutes. Only the taxable part of the bonus is
// taxed, at the line's rate or else the statement's. For example, gross 150000, bonus 10000 (none
// taxable), tax-exempt, deductions 5000 gives net 150000 + 10000 - 0 - 5000 = 155000. A missing
// line returns 0 and writes nothing.
std::int64_t recomputeLine(store::Connection& db, std::int64_t lineId) {
    auto base = db.one(kLineBase, {lineId});
    if (!base) return 0;
    bool hourly = base->text(0) == "vacataire";
    std::int64_t gross = base->integer(1), excluded = 0, minutes = 0;
    if (hourly) {
        gross = base->integer(6);
        minutes = base->integer(7);
        excluded = base->integer(8);
    }
    std::int64_t bonus = base->integer(2), taxableBonus = base->integer(3);
    std::int64_t finalAmount = gross - excluded + bonus;
    std::int64_t tax = base->boolean(4) ? 0 : taxOn(gross - excluded + taxableBonus, base->integer(5));
    std::int64_t deductions = base->integer(9);
    std::int64_t net = finalAmount - tax - deductions;
    db.exec(kUpdateLine, {lineId, gross, excluded, minutes, tax, deductions, net});
    return net;
}

// Reads the amounts stored by recomputeLine without computing them again. finalAmount follows the
// same formula, and paid counts only payments that are not cancelled.
LineMoney lineMoney(store::Connection& db, std::int64_t lineId) {
    LineMoney m;
    if (auto r = db.one(kLineAmounts, {lineId})) {
        m.gross = r->integer(0);
        m.excluded = r->integer(1);
        m.bonus = r->integer(2);
        m.finalAmount = m.gross - m.excluded + m.bonus;
        m.tax = r->integer(3);
        m.deductions = r->integer(4);
        m.net = r->integer(5);
        m.paid = r->integer(6);
    }
    return m;
}

// Only validated, in_progress and paid statements move, so draft and cancelled ones are never
// changed here. Paid means no line's net exceeds its active payments, so an overpaid line counts
// as settled and a statement without lines counts as paid. Otherwise one active payment is enough
// for in_progress. The row is written only when the status changes.
void recomputeStatus(store::Connection& db, std::int64_t statementId, std::int64_t now) {
    auto st = db.one(kStatementState, {statementId});
    if (!st) return;
    auto status = st->text(0);
    if (status != "validated" && status != "in_progress" && status != "paid") return;
    std::string next;
    if (db.one(kUnpaidLines, {statementId})->integer(0) == 0) next = "paid";
    else if (db.one(kActivePayments, {statementId})->integer(0) > 0) next = "in_progress";
    else next = "validated";
    if (next != status) db.exec(kSetStatus, {statementId, next, now});
}

// Reads four consecutive columns from first: file, status, rejection reason and generated flag.
// hasInvoice follows the status, not the file, so an invoice with a status but no file still
// counts.
void addInvoiceFields(json::object& o, const store::Row& r, std::size_t first) {
    auto file = r.optText(first);
    auto status = r.optText(first + 1);
    o["hasInvoice"] = status.has_value();
    o["invoiceFile"] = json::textOrNull(file);
    o["invoiceStatus"] = json::textOrNull(status);
    o["invoiceRejectionReason"] = json::textOrNull(r.optText(first + 2));
    o["invoiceGenerated"] = r.boolean(first + 3);
}

}  // namespace norbela::payroll
