// Summer-course pay statements: one per summer period, whose lines pay each teacher by the hour for
// the summer sessions he held. They are pay statements of their own kind (payroll_statements with
// summer_period_id set): lines, sessions, exclusions, exemption, invoices, payments and the status
// machine are the monthly ones, reached by the summer paths; this file holds what differs (the
// generation, the list, the statement's answer, the teacher's list) and the demo sessions.
#include <chrono>
#include <iostream>
#include <set>

#include "common/clock.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::payroll {
namespace {

constexpr const char* kPeriod =
    "SELECT id, start_date, end_date FROM summer_course_periods WHERE school_id = $1 AND year_id = $2";
constexpr const char* kLiveForPeriod =
    "SELECT id FROM payroll_statements WHERE summer_period_id = $1 AND status <> 'cancelled'";
constexpr const char* kSettings =
    "SELECT id, COALESCE(tax_rate_hundredths, 0) FROM payroll_settings WHERE school_id = $1 AND academic_year_id = $2";
constexpr const char* kInsertStatement =
    "INSERT INTO payroll_statements (school_id, academic_year_id, year, month, status, tax_rate_hundredths, "
    "summer_period_id, created_by, created_at, updated_at) VALUES ($1, $2, $3, 0, 'draft', $4, $5, $6, $7, $7) RETURNING id";
// The teachers who held completed sessions on the period's slots between its dates.
constexpr const char* kTeachers =
    "SELECT DISTINCT s.membership_id FROM class_sessions s JOIN summer_course_slots sl ON sl.id = s.summer_slot_id "
    "WHERE sl.period_id = $1 AND s.status = 'completed' AND s.session_date >= $2 AND s.session_date <= $3 "
    "ORDER BY s.membership_id";
// Every summer line is paid by the hour, whatever the teacher's contract.
constexpr const char* kInsertLine =
    "INSERT INTO payroll_lines (statement_id, membership_id, contract_type, created_at) "
    "VALUES ($1, $2, 'vacataire', $3) RETURNING id";
// A teacher's completed summer sessions of the period ($6) between its dates, written as the line's
// paid sessions ($5) with their scheduled length and rate: the slot's hourly rate, else the pay
// settings' default of the class's level ($4 = settings id), else 0; each amount rounded by the one
// rule (minutes x rate / 60, halves upwards), as the monthly sessions are.
constexpr const char* kInsertSessions =
    "INSERT INTO payroll_line_sessions (line_id, kind, source_id, extra_type, session_date, start_minute, end_minute, "
    "classroom_name, course_name, hourly_rate, amount) "
    "SELECT $5, 'regular', x.id, NULL, x.session_date, x.start_minute, x.end_minute, x.classroom, x.course, x.rate, "
    "((x.end_minute - x.start_minute) * x.rate * 2 + 60) / 120 FROM (SELECT s.id, s.session_date, "
    "s.scheduled_start_minute AS start_minute, s.scheduled_end_minute AS end_minute, c.full_name AS classroom, "
    "co.name AS course, COALESCE(sl.hourly_rate, (SELECT r.rate FROM payroll_hourly_rates r "
    "WHERE r.payroll_settings_id = $4 AND r.level = c.level), 0) AS rate "
    "FROM class_sessions s JOIN summer_course_slots sl ON sl.id = s.summer_slot_id "
    "JOIN classrooms c ON c.id = s.classroom_id JOIN courses co ON co.id = s.course_id "
    "WHERE s.membership_id = $1 AND sl.period_id = $6 AND s.status = 'completed' AND s.session_date >= $2 "
    "AND s.session_date <= $3) x ORDER BY x.session_date, x.start_minute, x.id";
constexpr const char* kList =
    "SELECT s.id, s.status, p.start_date, p.end_date, y.label, "
    "(SELECT COUNT(*) FROM payroll_lines l WHERE l.statement_id = s.id), "
    "(SELECT COALESCE(SUM(l.gross_amount - l.excluded_amount + l.bonus_amount), 0) FROM payroll_lines l "
    "WHERE l.statement_id = s.id) "
    "FROM payroll_statements s JOIN summer_course_periods p ON p.id = s.summer_period_id "
    "JOIN academic_years y ON y.id = s.academic_year_id WHERE s.school_id = $1 AND s.academic_year_id = $2 "
    "ORDER BY s.id DESC";
constexpr const char* kStatementPeriod =
    "SELECT p.id, p.start_date, p.end_date, y.label FROM payroll_statements s "
    "JOIN summer_course_periods p ON p.id = s.summer_period_id JOIN academic_years y ON y.id = s.academic_year_id "
    "WHERE s.id = $1";
// The teacher's own summer lines in every school, of statements validated, in progress or paid.
constexpr const char* kTeacherLines =
    "SELECT l.id, p.start_date, p.end_date, sc.name, s.status, l.total_minutes, l.invoice_file, l.invoice_status, "
    "l.invoice_rejection_reason, l.invoice_generated FROM payroll_lines l "
    "JOIN payroll_statements s ON s.id = l.statement_id JOIN summer_course_periods p ON p.id = s.summer_period_id "
    "JOIN memberships m ON m.id = l.membership_id JOIN schools sc ON sc.id = s.school_id "
    "WHERE m.user_id = $1 AND s.academic_year_id = $2 AND s.status IN ('validated', 'in_progress', 'paid') "
    "ORDER BY p.start_date DESC, sc.name, l.id";

// "2027-07-06" -> "06/07/2027".
std::string frenchDate(const std::string& iso) {
    if (iso.size() < 10) return iso;
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

struct Period {
    std::int64_t id = 0;
    std::string start, end;
};

// The school's summer period of the year in progress: its statement pays the sessions held between
// its dates. Generating before the period is over pays what was held so far (a draft is deleted and
// generated again to take the later sessions).
http::Response generateSummer(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = staff::currentYear(ctx.db);
    auto p = ctx.db.one(kPeriod, {schoolId, year.id});
    if (!p) throw unprocessable("Aucune période de cours de vacances n'est définie pour l'année " + year.label + ".");
    Period period{p->integer(0), p->text(1), p->text(2)};
    if (ctx.db.one(kLiveForPeriod, {period.id}))
        throw conflict("L'état de salaire des cours de vacances existe déjà : annulez-le ou supprimez-le avant d'en "
                       "générer un autre.");
    std::int64_t settingsId = 0, rate = 0;
    if (auto s = ctx.db.one(kSettings, {schoolId, year.id})) {
        settingsId = s->integer(0);
        rate = s->integer(1);
    }
    auto id = ctx.db
                  .query(kInsertStatement, {schoolId, year.id, std::int64_t{std::stoi(period.start.substr(0, 4))}, rate,
                                            period.id, ctx.userId(), ctx.now})
                  .first()
                  .integer(0);
    std::int64_t lines = 0;
    for (const auto& t : ctx.db.query(kTeachers, {period.id, period.start, period.end}).rows) {
        auto lineId = ctx.db.query(kInsertLine, {id, t.integer(0), ctx.now}).first().integer(0);
        ctx.db.exec(kInsertSessions, {t.integer(0), period.start, period.end, settingsId, lineId, period.id});
        recomputeLine(ctx.db, lineId);
        ++lines;
    }
    if (lines == 0)
        throw unprocessable("Aucune séance de cours de vacances terminée sur la période : aucun enseignant à payer.");
    return http::created(
        json::object{{"message", "État de salaire des cours de vacances généré avec succès."}, {"id", json::id(id)}});
}

// The statements of the year's summer period (default: the year in progress), newest first: the live
// one, if any, comes before the cancelled ones, and a past summer's statement never stands for this one.
http::Response listSummer(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kList, {ctx.schoolId(), year.id}).rows) {
        auto status = r.text(1);
        items.push_back(json::object{{"id", json::id(r.integer(0))},
                                     {"periodLabel", summerPeriodLabel(r.text(2), r.text(3))},
                                     {"yearLabel", r.text(4)},
                                     {"status", status},
                                     {"statusLabel", statusLabel(status)},
                                     {"teacherCount", r.integer(5)},
                                     {"totalAmount", r.integer(6)}});
    }
    return http::ok(json::object{{"items", items}});
}

// The monthly statement's answer with the period in place of the month; summer lines are hourly
// teachers' only (no beneficiary kinds, bonuses nor deductions) and the tax has no remittance here.
http::Response readSummer(http::Context& ctx) {
    auto id = ctx.idParam("id");
    auto o = statementJson(ctx.db, id);
    auto p = ctx.db.one(kStatementPeriod, {id});
    if (!p) throw notFound("État de salaire vacances introuvable.");
    for (auto field : {"monthLabel", "month", "year", "taxRemittance"}) o.erase(field);
    o["periodId"] = json::id(p->integer(0));
    o["periodLabel"] = summerPeriodLabel(p->text(1), p->text(2));
    o["yearLabel"] = p->text(3);
    for (auto& l : o["lines"].as_array())
        for (auto field : {"beneficiary", "employeeId", "bonusAmount", "deductionAmount", "deductions"})
            l.as_object().erase(field);
    return http::ok(o);
}

http::Response teacherSummerLines(http::Context& ctx) {
    auto year = ctx.queryId("yearId");
    auto yearId = year ? staff::yearById(ctx.db, *year).id : staff::currentYear(ctx.db).id;
    json::array items;
    for (const auto& r : ctx.db.query(kTeacherLines, {ctx.userId(), yearId}).rows) {
        auto money = lineMoney(ctx.db, r.integer(0));
        json::object o{{"id", json::id(r.integer(0))},
                       {"periodLabel", summerPeriodLabel(r.text(1), r.text(2))},
                       {"school", json::object{{"name", r.text(3)}}},
                       {"status", r.text(4)},
                       {"statusLabel", statusLabel(r.text(4))},
                       {"totalHours", hoursValue(r.integer(5))},
                       {"finalAmount", money.finalAmount},
                       {"taxAmount", money.tax},
                       {"netAmount", money.net},
                       {"paidAmount", money.paid},
                       {"remainingAmount", money.remaining()},
                       {"isFullyPaid", money.fullyPaid()}};
        addInvoiceFields(o, r, 6);
        items.push_back(std::move(o));
    }
    return http::ok(json::object{{"items", items}});
}

// Demo: completed sessions on the first two weeks of each slot of the demo school's period, so that
// its statement can be generated (only when the period has no summer session yet).
constexpr const char* kDemoSchool = "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
constexpr const char* kDemoPeriod =
    "SELECT p.id, p.start_date, p.end_date, p.year_id FROM summer_course_periods p "
    "JOIN academic_years y ON y.id = p.year_id WHERE p.school_id = $1 AND y.in_progress = 1";
constexpr const char* kTeachersWithSessions =
    "SELECT DISTINCT s.membership_id FROM class_sessions s JOIN summer_course_slots sl ON sl.id = s.summer_slot_id "
    "WHERE sl.period_id = $1";
constexpr const char* kDemoSlots =
    "SELECT sl.id, sl.membership_id, c.classroom_id, sl.course_id, sl.day_of_week, sl.start_minute, sl.end_minute "
    "FROM summer_course_slots sl JOIN summer_course_classrooms c ON c.id = sl.summer_classroom_id "
    "WHERE sl.period_id = $1 ORDER BY sl.id";
constexpr const char* kInsertDemoSession =
    "INSERT INTO class_sessions (school_id, academic_year_id, membership_id, classroom_id, course_id, session_date, "
    "status, arrival_minute, departure_minute, scheduled_start_minute, scheduled_end_minute, summer_slot_id, "
    "created_at, updated_at, completed_at) VALUES ($1, $2, $3, $4, $5, $6, 'completed', $7, $8, $7, $8, $9, $10, $10, $10)";

std::chrono::sys_days parseDay(const std::string& iso) {
    using namespace std::chrono;
    return sys_days(year{std::stoi(iso.substr(0, 4))} / month{static_cast<unsigned>(std::stoi(iso.substr(5, 2)))} /
                    day{static_cast<unsigned>(std::stoi(iso.substr(8, 2)))});
}

std::string isoDay(std::chrono::sys_days d) {
    std::chrono::year_month_day ymd(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

}  // namespace

std::string summerPeriodLabel(const std::string& startDate, const std::string& endDate) {
    return "Vacances du " + frenchDate(startDate) + " au " + frenchDate(endDate);
}

void registerSummerRoutes(http::Router& r, const Settings&) {
    const auto school = http::schoolRoles("schoolId", PayrollRoles);
    r.get("/api/schools/{schoolId}/summer-course-payrolls", school, listSummer);
    r.post("/api/schools/{schoolId}/summer-course-payroll/generate", school, generateSummer);
    r.get("/api/summer-course-payrolls/{id}",
          http::recordRoles("id", schoolOfSummerStatement, "État de salaire vacances introuvable.", PayrollRoles),
          readSummer);
    registerSummerStatementStatusRoutes(r);
    registerSummerLineRoutes(r);
    r.get("/api/teacher/summer-course-payrolls", http::signedIn("the caller's own summer pay lines, in every school"),
          teacherSummerLines);
    registerSummerEinvoicingRoutes(r);
}

void seedSummerDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    int count = 0;
    store::inTransaction(db, [&] {
        auto school = db.one(kDemoSchool);
        if (!school) return;
        auto p = db.one(kDemoPeriod, {school->integer(0)});
        if (!p) return;
        // Sessions held, so before the school's today: none while the period is still to come.
        const auto start = parseDay(p->text(1));
        const auto yesterday = parseDay(core::schoolToday(db, school->integer(0), now)) - std::chrono::days{1};
        const auto end = std::min(parseDay(p->text(2)), yesterday);
        // A teacher whose lessons the summer courses' own demo data already held keeps just those.
        std::set<std::int64_t> held;
        for (const auto& t : db.query(kTeachersWithSessions, {p->integer(0)}).rows) held.insert(t.integer(0));
        for (const auto& s : db.query(kDemoSlots, {p->integer(0)}).rows) {
            if (held.contains(s.integer(1))) continue;
            // The slot's weekday (1 Monday .. 7 Sunday) on or after the period's first day.
            unsigned wanted = static_cast<unsigned>(s.integer(4)) % 7;  // std::chrono: 0 Sunday .. 6 Saturday
            auto day = start;
            while (std::chrono::weekday(day).c_encoding() != wanted) day += std::chrono::days{1};
            for (int week = 0; week < 2 && day <= end; ++week, day += std::chrono::days{7}) {
                db.exec(kInsertDemoSession, {school->integer(0), p->integer(3), s.integer(1), s.integer(2), s.integer(3),
                                             isoDay(day), s.integer(5), s.integer(6), s.integer(0), now});
                ++count;
            }
        }
    });
    if (count > 0) std::cout << "Séances de cours de vacances de démonstration : " << count << ".\n";
}

}  // namespace norbela::payroll
