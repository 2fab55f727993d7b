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
// The school's payment list for a year, newest first. Every shape below is fixed; the list route picks
// one by its filter and whether the desk's takings come with it.
//
// The running totals (part 0: the count of the list's filter, $3 status and $4 method, each null for
// all; the completed amount and count; the pending count) and the list's revision (part 2).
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
// The desk's day-and-month row (part 1): completed payments of the school on the school-local day and in
// its month, every year together; the day is parameter `$day`, the month's bounds the next two (after
// the list's own parameters).
inline std::string dayAndMonth(int day) {
    auto n = [](int i) { return "$" + std::to_string(i); };
    return " UNION ALL SELECT 1, COALESCE(SUM(CASE WHEN local_day = CAST(" + n(day) + " AS TEXT) THEN amount ELSE 0 END), 0), "
           "COALESCE(SUM(CASE WHEN local_day = CAST(" + n(day) + " AS TEXT) THEN count ELSE 0 END), 0), "
           "COALESCE(SUM(amount), 0), COALESCE(SUM(count), 0) FROM fee_payment_totals WHERE school_id = $1 "
           "AND local_day >= " + n(day + 1) + " AND local_day <= " + n(day + 2) + " AND status = 'completed'";
}

// Without a search: the rows of the school ($1) and year ($2), by the filter, each on its own index:
// none, status ($3), method ($4), both.
enum ListFilter { kAllPayments, kByStatus, kByMethod, kByStatusAndMethod };
inline constexpr const char* kListWhere[] = {
    "p.school_id = $1 AND p.year_id = $2",
    "p.school_id = $1 AND p.year_id = $2 AND p.status = $3",
    "p.school_id = $1 AND p.year_id = $2 AND p.method = $4",
    "p.school_id = $1 AND p.year_id = $2 AND p.status = $3 AND p.method = $4",
};
// A page's ids, newest first, from the row ($6 created_at, $7 id) on (a kept row; the largest key to
// start from the newest), $8 rows after skipping $9. A page whose offset in the list ($5) is past the
// filter's count reads no row: its limit is 0, which both engines answer before the index is read.
inline std::string listPageIds(const char* where) {
    return std::string("SELECT p.id, p.created_at FROM fee_payments p WHERE ") + where +
           " AND (p.created_at, p.id) <= ($6, $7) ORDER BY p.created_at DESC, p.id DESC "
           "LIMIT CASE WHEN CAST($5 AS BIGINT) < " + kListCount + " THEN CAST($8 AS BIGINT) ELSE 0 END OFFSET $9";
}
// The page's ids as part 3 (id, created_at), after the figures when there are any, in one statement.
inline std::string listPage(const std::string& figures, const char* where) {
    return figures + (figures.empty() ? "" : " UNION ALL ") + "SELECT 3, page.id, page.created_at, 0, 0 FROM (" +
           listPageIds(where) + ") page ORDER BY 1, 3 DESC, 2 DESC";
}
inline const std::string kListPageIds[] = {listPage({}, kListWhere[0]), listPage({}, kListWhere[1]),
                                           listPage({}, kListWhere[2]), listPage({}, kListWhere[3])};
inline const std::string kListPageWithYear[] = {
    listPage(kYearFigures, kListWhere[0]), listPage(kYearFigures, kListWhere[1]),
    listPage(kYearFigures, kListWhere[2]), listPage(kYearFigures, kListWhere[3])};
inline const std::string kDeskFigures = std::string(kYearFigures) + dayAndMonth(10);
inline const std::string kListPageWithDesk[] = {
    listPage(kDeskFigures, kListWhere[0]), listPage(kDeskFigures, kListWhere[1]),
    listPage(kDeskFigures, kListWhere[2]), listPage(kDeskFigures, kListWhere[3])};

// A search: the payment of the school ($1) and year ($2) whose receipt number is exactly $3.
inline constexpr const char* kPaymentByReference =
    "SELECT id FROM fee_payments WHERE school_id = $1 AND reference = $3 AND year_id = $2";
// ... and the payments of the registrations of that school and year whose student matches the pattern
// $5, with the status ($3) and method ($4) filters, each null for all; then $6 rows after skipping $7.
// The matching registrations are joined in the statement (however many there are), so that their
// payments are read from the registration index. When a receipt number matched, that payment ($8)
// is added: a shape of its own, since the alternative keeps both engines from joining the
// registrations.
inline constexpr const char* kSearchMatches =
    "p.registration_id IN (SELECT r.id FROM registrations r JOIN students s ON s.id = r.student_id "
    "WHERE r.school_id = $1 AND r.year_id = $2 AND s.search_key LIKE $5 ESCAPE '\\')";
inline constexpr const char* kSearchFilters =
    " AND (CAST($3 AS TEXT) IS NULL OR p.status = CAST($3 AS TEXT)) "
    "AND (CAST($4 AS TEXT) IS NULL OR p.method = CAST($4 AS TEXT))";
// The count (part 4) and the page's ids (part 3), after the figures when there are any.
inline std::string searchPage(const std::string& figures, bool withReceipt) {
    auto where = (withReceipt ? "(" + std::string(kSearchMatches) + " OR p.id = $8)" : std::string(kSearchMatches)) +
                 kSearchFilters;
    return figures + (figures.empty() ? "" : " UNION ALL ") + "SELECT 4, COUNT(*), 0, 0, 0 FROM fee_payments p WHERE " +
           where + " UNION ALL SELECT 3, page.id, page.created_at, 0, 0 FROM (SELECT p.id, p.created_at FROM "
           "fee_payments p WHERE " + where + " ORDER BY p.created_at DESC, p.id DESC LIMIT $6 OFFSET $7) page "
           "ORDER BY 1, 3 DESC, 2 DESC";
}
// By figures (none, the year's, the desk's) and by receipt (without, with).
enum SearchFigures { kNoFigures, kWithYear, kWithDesk };
inline const std::string kSearchPage[3][2] = {
    {searchPage({}, false), searchPage({}, true)},
    {searchPage(kYearFigures, false), searchPage(kYearFigures, true)},
    {searchPage(kYearFigures + dayAndMonth(8), false), searchPage(kYearFigures + dayAndMonth(9), true)},
};

inline constexpr const char* kPaymentColumns =
    "SELECT p.id, p.reference, p.amount, p.method, p.status, p.paid_at, p.created_at, p.payer, p.external_reference, "
    "p.registration_id, s.lastname, s.firstname, c.full_name, s.id_number "
    "FROM fee_payments p JOIN registrations r ON r.id = p.registration_id JOIN students s ON s.id = r.student_id "
    "JOIN classrooms c ON c.id = r.classroom_id ";
// A page's rows by id, newest first: always kMaxPageRows parameters, those past the page's ids null.
inline constexpr int kMaxPageRows = 100;
inline const std::string kPaymentsByIds = [] {
    std::string in;
    for (int i = 1; i <= kMaxPageRows; ++i) in += (i == 1 ? "$" : ", $") + std::to_string(i);
    return std::string(kPaymentColumns) + "WHERE p.id IN (" + in + ") ORDER BY p.created_at DESC, p.id DESC";
}();

}  // namespace norbela::enrolment::paymentsql
