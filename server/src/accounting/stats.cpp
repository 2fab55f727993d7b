// The figures of the two accounting hubs: the overview (fees, payroll, tax) and the advanced overview
// (money received and spent, month by month). Both count exactly what the revenue list, the ledger and
// the budget count (`revenueTotals`, `expenseTotals`).
#include <cmath>
#include <set>

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// $1 school, $2 year. Fee payments from their running totals per day (`fee_payment_totals`).
constexpr const char* kTuition =
    "SELECT COALESCE(SUM(CASE WHEN status = 'completed' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'pending' THEN amount ELSE 0 END), 0) "
    "FROM fee_payment_totals WHERE school_id = $1 AND year_id = $2";
// Each active registration counts its classroom's registration and tuition fee for the year. A
// registration whose classroom has no fee row drops out of the inner join.
constexpr const char* kExpectedFees =
    "SELECT COALESCE(SUM(COALESCE(f.registration_fee, 0) + COALESCE(f.tuition_fee, 0)), 0) FROM registrations r "
    "JOIN classroom_fees f ON f.classroom_id = r.classroom_id AND f.year_id = r.year_id "
    "WHERE r.school_id = $1 AND r.year_id = $2 AND r.status = 'active'";
// The payroll total is gross − excluded + bonus over statements that are neither draft nor
// cancelled. Tax counts only validated, in_progress and paid statements.
constexpr const char* kPayroll =
    "SELECT COALESCE(SUM(CASE WHEN s.status NOT IN ('draft', 'cancelled') THEN l.gross_amount - l.excluded_amount + l.bonus_amount "
    "ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN s.status IN ('validated', 'in_progress', 'paid') THEN l.tax_amount ELSE 0 END), 0) "
    "FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id WHERE s.school_id = $1 AND s.academic_year_id = $2";
// Counts non-cancelled payments on any statement that is not cancelled, including drafts.
constexpr const char* kPayrollPaid =
    "SELECT COALESCE(SUM(p.amount), 0) FROM payroll_line_payments p JOIN payroll_lines l ON l.id = p.line_id "
    "JOIN payroll_statements s ON s.id = l.statement_id "
    "WHERE s.school_id = $1 AND s.academic_year_id = $2 AND p.cancelled = 0 AND s.status <> 'cancelled'";

json::object yearJson(const staff::Year& y) { return {{"id", json::id(y.id)}, {"label", y.label}}; }

// The year comes from the query string. totalRevenue is delegated to revenueTotals so that it
// matches the revenue list.
http::Response accountingStats(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    auto school = ctx.schoolId();
    auto tuition = ctx.db.query(kTuition, {school, year.id}).first();
    auto expected = ctx.db.query(kExpectedFees, {school, year.id}).first().integer(0);
    auto payroll = ctx.db.query(kPayroll, {school, year.id}).first();
    auto paid = ctx.db.query(kPayrollPaid, {school, year.id}).first().integer(0);
    // Collection rate example: 1,750,000 collected of 2,000,000 expected gives floor(875 + 0.5) /
    // 10 = 87.5. An expected total of 0 gives 0.
    auto collected = tuition.integer(0);
    // One decimal, halves up: the interface prints it as it comes ("87.5%").
    double rate = expected > 0 ? std::floor(static_cast<double>(collected) * 1000.0 / static_cast<double>(expected) + 0.5) / 10.0 : 0.0;
    return http::ok(json::object{{"year", yearJson(year)},
                                 {"totalRevenue", revenueTotals(ctx.db, school, year.id).total},
                                 {"tuitionCollected", collected},
                                 {"expectedFees", expected},
                                 {"collectionRate", rate},
                                 {"tuitionPending", tuition.integer(1)},
                                 {"payrollTotal", payroll.integer(0)},
                                 {"payrollPaid", paid},
                                 {"taxTotal", payroll.integer(1)}});
}

// "2026-03" -> "2026-04".
std::string nextMonth(const std::string& key) {
    // "2026-12" gives m = 13, which rolls over to 1 with y = 2027, producing "2027-01".
    int y = std::atoi(key.substr(0, 4).c_str()), m = std::atoi(key.substr(5, 2).c_str()) + 1;
    if (m > 12) {
        m = 1;
        ++y;
    }
    // Eight bytes hold "YYYY-MM" plus the terminator.
    char out[8];
    std::snprintf(out, sizeof out, "%04d-%02d", y, m);
    return out;
}

// Month keys are the union of both sides' months. Each point carries both the revenue and the
// expense of that month.
http::Response advancedStats(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    auto revenue = revenueTotals(ctx.db, ctx.schoolId(), year.id);
    auto expense = expenseTotals(ctx.db, ctx.schoolId(), year.id);
    std::set<std::string> keys;
    for (const auto& [k, v] : revenue.byMonth) keys.insert(k);
    for (const auto& [k, v] : expense.byMonth) keys.insert(k);
    json::array byMonth;
    // The loop walks the keys as strings: fixed-width "YYYY-MM" keys sort in date order. A key
    // whose length is not 7 stops the walk.
    if (!keys.empty()) {
        // Every month from the first to the last with money, the empty ones at zero (the chart's x axis).
        for (auto k = *keys.begin(); k <= *keys.rbegin() && k.size() == 7; k = nextMonth(k)) {
            // A month present on one side only shows 0 on the other.
            auto r = revenue.byMonth.count(k) ? revenue.byMonth.at(k) : 0;
            auto e = expense.byMonth.count(k) ? expense.byMonth.at(k) : 0;
            byMonth.push_back(json::object{{"key", k}, {"label", monthLabel(k)}, {"shortLabel", monthShortLabel(k)},
                                           {"revenue", r}, {"expense", e}});
            // The size check comes after the push, so at most 37 months are answered.
            if (byMonth.size() > 36) break;
        }
    }
    // balance is revenue minus expense and can be negative.
    return http::ok(json::object{{"year", yearJson(year)},
                                 {"summary", json::object{{"totalRevenue", revenue.total},
                                                          {"revenueCount", revenue.count},
                                                          {"totalExpense", expense.total},
                                                          {"expenseCount", expense.count},
                                                          {"balance", revenue.total - expense.total}}},
                                 {"byMonth", byMonth}});
}

}  // namespace

// Both hubs share the same path school id and the AccountingRoles group.
void registerStatsRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    r.get("/api/schools/{schoolId}/accounting-stats", school, accountingStats);
    r.get("/api/schools/{schoolId}/advanced-accounting-stats", school, advancedStats);
}

}  // namespace norbela::accounting
