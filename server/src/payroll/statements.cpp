// Monthly pay statements: generation from the contracts, the sessions held, the bonuses and the
// deductions of the month; reading; validation, cancellation and deletion.
#include <map>
#include <set>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "core/schools.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::payroll {
namespace {

// Start and end calendar years of the academic year; generateMonth uses them to place a month in
// the right calendar year.
constexpr const char* kYear = "SELECT start_year, end_year FROM academic_years WHERE id = $1";
// A cancelled statement does not count, so a month whose statement was cancelled can be generated
// again.
constexpr const char* kLiveForMonth =
    "SELECT id, status FROM payroll_statements WHERE school_id = $1 AND year = $2 AND month = $3 AND status <> 'cancelled'";
// A null coefficient reads as 10 tenths, that is ×1.0, and a null tax rate reads as 0.
constexpr const char* kSettings =
    "SELECT id, COALESCE(extra_session_coefficient_tenths, 10), COALESCE(tax_rate_hundredths, 0) "
    "FROM payroll_settings WHERE school_id = $1 AND academic_year_id = $2";
// Each statement starts as a draft and keeps the tax rate in force when it was generated. $7 fills
// both timestamps.
constexpr const char* kInsertStatement =
    "INSERT INTO payroll_statements (school_id, academic_year_id, year, month, status, tax_rate_hundredths, created_by, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, 'draft', $5, $6, $7, $7) RETURNING id";
// Contracts that run during the month ($2 first day, $3 last day), the latest one per teacher first.
constexpr const char* kContracts =
    "SELECT c.id, c.membership_id, c.type, c.start_date, COALESCE(c.end_date, ''), c.salary, c.paid_months "
    "FROM teacher_contracts c JOIN memberships m ON m.id = c.membership_id "
    "WHERE c.school_id = $1 AND c.status IN ('active', 'terminated') AND c.type IN ('permanent', 'vacataire') "
    "AND c.start_date <= $3 AND (c.end_date IS NULL OR c.end_date >= $2) "
    "ORDER BY c.membership_id, c.start_date DESC, c.id DESC";
// The completed sessions of a teacher between two dates, written as the line's paid sessions ($5 = the
// line) with their scheduled length and rate ($4 = the settings id for the default rate of the class's
// level), each amount rounded by the one rule (minutes x rate / 60, halves upwards: see roundHalfUp).
constexpr const char* kInsertSessions =
    "INSERT INTO payroll_line_sessions (line_id, kind, source_id, extra_type, session_date, start_minute, end_minute, "
    "classroom_name, course_name, hourly_rate, amount) "
    "SELECT $5, 'regular', x.id, NULL, x.session_date, x.start_minute, x.end_minute, x.classroom, x.course, x.rate, "
    "((x.end_minute - x.start_minute) * x.rate * 2 + 60) / 120 FROM (SELECT s.id, s.session_date, "
    "s.scheduled_start_minute AS start_minute, s.scheduled_end_minute AS end_minute, c.full_name AS classroom, "
    "co.name AS course, COALESCE(t.hourly_rate, (SELECT r.rate FROM payroll_hourly_rates r "
    "WHERE r.payroll_settings_id = $4 AND r.level = c.level), 0) AS rate "
    "FROM class_sessions s JOIN timetable_entries t ON t.id = s.timetable_entry_id "
    "JOIN classrooms c ON c.id = s.classroom_id JOIN courses co ON co.id = s.course_id "
    "WHERE s.membership_id = $1 AND s.status = 'completed' AND s.session_date >= $2 AND s.session_date <= $3) x "
    "ORDER BY x.session_date, x.start_minute, x.id";
// Approved extra sessions held by the teacher between two dates (not after today, $4), at the rate of
// his slot for that class and course, else the level's default ($5 = settings id).
constexpr const char* kExtraSessions =
    "SELECT e.id, e.proposed_date, e.start_minute, e.end_minute, c.full_name, co.name, e.type, "
    "COALESCE((SELECT MAX(t.hourly_rate) FROM timetable_entries t WHERE t.membership_id = e.membership_id "
    "AND t.classroom_id = e.classroom_id AND t.course_id = e.course_id AND t.deleted_at IS NULL), "
    "(SELECT r.rate FROM payroll_hourly_rates r WHERE r.payroll_settings_id = $5 AND r.level = c.level), 0) "
    "FROM extra_session_requests e JOIN classrooms c ON c.id = e.classroom_id JOIN courses co ON co.id = e.course_id "
    "WHERE e.membership_id = $1 AND e.status = 'approved' AND e.proposed_date >= $2 AND e.proposed_date <= $3 "
    "AND e.proposed_date <= $4 ORDER BY e.proposed_date, e.start_minute, e.id";
// The school's teachers who have something of these kinds this month: the others' queries are skipped
// ($1 school; extra sessions: $2..$4 the dates as below; deductions: $2 the month's number).
constexpr const char* kMembersWithExtraSessions =
    "SELECT DISTINCT e.membership_id FROM extra_session_requests e WHERE e.school_id = $1 AND e.status = 'approved' "
    "AND e.proposed_date >= $2 AND e.proposed_date <= $3 AND e.proposed_date <= $4";
// $2 is year × 12 + month, so months compare as one number. For example, a source first due in
// March 2025 (24303) is not yet due for February 2025 (24302).
constexpr const char* kMembersWithDeductions =
    "SELECT DISTINCT d.membership_id FROM payroll_deduction_sources d JOIN memberships m ON m.id = d.membership_id "
    "WHERE m.school_id = $1 AND d.status = 'active' AND d.first_year * 12 + d.first_month <= $2";
// Bonuses of the month of every teacher of the school: total and taxable part.
constexpr const char* kSchoolBonuses =
    "SELECT b.membership_id, COALESCE(SUM(b.amount), 0), COALESCE(SUM(CASE WHEN b.taxable = 1 THEN b.amount ELSE 0 END), 0) "
    "FROM payroll_bonuses b JOIN memberships m ON m.id = b.membership_id WHERE m.school_id = $1 AND b.year = $2 "
    "AND b.month = $3 AND b.status = 'active' GROUP BY b.membership_id";
// An employee's bonuses of a month.
constexpr const char* kBonusSums =
    "SELECT COALESCE(SUM(amount), 0), COALESCE(SUM(CASE WHEN taxable = 1 THEN amount ELSE 0 END), 0) "
    "FROM payroll_bonuses WHERE year = $2 AND month = $3 AND status = 'active' AND ";
// Parameters: $1 employee, $2 year, $3 month; the prefix ends with "AND " so the person condition
// can be appended.
const std::string kEmployeeBonuses = std::string(kBonusSums) + "employee_id = $1";
// Sources due by this month, with what validated statements already took from them (a recurring
// source owes its whole amount again every month).
constexpr const char* kDueSources =
    "SELECT d.id, d.total_amount, d.instalment, CASE WHEN d.recurring = 1 THEN d.total_amount ELSE "
    "d.total_amount - COALESCE((SELECT SUM(ld.amount) "
    "FROM payroll_line_deductions ld JOIN payroll_lines l ON l.id = ld.line_id "
    "JOIN payroll_statements s ON s.id = l.statement_id WHERE ld.source_id = d.id "
    "AND s.status IN ('validated', 'in_progress', 'paid')), 0) END "
    "FROM payroll_deduction_sources d WHERE d.status = 'active' AND d.first_year * 12 + d.first_month <= $2 AND ";
// Oldest sources come first, so in addDueDeductions they take from the net before newer ones.
const std::string kDeductionSources =
    std::string(kDueSources) + "d.membership_id = $1 ORDER BY d.first_year, d.first_month, d.id";
// The same query keyed on the employee instead of the membership.
const std::string kEmployeeDeductionSources =
    std::string(kDueSources) + "d.employee_id = $1 ORDER BY d.first_year, d.first_month, d.id";
constexpr const char* kInsertLine =
    "INSERT INTO payroll_lines (statement_id, membership_id, contract_id, contract_type, gross_amount, bonus_amount, "
    "taxable_bonus_amount, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id";
// The school's active employees: their monthly salary and their own tax rate (null = untaxed).
constexpr const char* kEmployees =
    "SELECT id, base_salary, COALESCE(tax_rate_hundredths, 0) FROM employees WHERE school_id = $1 AND is_active = 1 "
    "ORDER BY id";
// The contract type is fixed to 'employee', and the employee's own tax rate is stored on the line.
constexpr const char* kInsertEmployeeLine =
    "INSERT INTO payroll_lines (statement_id, employee_id, contract_type, gross_amount, bonus_amount, "
    "taxable_bonus_amount, tax_rate_hundredths, created_at) VALUES ($1, $2, 'employee', $3, $4, $5, $6, $7) RETURNING id";
// One row per extra session, with the rate and amount already computed by generateMonth.
constexpr const char* kInsertSession =
    "INSERT INTO payroll_line_sessions (line_id, kind, source_id, extra_type, session_date, start_minute, end_minute, "
    "classroom_name, course_name, hourly_rate, amount) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
constexpr const char* kInsertDeduction =
    "INSERT INTO payroll_line_deductions (line_id, source_id, amount) VALUES ($1, $2, $3)";
// Run only when no session row was inserted for the line, so the line has no children to delete.
constexpr const char* kDropLine = "DELETE FROM payroll_lines WHERE id = $1";
// Run only when the generation inserted no line at all.
constexpr const char* kDropStatement = "DELETE FROM payroll_statements WHERE id = $1";
// Summer statements are left out. The total per statement is gross minus excluded plus bonus over
// its lines, newest month first.
constexpr const char* kList =
    "SELECT s.id, s.year, s.month, s.status, (SELECT COUNT(*) FROM payroll_lines l WHERE l.statement_id = s.id), "
    "(SELECT COALESCE(SUM(l.gross_amount - l.excluded_amount + l.bonus_amount), 0) FROM payroll_lines l "
    "WHERE l.statement_id = s.id) "
    "FROM payroll_statements s WHERE s.school_id = $1 AND s.academic_year_id = $2 AND s.summer_period_id IS NULL "
    "ORDER BY s.year DESC, s.month DESC, s.id DESC";
// statementJson relies on this column order: 3 status, 4 rate, 5–9 validation and cancellation, 10
// school.
constexpr const char* kStatement =
    "SELECT id, year, month, status, tax_rate_hundredths, validated_at, validated_by, cancelled_at, cancelled_by, "
    "cancel_notes, school_id FROM payroll_statements WHERE id = $1";
// Teachers' lines (by membership) and employees' lines, by name.
constexpr const char* kLines =
    "SELECT l.id, l.membership_id, COALESCE(u.firstname, e.firstname), COALESCE(u.lastname, e.lastname), "
    "l.contract_type, l.total_minutes, l.bonus_amount, "
    "l.tax_exempt, l.invoice_file, l.invoice_status, l.invoice_rejection_reason, l.invoice_generated, l.employee_id, "
    "e.position FROM payroll_lines l LEFT JOIN memberships m ON m.id = l.membership_id "
    "LEFT JOIN users u ON u.id = m.user_id LEFT JOIN employees e ON e.id = l.employee_id "
    "WHERE l.statement_id = $1 ORDER BY COALESCE(u.lastname, e.lastname), COALESCE(u.firstname, e.firstname), l.id";
// The deductions taken by one line, with the source they came from; lineJson lists them.
constexpr const char* kLineDeductions =
    "SELECT ld.id, d.id, d.type, d.label, d.total_amount, ld.amount FROM payroll_line_deductions ld "
    "JOIN payroll_deduction_sources d ON d.id = ld.source_id WHERE ld.line_id = $1 ORDER BY d.id";
constexpr const char* kRemittance =
    "SELECT id, paid_at, method, notes, attachments, amount FROM payroll_tax_remittances WHERE statement_id = $1";
// The status condition makes a second, concurrent validation update 0 rows, which
// validateStatement reports as a conflict.
constexpr const char* kValidate =
    "UPDATE payroll_statements SET status = 'validated', validated_at = $2, validated_by = $3, updated_at = $4 "
    "WHERE id = $1 AND status = 'draft'";
// A 'paid' or draft statement is left unchanged and the update counts 0 rows.
constexpr const char* kCancel =
    "UPDATE payroll_statements SET status = 'cancelled', cancelled_at = $2, cancelled_by = $3, cancel_notes = $4, "
    "updated_at = $5 WHERE id = $1 AND status IN ('validated', 'in_progress')";
// Cancelled payments do not block cancelling the statement.
constexpr const char* kActivePayments =
    "SELECT 1 FROM payroll_line_payments p JOIN payroll_lines l ON l.id = p.line_id WHERE l.statement_id = $1 "
    "AND p.cancelled = 0";
// Exclusions point at line sessions, sessions and deductions at lines, and lines at the statement,
// so deleteStatement runs these deletes children first.
constexpr const char* kDeleteExclusions =
    "DELETE FROM payroll_session_exclusions WHERE line_session_id IN (SELECT ls.id FROM payroll_line_sessions ls "
    "JOIN payroll_lines l ON l.id = ls.line_id WHERE l.statement_id = $1)";
constexpr const char* kDeleteSessions =
    "DELETE FROM payroll_line_sessions WHERE line_id IN (SELECT id FROM payroll_lines WHERE statement_id = $1)";
constexpr const char* kDeleteDeductions =
    "DELETE FROM payroll_line_deductions WHERE line_id IN (SELECT id FROM payroll_lines WHERE statement_id = $1)";
constexpr const char* kDeleteLines = "DELETE FROM payroll_lines WHERE statement_id = $1";
// The draft condition repeats the check made in deleteStatement, so a statement validated in
// between is not deleted.
constexpr const char* kDeleteStatement = "DELETE FROM payroll_statements WHERE id = $1 AND status = 'draft'";

// A type with no label here is returned unchanged.
std::string deductionTypeLabel(const std::string& t) {
    if (t == "down_payment") return "Acompte";
    if (t == "advance") return "Avance";
    if (t == "loan") return "Prêt";
    if (t == "opposition") return "Opposition";
    return t;
}

// Walks a comma-separated list. For "10,11,12" and month 11, the pieces "10" and then "11" are
// read, and the second matches. An empty piece, as in "10,,11", is skipped by end > pos. The loop
// stops once pos passes the end of the string.
bool monthPaid(const std::optional<std::string>& months, int month) {
    if (!months || months->empty()) return true;  // no list: every month of the contract's period
    std::size_t pos = 0;
    while (pos <= months->size()) {
        auto end = months->find(',', pos);
        if (end == std::string::npos) end = months->size();
        if (end > pos && std::stoi(months->substr(pos, end - pos)) == month) return true;
        pos = end + 1;
    }
    return false;
}

// 3 gives "03" and 11 gives "11"; used to build ISO dates.
std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Computes a new line, then takes the deductions due this month from it, each at most its instalment
// and its balance, and never more than what is left of the net.
void addDueDeductions(store::Connection& db, std::int64_t lineId, const std::string& sources, std::int64_t person,
                      int year, int month) {
    // The net before any deduction; each source then takes min(instalment or balance, balance,
    // remaining net). For example, with a net of 50000, source A (balance 30000, instalment 10000)
    // takes 10000 and source B (balance 60000, no instalment) takes 40000. Source C then gets
    // nothing.
    auto net = recomputeLine(db, lineId);
    bool any = false;
    for (const auto& d : db.query(sources, {person, std::int64_t{year} * 12 + month}).rows) {
        auto balance = d.integer(3);
        auto due = d.isNull(2) ? balance : std::min(d.integer(2), balance);
        due = std::min(due, net);
        // Skips settled sources (balance 0) and every source once the net is used up.
        if (due <= 0) continue;
        db.exec(kInsertDeduction, {lineId, d.integer(0), due});
        net -= due;
        any = true;
    }
    // The line's amounts are computed again only when a deduction row was added.
    if (any) recomputeLine(db, lineId);
}

}  // namespace

// Works on the academic year in progress. An existing draft of the month is returned with created
// left false; a validated, in-progress or paid one makes it throw. Otherwise it inserts the
// statement, one line per paid teacher and employee, and returns the new id.
Generated generateMonth(store::Connection& db, std::int64_t schoolId, int month, std::optional<std::int64_t> userId,
                        std::int64_t now) {
    auto yearInfo = staff::currentYear(db);
    // With start year 2024 and end year 2025, month 11 goes to 2024 and month 3 to 2025.
    auto y = db.one(kYear, {yearInfo.id});
    // The school year runs from October to September: October to December belong to its first
    // calendar year, January to September to the second.
    int year = static_cast<int>(month >= 10 ? y->integer(0) : y->integer(1));
    Generated g;
    g.label = monthLabel(year, month);
    // An existing draft is returned as it stands; its lines are not regenerated.
    if (auto live = db.one(kLiveForMonth, {schoolId, std::int64_t{year}, std::int64_t{month}})) {
        if (live->text(1) != "draft")
            throw conflict("L'état de salaire de " + g.label + " est déjà validé : annulez-le avant d'en générer un autre.");
        g.id = live->integer(0);
        return g;
    }
    // Defaults used when the school has no settings row for the year. A coefficient of 10 leaves
    // rates unchanged, since roundHalfUp(rate × 10, 10) equals rate.
    std::int64_t settingsId = 0, coefficient = 10, rate = 0;
    if (auto s = db.one(kSettings, {schoolId, yearInfo.id})) {
        settingsId = s->integer(0);
        coefficient = s->integer(1);
        rate = s->integer(2);
    }
    // The last day is written as "-31" for every month. Dates compare as ISO text, so "2025-02-31"
    // still falls after every February date and before "2025-03-01".
    std::string first = std::to_string(year) + "-" + twoDigits(month) + "-01";
    std::string last = std::to_string(year) + "-" + twoDigits(month) + "-31";
    // Extra sessions dated after the school's today are not paid, even within the month.
    auto today = core::schoolToday(db, schoolId, now);
    // The statement is inserted before its lines so they can reference g.id. If no line is kept,
    // it is deleted again below.
    g.id = db.query(kInsertStatement, {schoolId, yearInfo.id, std::int64_t{year}, std::int64_t{month}, rate,
                                       userId ? store::Param{*userId} : store::Param{nullptr}, now})
               .first()
               .integer(0);
    g.created = true;
    // What only some teachers have, read once for the school (a round trip per teacher and kind was
    // most of the generation's time).
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> bonuses;  // total, taxable
    // Keyed by membership. Teachers with no bonus row get 0 and 0 below.
    for (const auto& b : db.query(kSchoolBonuses, {schoolId, std::int64_t{year}, std::int64_t{month}}).rows)
        bonuses[b.integer(0)] = {b.integer(1), b.integer(2)};
    // Teachers absent from these sets skip the extra-session and deduction queries.
    std::set<std::int64_t> withExtra, withDeductions;
    for (const auto& r : db.query(kMembersWithExtraSessions, {schoolId, first, last, today}).rows) withExtra.insert(r.integer(0));
    for (const auto& r : db.query(kMembersWithDeductions, {schoolId, std::int64_t{year} * 12 + month}).rows)
        withDeductions.insert(r.integer(0));
    // kContracts sorts by membership, then latest start. The first row of each teacher is
    // therefore his latest contract, and the rows after it are skipped.
    std::int64_t lastMember = 0, lines = 0;
    for (const auto& c : db.query(kContracts, {schoolId, first, last}).rows) {
        auto membership = c.integer(1);
        if (membership == lastMember) continue;  // an older contract of the same teacher
        lastMember = membership;
        auto type = c.text(2);
        // The part of the month the contract covers.
        std::string from = std::max(first, c.text(3));
        std::string to = c.text(4).empty() ? last : std::min(last, c.text(4));
        std::int64_t salary = 0;
        // A permanent teacher is paid a fixed salary, and skipped in months outside his paid list
        // or when his salary is not positive. A vacataire's salary stays 0, since he is paid per
        // session.
        if (type == "permanent") {
            if (!monthPaid(c.optText(6), month) || c.integer(5) <= 0) continue;
            salary = c.integer(5);
        }
        // count is checked first, so operator[] never adds an entry.
        auto [bonus, taxableBonus] = bonuses.count(membership) ? bonuses[membership] : std::pair<std::int64_t, std::int64_t>{0, 0};
        auto lineId = db.query(kInsertLine, {g.id, membership, c.integer(0), type, salary, bonus, taxableBonus, now})
                          .first()
                          .integer(0);
        std::int64_t held = 0;
        // exec returns the number of session rows inserted, which starts held.
        if (type == "vacataire") {
            // One statement for the month's sessions (a round trip each was most of the generation's time).
            held += db.exec(kInsertSessions, {membership, from, to, settingsId, lineId});
            // The query runs only for teachers found in withExtra.
            const auto extras = withExtra.count(membership) ? db.query(kExtraSessions, {membership, from, to, today, settingsId}).rows
                                                            : std::vector<store::Row>{};
            for (const auto& e : extras) {
                ++held;
                // The effective rate is rate × coefficient / 10, and the amount is minutes ×
                // effective / 60, both rounded half up. For example, rate 3000 and coefficient 15
                // give 4500, and 90 minutes then give 6750.
                auto minutes = e.integer(3) - e.integer(2);
                auto effective = roundHalfUp(e.integer(7) * coefficient, 10);
                db.exec(kInsertSession, {lineId, std::string("extra_session"), e.integer(0), e.text(6), e.text(1),
                                         e.integer(2), e.integer(3), e.text(4), e.text(5), effective,
                                         roundHalfUp(minutes * effective, 60)});
            }
        }
        // A vacataire with only a bonus keeps his line. Permanent lines are never dropped here.
        if (type == "vacataire" && held == 0 && bonus == 0) {
            db.exec(kDropLine, {lineId});  // an hourly teacher who held no session this month
            continue;
        }
        // Only teachers in withDeductions read their sources; the others just get their amounts
        // computed.
        if (withDeductions.count(membership)) addDueDeductions(db, lineId, kDeductionSources, membership, year, month);
        else recomputeLine(db, lineId);
        ++lines;
    }
    // The employees: their salary, their bonuses, taxed at their own rate, less what they owe.
    for (const auto& e : db.query(kEmployees, {schoolId}).rows) {
        auto employee = e.integer(0);
        // The aggregate always returns one row, with 0 when there is no bonus.
        auto bonus = db.one(kEmployeeBonuses, {employee, std::int64_t{year}, std::int64_t{month}});
        // An employee is skipped only when there is neither a positive salary nor a bonus.
        if (e.integer(1) <= 0 && bonus->integer(0) == 0) continue;
        auto lineId = db.query(kInsertEmployeeLine, {g.id, employee, e.integer(1), bonus->integer(0), bonus->integer(1),
                                                     e.integer(2), now})
                          .first()
                          .integer(0);
        // Employees have no prefiltering set, so each one reads his due sources.
        addDueDeductions(db, lineId, kEmployeeDeductionSources, employee, year, month);
        ++lines;
    }
    // The empty statement is deleted before throwing, so no draft is left behind.
    if (lines == 0) {
        db.exec(kDropStatement, {g.id});
        throw unprocessable("Aucun enseignant à payer pour " + g.label +
                            " : ni séance terminée de vacataire, ni salaire de permanent ce mois-ci.",
                            "month");
    }
    return g;
}

namespace {

// Answers 200 with the id when the month's draft already exists, and 201 when it was just
// generated.
http::Response generateStatement(http::Context& ctx) {
    auto month = json::optInteger(ctx.body(), "month");
    if (!month || *month < 1 || *month > 12) throw unprocessable("Choisissez un mois de 1 à 12.", "month");
    auto g = generateMonth(ctx.db, ctx.schoolId(), static_cast<int>(*month), ctx.userId(), ctx.now);
    if (!g.created)
        return http::ok(json::object{{"message", "L'état de salaire de " + g.label + " existe déjà."}, {"id", json::id(g.id)}});
    return http::created(json::object{{"message", "État de salaire de " + g.label + " généré avec succès."}, {"id", json::id(g.id)}});
}

// Lists the year's monthly statements, newest first, with their line count and total.
http::Response listStatements(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kList, {ctx.schoolId(), year.id}).rows) {
        auto status = r.text(3);
        items.push_back(json::object{{"id", json::id(r.integer(0))},
                                     {"monthLabel", monthLabel(static_cast<int>(r.integer(1)), static_cast<int>(r.integer(2)))},
                                     {"month", r.integer(2)},
                                     {"year", r.integer(1)},
                                     {"status", status},
                                     {"statusLabel", statusLabel(status)},
                                     {"teacherCount", r.integer(4)},
                                     {"totalAmount", r.integer(5)}});
    }
    return http::ok(json::object{{"items", items}, {"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}}});
}

}  // namespace

// Column order follows kRemittance: id, date, method, notes, attachments, amount.
json::object remittanceJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))},
                        {"paidAt", r.text(1)},
                        {"paymentMethod", r.text(2)},
                        {"paymentMethodLabel", methodLabel(r.text(2))},
                        {"notes", json::textOrNull(r.optText(3))},
                        {"attachments", attachmentList(r.text(4))},
                        {"amount", r.integer(5)}};
}

// r follows kLines' columns. A non-null employee id (12) marks an employee line, and then
// membershipId is null, or the reverse. teacher.fullname is filled for both kinds because
// statementPdf reads it. Invoice fields start at column 8.
json::object lineJson(store::Connection& db, const store::Row& r) {
    auto id = r.integer(0);
    auto money = lineMoney(db, id);
    auto type = r.text(4);
    json::array deductions;
    for (const auto& d : db.query(kLineDeductions, {id}).rows)
        deductions.push_back(json::object{{"id", json::id(d.integer(0))},
                                          {"sourceId", json::id(d.integer(1))},
                                          {"sourceType", d.text(2)},
                                          {"sourceTypeLabel", deductionTypeLabel(d.text(2))},
                                          {"sourceLabel", json::textOrNull(d.optText(3))},
                                          {"sourceTotal", d.integer(4)},
                                          {"amount", d.integer(5)}});
    bool employee = !r.isNull(12);
    auto fullname = json::trim(r.text(2) + " " + r.text(3));
    json::object o{{"id", json::id(id)},
                   {"membershipId", employee ? json::value(nullptr) : json::id(r.integer(1))},
                   {"employeeId", employee ? json::id(r.integer(12)) : json::value(nullptr)},
                   {"beneficiary", json::object{{"type", employee ? "employee" : "teacher"},
                                                {"typeLabel", employee ? "Employé" : "Enseignant"},
                                                {"name", fullname},
                                                {"position", employee ? r.text(13) : std::string("Enseignant")}}},
                   {"teacher", json::object{{"fullname", fullname}}},
                   {"contractType", type},
                   {"contractTypeLabel", contractTypeLabel(type)},
                   {"totalHours", hoursValue(r.integer(5))},
                   {"finalAmount", money.finalAmount},
                   {"bonusAmount", r.integer(6)},
                   {"taxExempt", r.boolean(7)},
                   {"taxAmount", money.tax},
                   {"deductionAmount", money.deductions},
                   {"deductions", deductions},
                   {"netAmount", money.net},
                   {"paidAmount", money.paid},
                   {"remainingAmount", money.remaining()},
                   {"isFullyPaid", money.fullyPaid()}};
    addInvoiceFields(o, r, 8);
    return o;
}

// Totals are summed from the line JSON, so they always match the lines returned. teacherCount also
// counts employees' lines.
json::object statementJson(store::Connection& db, std::int64_t id) {
    auto s = db.one(kStatement, {id});
    if (!s) throw notFound("État de salaire introuvable.");
    json::array lines;
    std::int64_t total = 0, tax = 0, net = 0;
    for (const auto& r : db.query(kLines, {id}).rows) {
        auto line = lineJson(db, r);
        total += line.at("finalAmount").as_int64();
        tax += line.at("taxAmount").as_int64();
        net += line.at("netAmount").as_int64();
        lines.push_back(std::move(line));
    }
    auto status = s->text(3);
    json::value remittance = nullptr;
    if (auto r = db.one(kRemittance, {id})) remittance = remittanceJson(*r);
    // A null user column gives null instead of a name.
    auto who = [&](std::size_t i) {
        return s->isNull(i) ? json::value(nullptr) : json::value(userName(db, s->integer(i)));
    };
    return json::object{{"id", json::id(id)},
                        {"schoolId", json::id(s->integer(10))},
                        {"monthLabel", monthLabel(static_cast<int>(s->integer(1)), static_cast<int>(s->integer(2)))},
                        {"month", s->integer(2)},
                        {"year", s->integer(1)},
                        {"status", status},
                        {"statusLabel", statusLabel(status)},
                        {"teacherCount", static_cast<std::int64_t>(lines.size())},
                        {"totalAmount", total},
                        {"totalTaxAmount", tax},
                        {"totalNetAmount", net},
                        {"taxRate", rateText(s->integer(4))},
                        {"validatedBy", who(6)},
                        {"validatedAt", json::textOrNull(s->optText(5))},
                        {"cancelledBy", who(8)},
                        {"cancelledAt", json::textOrNull(s->optText(7))},
                        {"cancelNotes", json::textOrNull(s->optText(9))},
                        {"taxRemittance", remittance},
                        {"lines", lines}};
}

namespace {

// Returns the statement's current status, or throws not found.
std::string statusNow(http::Context& ctx, std::int64_t id) {
    auto s = ctx.db.one(kStatement, {id});
    if (!s) throw notFound("État de salaire introuvable.");
    return s->text(3);
}

// The value is cut first, so "2025-03-14T10:00:00Z" gives "2025-03-14". A missing or empty field
// gives the caller's message.
std::string requireDate(const json::object& b, const char* field, const char* missing) {
    auto v = json::optString(b, field).value_or("");
    if (v.size() > 10) v = v.substr(0, 10);  // a date-time keeps its date
    if (v.empty()) throw unprocessable(missing, field);
    if (!staff::isoDate(v)) throw unprocessable("Date invalide (AAAA-MM-JJ attendu).", field);
    return v;
}

http::Response readStatement(http::Context& ctx) { return http::ok(statementJson(ctx.db, ctx.idParam("id"))); }

// The statement as a PDF: its header, one row per line, the totals.
http::Response statementPdf(http::Context& ctx) {
    // Built from statementJson, so the PDF shows the same figures as the JSON.
    auto st = statementJson(ctx.db, ctx.idParam("id"));
    auto text = [](const json::value& v) { return v.is_string() ? std::string(v.as_string()) : std::string(); };
    auto francs = [](const json::value& v) { return money::francs(v.as_int64()); };
    pdf::Document doc(true);
    doc.title("État de salaire — " + text(st.at("monthLabel")));
    doc.keyValue("École", staff::schoolName(ctx.db, ctx.schoolId()));
    doc.keyValue("Statut", text(st.at("statusLabel")));
    doc.keyValue("Taux de retenue", text(st.at("taxRate")) + " %");
    if (!st.at("validatedBy").is_null())
        doc.keyValue("Validé par", text(st.at("validatedBy")) + " le " + text(st.at("validatedAt")));
    std::vector<std::vector<std::string>> rows;
    for (const auto& l : st.at("lines").as_array()) {
        const auto& o = l.as_object();
        rows.push_back({text(o.at("teacher").at("fullname")), text(o.at("contractTypeLabel")),
                        json::serialize(o.at("totalHours")) + " h", francs(o.at("finalAmount")), francs(o.at("taxAmount")),
                        francs(o.at("deductionAmount")), francs(o.at("netAmount")), francs(o.at("paidAmount"))});
    }
    // The column widths add up to 1.0. The flags are true for the hours and money columns and
    // false for the name and type.
    doc.table({"Bénéficiaire", "Type", "Heures", "Montant final", "Retenue", "Déductions", "Net", "Payé"}, rows,
              {0.22, 0.1, 0.08, 0.12, 0.12, 0.12, 0.12, 0.12}, {false, false, true, true, true, true, true, true});
    doc.space(8);
    doc.keyValue("Montant brut total", francs(st.at("totalAmount")));
    doc.keyValue("Retenue totale", francs(st.at("totalTaxAmount")));
    doc.keyValue("Net total", francs(st.at("totalNetAmount")));
    return http::document(doc.finish(), "application/pdf", "etat-salaire-" + csv::fileSlug(text(st.at("monthLabel"))) + ".pdf");
}

// The status check gives a clear error first; the conditional update then catches a validation
// made in between.
http::Response validateStatement(http::Context& ctx) {
    auto id = ctx.idParam("id");
    if (statusNow(ctx, id) != "draft") throw conflict("Seul un état en brouillon peut être validé.");
    auto at = requireDate(ctx.body(), "validatedAt", "La date de validation est requise.");
    if (ctx.db.exec(kValidate, {id, at, ctx.userId(), ctx.now}) == 0)
        throw conflict("Seul un état en brouillon peut être validé.");
    recomputeStatus(ctx.db, id, ctx.now);
    return http::ok(json::object{{"message", "État de salaire validé avec succès."}});
}

// Cancelling requires every payment and the tax remittance to be cancelled first. An empty reason
// is stored as null, and the 2000 limit counts bytes, not characters.
http::Response cancelStatement(http::Context& ctx) {
    auto id = ctx.idParam("id");
    auto status = statusNow(ctx, id);
    if (status != "validated" && status != "in_progress")
        throw conflict("Seul un état validé ou en cours de paiement peut être annulé.");
    if (ctx.db.one(kActivePayments, {id}))
        throw conflict("Des paiements sont enregistrés sur cet état : annulez-les avant d'annuler l'état.");
    if (ctx.db.one(kRemittance, {id}))
        throw conflict("La retenue fiscale de cet état a été versée : annulez le versement avant d'annuler l'état.");
    const auto& b = ctx.body();
    auto at = requireDate(b, "cancelledAt", "La date d'annulation est requise.");
    auto notes = json::optString(b, "notes");
    if (notes && notes->empty()) notes.reset();
    if (notes && notes->size() > 2000) throw unprocessable("Motif : 2000 caractères au plus.", "notes");
    if (ctx.db.exec(kCancel, {id, at, ctx.userId(), store::optText(notes), ctx.now}) == 0)
        throw conflict("Seul un état validé ou en cours de paiement peut être annulé.");
    return http::ok(json::object{{"message", "État de salaire annulé."}});
}

// Only drafts can be deleted. Children go first, in the order kDeleteExclusions explains.
http::Response deleteStatement(http::Context& ctx) {
    auto id = ctx.idParam("id");
    if (statusNow(ctx, id) != "draft")
        throw conflict("Seul un état en brouillon peut être supprimé : un état validé ne peut plus l'être.");
    ctx.db.exec(kDeleteExclusions, {id});
    ctx.db.exec(kDeleteSessions, {id});
    ctx.db.exec(kDeleteDeductions, {id});
    ctx.db.exec(kDeleteLines, {id});
    if (ctx.db.exec(kDeleteStatement, {id}) == 0) throw conflict("Seul un état en brouillon peut être supprimé.");
    return http::ok(json::object{{"message", "État de salaire supprimé."}});
}

}  // namespace

// List and generate are checked on the school in the path; the other routes resolve the school
// through the statement.
void registerStatementRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", PayrollRoles);
    const auto statement = http::recordRoles("id", schoolOfStatement, "État de salaire introuvable.", PayrollRoles);
    r.get("/api/schools/{schoolId}/payroll-statements", school, listStatements);
    r.post("/api/schools/{schoolId}/payroll-statements/generate", school, generateStatement);
    r.get("/api/payroll-statements/{id}", statement, readStatement);
    r.get("/api/payroll-statements/{id}/pdf", statement, statementPdf);
    r.patch("/api/payroll-statements/{id}/validate", statement, validateStatement);
    r.patch("/api/payroll-statements/{id}/cancel", statement, cancelStatement);
    r.del("/api/payroll-statements/{id}", statement, deleteStatement);
}

// A summer statement changes status by the monthly rules, on its own paths.
void registerSummerStatementStatusRoutes(http::Router& r) {
    // The same handlers serve summer statements, since they read the statement by id alone; only
    // the access check goes through schoolOfSummerStatement.
    const auto statement =
        http::recordRoles("id", schoolOfSummerStatement, "État de salaire vacances introuvable.", PayrollRoles);
    r.patch("/api/summer-course-payrolls/{id}/validate", statement, validateStatement);
    r.patch("/api/summer-course-payrolls/{id}/cancel", statement, cancelStatement);
    r.del("/api/summer-course-payrolls/{id}", statement, deleteStatement);
}

}  // namespace norbela::payroll
