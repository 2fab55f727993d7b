// The teacher's own pay: his lines of validated statements in every school where he teaches (drafts
// and cancelled statements are the school's business and never shown to him).
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::payroll {
namespace {

// Answers a signed-in teacher's questions about his own monthly pay: which academic years hold any
// of his shown lines, and his lines of one year with their amounts and invoice state. Both queries
// share the kShown filter, so a line of a draft or cancelled statement never appears in either
// list. The years list gives the ids that payrollLines accepts as yearId. Without a yearId it
// falls back to the year in progress.
constexpr const char* kShown = "s.status IN ('validated', 'in_progress', 'paid')";
// DISTINCT keeps one row per year however many lines or schools the teacher has in it; ordered
// newest start year first.
const std::string kYears =
    std::string("SELECT DISTINCT y.id, y.label, y.in_progress, y.start_year FROM payroll_lines l "
                "JOIN payroll_statements s ON s.id = l.statement_id JOIN memberships m ON m.id = l.membership_id "
                "JOIN academic_years y ON y.id = s.academic_year_id WHERE m.user_id = $1 AND ") +
    kShown + " ORDER BY y.start_year DESC";
// Summer lines are excluded here (summer_period_id IS NULL) because they have their own teacher
// listing. The column order matters: the invoice columns start at index 7.
const std::string kLines =
    std::string("SELECT l.id, s.year, s.month, sc.name, l.contract_type, s.status, l.total_minutes, l.invoice_file, "
                "l.invoice_status, l.invoice_rejection_reason, l.invoice_generated FROM payroll_lines l "
                "JOIN payroll_statements s ON s.id = l.statement_id JOIN memberships m ON m.id = l.membership_id "
                "JOIN schools sc ON sc.id = s.school_id WHERE m.user_id = $1 AND s.academic_year_id = $2 "
                "AND s.summer_period_id IS NULL AND ") +
    kShown + " ORDER BY s.year DESC, s.month DESC, sc.name, l.id";

http::Response payrollYears(http::Context& ctx) {
    json::array items;
    auto current = staff::currentYear(ctx.db);
    bool hasCurrent = false;
    for (const auto& r : ctx.db.query(kYears, {ctx.userId()}).rows) {
        // Records whether the year in progress already came from the query, so it is not added
        // twice.
        hasCurrent = hasCurrent || r.integer(0) == current.id;
        items.push_back(json::object{{"id", json::id(r.integer(0))}, {"label", r.text(1)}, {"inProgress", r.boolean(2)}});
    }
    // The year in progress is put first even when he has no shown line in it yet, so the list is
    // never empty; it is then always marked inProgress.
    if (!hasCurrent)
        items.insert(items.begin(), json::object{{"id", json::id(current.id)}, {"label", current.label}, {"inProgress", true}});
    return http::ok(json::object{{"items", items}, {"currentYearId", json::id(current.id)}});
}

http::Response payrollLines(http::Context& ctx) {
    auto year = ctx.queryId("yearId");
    auto yearId = year ? staff::yearById(ctx.db, *year).id : staff::currentYear(ctx.db).id;
    json::array items;
    for (const auto& r : ctx.db.query(kLines, {ctx.userId(), yearId}).rows) {
        // Amounts come from lineMoney per line rather than from kLines, so each row costs one more
        // lookup.
        auto money = lineMoney(ctx.db, r.integer(0));
        auto type = r.text(4);
        json::object o{{"id", json::id(r.integer(0))},
                       {"monthLabel", monthLabel(static_cast<int>(r.integer(1)), static_cast<int>(r.integer(2)))},
                       {"school", json::object{{"name", r.text(3)}}},
                       {"contractType", type},
                       {"contractTypeLabel", contractTypeLabel(type)},
                       {"status", r.text(5)},
                       {"statusLabel", statusLabel(r.text(5))},
                       {"totalHours", hoursValue(r.integer(6))},
                       {"finalAmount", money.finalAmount},
                       {"taxAmount", money.tax},
                       {"deductionAmount", money.deductions},
                       {"netAmount", money.net},
                       {"paidAmount", money.paid},
                       {"remainingAmount", money.remaining()},
                       {"isFullyPaid", money.fullyPaid()}};
        // 7 is the index of l.invoice_file in kLines; it must follow any change to that column
        // order.
        addInvoiceFields(o, r, 7);
        items.push_back(std::move(o));
    }
    return http::ok(json::object{{"items", items}});
}

}  // namespace

void registerTeacherRoutes(http::Router& r) {
    // Being signed in is enough because every query filters on the caller's own user id across all
    // his memberships.
    const auto own = http::signedIn("the caller's own pay lines, in every school");
    r.get("/api/teacher/payroll-years", own, payrollYears);
    r.get("/api/teacher/payroll-statements", own, payrollLines);
}

}  // namespace norbela::payroll
