#pragma once
// The statements of the payments folder, one per fixed shape.
#include <string>

namespace norbela::enrolment::paymentsql {

inline constexpr const char* kInsertPayment =
    "INSERT INTO fee_payments (school_id, year_id, registration_id, reference, amount, method, status, paid_at, "
    "local_day, payer, external_reference, cashier_id, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id";
inline constexpr const char* kBookTotals =
    "INSERT INTO fee_payment_totals (school_id, year_id, local_day, status, method, amount, count) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (school_id, year_id, local_day, status, method) "
    "DO UPDATE SET amount = fee_payment_totals.amount + excluded.amount, count = fee_payment_totals.count + excluded.count";
inline constexpr const char* kParents = "SELECT user_id FROM student_parents WHERE student_id = $1";
// What recording a payment reads once the registration ($4) is locked, in one statement: part 0 the
// year's bounds, the year's accounting switch, the class fees, what was paid, the school's zone, the
// student and class names and the caller's ($7) administrator flag; part 1 the caller's roles in the
// school (eighth column), each on a row (a membership without roles: one row, null).
inline constexpr const char* kPaymentContext =
    "SELECT 0, y.start_year, y.end_year, "
    "(SELECT accounting_enabled FROM registration_settings WHERE school_id = $1 AND year_id = $2), "
    "(SELECT registration_fee FROM classroom_fees WHERE classroom_id = $3 AND year_id = $2), "
    "(SELECT tuition_fee FROM classroom_fees WHERE classroom_id = $3 AND year_id = $2), "
    "(SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE registration_id = $4 AND status = 'completed'), "
    "(SELECT timezone FROM schools WHERE id = $1), "
    "(SELECT lastname FROM students WHERE id = $5), (SELECT firstname FROM students WHERE id = $5), "
    "(SELECT id_number FROM students WHERE id = $5), (SELECT full_name FROM classrooms WHERE id = $6), "
    "(SELECT is_admin FROM users WHERE id = $7) "
    "FROM academic_years y WHERE y.id = $2 "
    "UNION ALL SELECT 1, 0, 0, 0, 0, 0, 0, NULL, r.role, NULL, NULL, NULL, 0 FROM memberships m "
    "LEFT JOIN membership_roles r ON r.membership_id = m.id WHERE m.user_id = $7 AND m.school_id = $1 AND m.status = 'active'";
// What a list request needs to know about its caller, in one read; rows by part (first column):
// 0 the caller's administrator flag; 1 (desk) his active memberships in membership order, each role
// on a row, with the school's name and zone; 2 (desk) every school, when he is an administrator;
// 3 the academic year: the asked one, else the year in progress.
inline constexpr const char* kCallerFlag = "SELECT 0, is_admin, 0, 0, NULL, NULL, NULL FROM users WHERE id = $1";
inline constexpr const char* kDeskSchools =
    " UNION ALL SELECT 1, m.created_at, m.id, s.id, s.name, s.timezone, r.role FROM memberships m "
    "JOIN schools s ON s.id = m.school_id LEFT JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.user_id = $1 AND m.status = 'active' "
    "UNION ALL SELECT 2, 0, s.id, s.id, s.name, s.timezone, NULL FROM schools s "
    "WHERE EXISTS (SELECT 1 FROM users u WHERE u.id = $1 AND u.is_admin = 1)";
// 1 (one school, $2) the caller's roles there, each on a row (a membership without roles: one row, null);
// 2 the school itself with its zone.
inline constexpr const char* kSchoolOfList =
    " UNION ALL SELECT 1, 0, m.id, m.school_id, NULL, NULL, r.role FROM memberships m "
    "LEFT JOIN membership_roles r ON r.membership_id = m.id WHERE m.user_id = $1 AND m.school_id = $2 AND m.status = 'active' "
    "UNION ALL SELECT 2, 0, 0, s.id, NULL, s.timezone, NULL FROM schools s WHERE s.id = $2";
inline constexpr const char* kYearInProgress =
    " UNION ALL SELECT 3, 0, 0, y.id, NULL, NULL, NULL FROM (SELECT id FROM academic_years "
    "ORDER BY in_progress DESC, start_year DESC LIMIT 1) y";
inline constexpr const char* kCallerOrder = " ORDER BY 1, 2, 3";
// The four shapes of the caller's read: one school's list ($1 caller, $2 school) or the desk ($1
// caller), for the year in progress or for the year asked (the last parameter).
inline const std::string kSchoolListCaller = std::string(kCallerFlag) + kSchoolOfList + kYearInProgress + kCallerOrder;
inline const std::string kSchoolListCallerForYear =
    std::string(kCallerFlag) + kSchoolOfList +
    " UNION ALL SELECT 3, 0, 0, id, NULL, NULL, NULL FROM academic_years WHERE id = $3" + kCallerOrder;
inline const std::string kDeskCaller = std::string(kCallerFlag) + kDeskSchools + kYearInProgress + kCallerOrder;
inline const std::string kDeskCallerForYear =
    std::string(kCallerFlag) + kDeskSchools +
    " UNION ALL SELECT 3, 0, 0, id, NULL, NULL, NULL FROM academic_years WHERE id = $2" + kCallerOrder;
// A search: the payment of the school ($1) and year ($2) whose receipt number is exactly $3.
inline constexpr const char* kPaymentByReference =
    "SELECT id FROM fee_payments WHERE school_id = $1 AND reference = $3 AND year_id = $2";
// ... and the payments of the registrations (of that school and year) whose student matches a pattern:
// `$S`, `$Y`, `$P` are the numbers of the school's, the year's and the pattern's parameters.
inline constexpr const char* kMatchingRegistrations =
    "p.registration_id IN (SELECT r.id FROM registrations r JOIN students s ON s.id = r.student_id "
    "WHERE r.school_id = $S AND r.year_id = $Y AND s.search_key LIKE $P ESCAPE '\\')";
// The list's revision (part 2) and, from the running totals, the year's row (part 0): the count of the list's filter ($3 status and
// $4 method, each null for all), the completed amount and count, the pending count; with $5..$7 also
// the day-and-month row (part 1): completed payments of the school on the day $5 and in the month
// $6..$7, every year together.
inline constexpr const char* kYearFigures =
    "SELECT 0, COALESCE(SUM(CASE WHEN (CAST($3 AS TEXT) IS NULL OR status = CAST($3 AS TEXT)) "
    "AND (CAST($4 AS TEXT) IS NULL OR method = CAST($4 AS TEXT)) THEN count ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'completed' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'completed' THEN count ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'pending' THEN count ELSE 0 END), 0) "
    "FROM fee_payment_totals WHERE school_id = $1 AND year_id = $2 "
    "UNION ALL SELECT 2, COALESCE(MAX(revision), 0), 0, 0, 0 FROM fee_payment_lists WHERE school_id = $1 AND year_id = $2";
// The count of the list's filter alone, from the running totals.
inline constexpr const char* kListCount =
    "(SELECT COALESCE(SUM(count), 0) FROM fee_payment_totals WHERE school_id = $1 AND year_id = $2 "
    "AND (CAST($3 AS TEXT) IS NULL OR status = CAST($3 AS TEXT)) AND (CAST($4 AS TEXT) IS NULL OR method = CAST($4 AS TEXT)))";
inline const std::string kDeskFigures =
    std::string(kYearFigures) +
    " UNION ALL "
    "SELECT 1, COALESCE(SUM(CASE WHEN local_day = CAST($5 AS TEXT) THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN local_day = CAST($5 AS TEXT) THEN count ELSE 0 END), 0), "
    "COALESCE(SUM(amount), 0), COALESCE(SUM(count), 0) "
    "FROM fee_payment_totals WHERE school_id = $1 AND local_day >= $6 AND local_day <= $7 AND status = 'completed'";

inline constexpr const char* kPaymentColumns =
    "SELECT p.id, p.reference, p.amount, p.method, p.status, p.paid_at, p.created_at, p.payer, p.external_reference, "
    "p.registration_id, s.lastname, s.firstname, c.full_name, s.id_number "
    "FROM fee_payments p JOIN registrations r ON r.id = p.registration_id JOIN students s ON s.id = r.student_id "
    "JOIN classrooms c ON c.id = r.classroom_id ";

}  // namespace norbela::enrolment::paymentsql
