// The records the summer-course routes share: periods, registrations with their balance, payments.
#include <cstdio>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/time.hpp"
#include "core/schools.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/students.hpp"
#include "pedagogy/classrooms.hpp"
#include "summer/internal.hpp"
#include "summer/teaching.hpp"

namespace norbela::summer {
namespace {

// Period columns in the order periodOf reads them (0 id, 1 school, 2 year, 3 start date, 4 end
// date, 5 nullable default registration fee); callers append their own WHERE clause, so the string
// ends with a space.
constexpr const char* kPeriodColumns =
    "SELECT id, school_id, year_id, start_date, end_date, default_registration_fee FROM summer_course_periods ";
// Registration columns in the order registrationOf reads them; the two inner joins drop any
// registration whose summer class entry or classroom row is gone, so such a registration is never
// found here.
constexpr const char* kRegistrationColumns =
    "SELECT r.id, r.school_id, r.period_id, r.summer_classroom_id, r.reference, r.lastname, r.firstname, r.status, "
    "c.full_name FROM summer_course_registrations r JOIN summer_course_classrooms sc ON sc.id = r.summer_classroom_id "
    "JOIN classrooms c ON c.id = sc.classroom_id ";
// Used only to take the row lock in findRegistration; the data itself is read by a separate query.
constexpr const char* kLockRegistration = "SELECT id FROM summer_course_registrations WHERE id = $1";
// Total due is the class fee (0 when null) plus the class registration fee, falling back to the
// period default and then 0; e.g. fee 30000 with no class registration fee and a period default of
// 5000 gives 35000.
constexpr const char* kFees =
    "SELECT COALESCE(sc.fee, 0) + COALESCE(sc.registration_fee, p.default_registration_fee, 0) "
    "FROM summer_course_registrations r JOIN summer_course_classrooms sc ON sc.id = r.summer_classroom_id "
    "JOIN summer_course_periods p ON p.id = r.period_id WHERE r.id = $1";
// Only completed payments count toward the amount paid; pending or failed ones leave the balance
// unchanged.
constexpr const char* kPaid =
    "SELECT COALESCE(SUM(amount), 0) FROM summer_course_payments WHERE registration_id = $1 AND status = 'completed'";
constexpr const char* kYearOfPeriod =
    "SELECT y.start_year, y.end_year FROM summer_course_periods p JOIN academic_years y ON y.id = p.year_id "
    "WHERE p.id = $1";
constexpr const char* kInsertRegistration =
    "INSERT INTO summer_course_registrations (school_id, period_id, summer_classroom_id, reference, lastname, firstname, "
    "birth_date, parent_lastname, parent_firstname, parent_phone, parent_email, status, source, pay_token, search_key, "
    "sort_key, created_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 'active', $12, $13, $14, "
    "$15, $16, $17) RETURNING id";
constexpr const char* kInsertPayment =
    "INSERT INTO summer_course_payments (school_id, period_id, registration_id, reference, amount, method, status, "
    "paid_at, payer, external_reference, cashier_id, checkout, local_day, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14) RETURNING id";
// Builds a Period from a row shaped by kPeriodColumns; the default fee stays empty when the column
// is null.
Period periodOf(const store::Row& r) {
    return Period{r.integer(0), r.integer(1), r.integer(2), r.text(3), r.text(4), r.optInteger(5)};
}

// Builds a Registration from a row shaped by kRegistrationColumns, with the classroom full name
// last.
Registration registrationOf(const store::Row& r) {
    return Registration{r.integer(0), r.integer(1), r.integer(2), r.integer(3), r.text(4),
                        r.text(5),    r.text(6),    r.text(7),    r.text(8)};
}

// "2026-2027" as "2627" from the period's year.
std::string yearDigits(store::Connection& db, std::int64_t periodId) {
    // Reads the start and end year of the period's academic year.
    auto y = db.one(kYearOfPeriod, {periodId});
    // A period without a matching year still gets a reference, with "0000" in place of the year
    // digits.
    if (!y) return "0000";
    char out[8];
    // Keeps the last two digits of each year, zero-padded; start 2026 and end 2027 give "2627".
    std::snprintf(out, sizeof out, "%02lld%02lld", static_cast<long long>(y->integer(0) % 100),
                  static_cast<long long>(y->integer(1) % 100));
    return out;
}

// Joins prefix, year digits and a counter padded to six digits; "VAC", "2627" and 42 give
// "VAC-2627-000042".
std::string numbered(const char* prefix, const std::string& years, std::int64_t n) {
    char num[16];
    std::snprintf(num, sizeof num, "%06lld", static_cast<long long>(n));
    return std::string(prefix) + "-" + years + "-" + num;
}

}  // namespace

// Looks a period up by id alone, with no school check.
std::optional<Period> findPeriod(store::Connection& db, std::int64_t id) {
    auto r = db.one(std::string(kPeriodColumns) + "WHERE id = $1", {id});
    return r ? std::optional<Period>(periodOf(*r)) : std::nullopt;
}

// The period of one school for one academic year; if several rows matched, db.one decides which
// one is returned.
std::optional<Period> periodOfYear(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    auto r = db.one(std::string(kPeriodColumns) + "WHERE school_id = $1 AND year_id = $2", {schoolId, yearId});
    return r ? std::optional<Period>(periodOf(*r)) : std::nullopt;
}

// A null default registration fee is sent as JSON null rather than 0.
json::object periodJson(const Period& p) {
    return json::object{{"id", json::id(p.id)},
                        {"yearId", json::id(p.yearId)},
                        {"startDate", p.startDate},
                        {"endDate", p.endDate},
                        {"defaultRegistrationFee", p.defaultRegistrationFee ? json::value(*p.defaultRegistrationFee)
                                                                            : json::value(nullptr)}};
}

std::optional<Registration> findRegistration(store::Connection& db, std::int64_t id, bool forUpdate) {
    // With forUpdate, the row is locked first, and a registration that cannot be locked is
    // reported as not found.
    if (forUpdate && !db.lockForUpdate(kLockRegistration, {id})) return std::nullopt;
    auto r = db.one(std::string(kRegistrationColumns) + "WHERE r.id = $1", {id});
    return r ? std::optional<Registration>(registrationOf(*r)) : std::nullopt;
}

std::optional<Registration> registrationByToken(store::Connection& db, std::int64_t schoolId, const std::string& token,
                                                bool forUpdate) {
    // Tokens that are empty or longer than 64 characters are refused before any query is run.
    if (token.empty() || token.size() > 64) return std::nullopt;
    auto r = db.one(std::string(kRegistrationColumns) + "WHERE r.pay_token = $1 AND r.school_id = $2", {token, schoolId});
    if (!r) return std::nullopt;
    // When a lock is wanted, the registration is read again by id through findRegistration, so the
    // returned data is read after the lock is held.
    return forUpdate ? findRegistration(db, r->integer(0), true) : std::optional<Registration>(registrationOf(*r));
}

// Computes the balance from the fees and completed payments stored right now.
Balance balanceOf(store::Connection& db, const Registration& r) {
    Balance b;
    // Fees stay at the Balance default when the fee query returns no row.
    if (auto f = db.one(kFees, {r.id})) b.fees = f->integer(0);
    b.totalPaid = db.one(kPaid, {r.id})->integer(0);
    // Remaining is negative when more has been paid than is due.
    b.remaining = b.fees - b.totalPaid;
    b.progress = enrolment::progressOf(b.fees, b.totalPaid);
    return b;
}

// Gives the registration a numbered reference, a random pay token and folded search and sort keys,
// inserts it as active, then links the child as a student.
Created insertRegistration(store::Connection& db, const NewRegistration& n, std::int64_t now) {
    // The counter key includes the period id, so each period numbers its registrations separately.
    auto reference = numbered("VAC", yearDigits(db, n.periodId),
                              enrolment::nextCounter(db, n.schoolId, "summer-registration-" + std::to_string(n.periodId)));
    auto token = crypto::randomToken(24);
    // Absent parent fields become empty strings, so the search key always has the same order of
    // parts.
    auto search = pedagogy::searchFold(reference + " " + n.lastname + " " + n.firstname + " " + n.parentLastname.value_or("") +
                                       " " + n.parentFirstname.value_or("") + " " + n.parentPhone.value_or(""));
    // The sort key is the folded last name then first name, which the list orders by.
    auto sort = pedagogy::searchFold(n.lastname + " " + n.firstname);
    auto id = db.query(kInsertRegistration,
                       {n.schoolId, n.periodId, n.summerClassroomId, reference, n.lastname, n.firstname,
                        store::optText(n.birthDate), store::optText(n.parentLastname), store::optText(n.parentFirstname),
                        store::optText(n.parentPhone), store::optText(n.parentEmail), n.source, token, search, sort,
                        n.createdBy ? store::Param{*n.createdBy} : store::Param{nullptr}, now})
                  .first()
                  .integer(0);
    // The child is a student of the school from now on: the roll call and grades of summer courses key on him.
    linkStudent(db, id, now);
    // The token is returned to the caller along with the id and reference.
    return Created{id, reference, token};
}

// Inserts one payment for the registration with its own receipt number, and returns the new id and
// reference.
Recorded recordPayment(store::Connection& db, const Registration& r, std::int64_t amount, const std::string& method,
                       const std::string& status, const std::optional<std::string>& payer,
                       const std::optional<std::string>& external, std::optional<std::int64_t> cashierId,
                       const std::optional<std::string>& checkout, std::int64_t now) {
    // Receipts use their own per-period counter, separate from the registration counter.
    auto reference = numbered("RVAC", yearDigits(db, r.periodId),
                              enrolment::nextCounter(db, r.schoolId, "summer-receipt-" + std::to_string(r.periodId)));
    // The paid time is set only for completed payments; $14 fills both created and updated time.
    auto id = db.query(kInsertPayment,
                       {r.schoolId, r.periodId, r.id, reference, amount, method, status,
                        status == "completed" ? store::Param{now} : store::Param{nullptr}, store::optText(payer),
                        store::optText(external), cashierId ? store::Param{*cashierId} : store::Param{nullptr},
                        store::optText(checkout), paymentDay(db, r.schoolId, now), now})
                  .first()
                  .integer(0);
    return Recorded{id, reference};
}

// The calendar date of a timestamp in the school's timezone, stored as the payment's local day.
std::string paymentDay(store::Connection& db, std::int64_t schoolId, std::int64_t at) {
    return timeutil::localDate(core::schoolTimezone(db, schoolId), at);
}

json::object paymentJson(store::Connection& db, std::int64_t paymentId) {
    auto r = db.one(std::string(kPaymentColumns) + "WHERE p.id = $1", {paymentId});
    // An unknown payment id stops the request with a not-found error.
    if (!r) throw notFound("Paiement introuvable.");
    return paymentJson(*r);
}

// Turns a payment row into JSON, with dates shown in the time zone held in column 14.
json::object paymentJson(const store::Row& row) {
    const auto* r = &row;
    // When the row carries no time zone, Africa/Porto-Novo is used.
    auto tz = r->text(14).empty() ? std::string("Africa/Porto-Novo") : r->text(14);
    return json::object{
        {"id", json::id(r->integer(0))},
        {"reference", r->text(1)},
        {"amount", r->integer(2)},
        {"method", r->text(3)},
        {"methodLabel", enrolment::methodLabel(r->text(3))},
        {"status", r->text(4)},
        {"statusLabel", enrolment::statusLabel(r->text(4))},
        {"paidAt", r->isNull(5) ? json::value(nullptr) : json::value(enrolment::localDateTime(tz, r->integer(5)))},
        {"createdAt", enrolment::localDateTime(tz, r->integer(6))},
        {"payer", json::textOrNull(r->optText(7))},
        {"externalReference", json::textOrNull(r->optText(8))},
        {"registrationId", json::id(r->integer(9))},
        {"student", json::object{{"fullname", r->text(10) + " " + r->text(11)}, {"idNumber", r->text(12)}}},
        {"classroom", json::object{{"fullName", r->text(13)}}}};
}

}  // namespace norbela::summer
