/*
 * Loads a registration, the fees of its class for its year and its completed payments, and derives
 * from them what it owes, has paid and has left; no balance is stored anywhere. `findRegistration`
 * and `registrationOfPath` read the registration row. `balanceOf` queries the fees and the
 * completed total and passes them to `balanceFrom`, which computes remaining, progress and whether
 * it is fully paid. `summaryJson` adds the payment list, newest first, to the figures from
 * `balanceJson`. The remaining helpers give French labels, dates in the school's zone and
 * calendar-date checks.
 */
#include "enrolment/ledger.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/errors.hpp"
#include "common/time.hpp"
#include "auth/access.hpp"

namespace norbela::enrolment {
namespace {

// Columns are read by position in `findRegistration`, so their order must match the fields of
// `RegistrationRef`.
constexpr const char* kRegistration =
    "SELECT id, school_id, year_id, classroom_id, student_id, status, has_custom_schedule FROM registrations WHERE id = $1";
// When the class has no fees row for the year, `balanceOf` counts both fees as zero.
constexpr const char* kFees =
    "SELECT registration_fee, tuition_fee FROM classroom_fees WHERE classroom_id = $1 AND year_id = $2";
// Only completed payments count; COALESCE makes the sum 0 rather than null when there are none, so
// the query always returns a row.
constexpr const char* kPaid =
    "SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE registration_id = $1 AND status = 'completed'";
// Bounding by payment id lets a receipt for payment 12 show the balance as it stood then, ignoring
// payments with higher ids.
constexpr const char* kPaidUpTo =
    "SELECT COALESCE(SUM(amount), 0) FROM fee_payments WHERE registration_id = $1 AND status = 'completed' AND id <= $2";
// Both instalment queries return the same four columns in the same order, so `installments` can
// read either one.
constexpr const char* kClassInstallments =
    "SELECT number, amount, label, due_date FROM classroom_installments WHERE classroom_id = $1 AND year_id = $2 "
    "ORDER BY number";
constexpr const char* kCustomInstallments =
    "SELECT number, amount, label, due_date FROM registration_installments WHERE registration_id = $1 ORDER BY number";
// The id breaks ties between payments created in the same second, so the order is stable.
constexpr const char* kPayments =
    "SELECT id, reference, amount, method, status, paid_at, payer, created_at FROM fee_payments "
    "WHERE registration_id = $1 ORDER BY created_at DESC, id DESC";

// Shared reader for both instalment queries; a null due date becomes an empty optional.
std::vector<Installment> installments(store::Connection& db, const char* sql, const store::Params& p) {
    std::vector<Installment> out;
    for (const auto& r : db.query(sql, p).rows)
        out.push_back(Installment{static_cast<int>(r.integer(0)), r.integer(1), r.text(2), r.optText(3)});
    return out;
}

}  // namespace

// An unknown id gives nullopt rather than an error, so callers decide between a 404 and a silent
// refusal.
std::optional<RegistrationRef> findRegistration(store::Connection& db, std::int64_t id, bool forUpdate) {
    auto r = forUpdate ? db.lockForUpdate(kRegistration, {id}) : db.one(kRegistration, {id});
    if (!r) return std::nullopt;
    return RegistrationRef{r->integer(0), r->integer(1), r->integer(2), r->integer(3), r->integer(4), r->text(5),
                           r->boolean(6)};
}

RegistrationRef registrationOfPath(http::Context& ctx, const char* name) {
    auto r = findRegistration(ctx.db, ctx.idParam(name));
    if (!r) throw notFound("Inscription introuvable.");
    return *r;
}

// Resolves the school from the registration id in the path, so the roles are checked in the school
// that owns it.
http::AccessRule registrationRoles(const char* param, access::RoleSet roles) {
    return http::recordRoles(
        param,
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM registrations WHERE id = $1", id);
        },
        "Inscription introuvable.", roles);
}

// Zero or negative fees give no progress instead of a division by zero. Example: fees 150000 and
// paid 50000 give 33.333…, rounded to one decimal as 33.3; overpayment is capped at 100.
std::optional<double> progressOf(std::int64_t fees, std::int64_t paid) {
    if (fees <= 0) return std::nullopt;
    double p = std::min(100.0, static_cast<double>(paid) * 100.0 / static_cast<double>(fees));
    return std::round(p * 10.0) / 10.0;
}

// Remaining goes negative when overpaid: fees 100000 and paid 120000 give −20000. A class with no
// fees is never reported as fully paid.
Balance balanceFrom(std::int64_t registrationFee, std::int64_t tuitionFee, std::int64_t paid) {
    Balance b;
    b.registrationFee = registrationFee;
    b.tuitionFee = tuitionFee;
    b.fees = registrationFee + tuitionFee;
    b.totalPaid = paid;
    b.remaining = b.fees - paid;
    b.progress = progressOf(b.fees, paid);
    b.isFullyPaid = b.fees > 0 && paid >= b.fees;
    return b;
}

// Fees are read live, so changing a class's fees changes every balance of that year, including
// those shown on later receipts.
Balance balanceOf(store::Connection& db, const RegistrationRef& r, std::optional<std::int64_t> upTo) {
    std::int64_t regFee = 0, tuition = 0;
    if (auto f = db.one(kFees, {r.classroomId, r.yearId})) {
        regFee = f->integer(0);
        tuition = f->integer(1);
    }
    // The sum row is dereferenced without a check because COALESCE(SUM) always yields exactly one
    // row.
    auto paid = upTo ? db.one(kPaidUpTo, {r.id, *upTo})->integer(0) : db.one(kPaid, {r.id})->integer(0);
    return balanceFrom(regFee, tuition, paid);
}

std::vector<Installment> classInstallments(store::Connection& db, std::int64_t classroomId, std::int64_t yearId) {
    return installments(db, kClassInstallments, {classroomId, yearId});
}

std::vector<Installment> customInstallments(store::Connection& db, std::int64_t registrationId) {
    return installments(db, kCustomInstallments, {registrationId});
}

// An unknown code is returned as given, so a new method shows its raw code instead of failing.
std::string methodLabel(const std::string& m) {
    if (m == "cash") return "Espèces";
    if (m == "momo") return "Mobile Money";
    if (m == "bank_transfer") return "Virement bancaire";
    if (m == "check") return "Chèque";
    if (m == "payplus") return "PayPlus";
    if (m == "kkiapay") return "KkiaPay";
    if (m == "fedapay") return "FedaPay";
    if (m == "demo") return "Paiement de démonstration";
    return m;
}

std::string statusLabel(const std::string& s) {
    if (s == "completed") return "Payé";
    if (s == "pending") return "En attente";
    if (s == "failed") return "Échoué";
    if (s == "refunded") return "Remboursé";
    return s;
}

// Adds the zone offset to the Unix time, then reads the fields with gmtime_r, which gives the
// local wall clock. Example: 08:15 UTC with offset 3600 gives "…T09:15:00+01:00"; offset −16200
// gives the suffix "-04:30".
std::string localDateTime(const std::string& tz, std::int64_t t) {
    auto off = timeutil::utcOffset(tz, t);
    std::time_t local = static_cast<std::time_t>(t + off);
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buf[40];
    long a = off < 0 ? -off : off;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, off < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
    return buf;
}

// Slices the fixed positions of `localDateTime`'s text: "2026-10-03T09:15:00+01:00" becomes
// "03/10/2026 09:15".
std::string displayDateTime(const std::string& tz, std::int64_t t) {
    auto s = localDateTime(tz, t);
    return s.substr(8, 2) + "/" + s.substr(5, 2) + "/" + s.substr(0, 4) + " " + s.substr(11, 5);
}

// Text shorter than ten characters is returned unchanged; longer text uses only its first ten, so
// a date-time yields just its date.
std::string displayDate(const std::string& d) {
    if (d.size() < 10) return d;
    return d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4);
}

// The shape is checked first so that stoi only ever sees digits.
bool validDate(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: February has 29 days in 2024 and 2000 but 28 in 1900.
    int max = days[m - 1] + ((m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) ? 1 : 0);
    return d <= max;
}

// The payments are listed with every status, while the figures count only completed ones.
json::object summaryJson(store::Connection& db, const RegistrationRef& r, const std::string& tz) {
    auto b = balanceOf(db, r);
    json::array payments;
    for (const auto& p : db.query(kPayments, {r.id}).rows) {
        auto method = p.text(3), status = p.text(4);
        payments.push_back(json::object{
            {"id", json::id(p.integer(0))},
            {"reference", p.text(1)},
            {"amount", p.integer(2)},
            {"method", method},
            {"methodLabel", methodLabel(method)},
            {"status", status},
            {"statusLabel", statusLabel(status)},
            {"paidAt", p.isNull(5) ? json::value(nullptr) : json::value(localDateTime(tz, p.integer(5)))},
            {"payer", json::textOrNull(p.optText(6))},
            {"createdAt", localDateTime(tz, p.integer(7))}});
    }
    auto out = balanceJson(b);
    out["payments"] = std::move(payments);
    return out;
}

// The JSON names differ from the struct's: `fees` is answered as totalFee. Progress is null when
// the fees are zero.
json::object balanceJson(const Balance& b) {
    return json::object{{"totalFee", b.fees},
                        {"totalPaid", b.totalPaid},
                        {"remaining", b.remaining},
                        {"progress", b.progress ? json::value(*b.progress) : json::value(nullptr)},
                        {"isFullyPaid", b.isFullyPaid}};
}

}  // namespace norbela::enrolment
