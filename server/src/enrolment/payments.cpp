// Fee payments: the methods offered, recording a payment, the direction's list, the cashier desk
// with its takings, and the receipt.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "http/paging.hpp"
#include "common/time.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/payment_pages.hpp"
#include "enrolment/payments.hpp"
#include "enrolment/students.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

const char* const kDeskMethods[] = {"cash", "check", "bank_transfer", "momo"};

constexpr const char* kInsertPayment =
    "INSERT INTO fee_payments (school_id, year_id, registration_id, reference, amount, method, status, paid_at, "
    "local_day, payer, external_reference, cashier_id, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id";
constexpr const char* kBookTotals =
    "INSERT INTO fee_payment_totals (school_id, year_id, local_day, status, method, amount, count) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (school_id, year_id, local_day, status, method) "
    "DO UPDATE SET amount = fee_payment_totals.amount + excluded.amount, count = fee_payment_totals.count + excluded.count";
constexpr const char* kParents = "SELECT user_id FROM student_parents WHERE student_id = $1";
// What recording a payment reads once the registration ($4) is locked, in one statement: part 0 the
// year's bounds, the year's accounting switch, the class fees, what was paid, the school's zone, the
// student and class names and the caller's ($7) administrator flag; part 1 the caller's roles in the
// school (eighth column), each on a row (a membership without roles: one row, null).
constexpr const char* kPaymentContext =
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
constexpr const char* kCallerFlag = "SELECT 0, is_admin, 0, 0, NULL, NULL, NULL FROM users WHERE id = $1";
constexpr const char* kDeskSchools =
    " UNION ALL SELECT 1, m.created_at, m.id, s.id, s.name, s.timezone, r.role FROM memberships m "
    "JOIN schools s ON s.id = m.school_id LEFT JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.user_id = $1 AND m.status = 'active' "
    "UNION ALL SELECT 2, 0, s.id, s.id, s.name, s.timezone, NULL FROM schools s "
    "WHERE EXISTS (SELECT 1 FROM users u WHERE u.id = $1 AND u.is_admin = 1)";
// 1 (one school, $2) the caller's roles there, each on a row (a membership without roles: one row, null);
// 2 the school itself with its zone.
constexpr const char* kSchoolOfList =
    " UNION ALL SELECT 1, 0, m.id, m.school_id, NULL, NULL, r.role FROM memberships m "
    "LEFT JOIN membership_roles r ON r.membership_id = m.id WHERE m.user_id = $1 AND m.school_id = $2 AND m.status = 'active' "
    "UNION ALL SELECT 2, 0, 0, s.id, NULL, s.timezone, NULL FROM schools s WHERE s.id = $2";
// `$Y`: the number of the year's parameter.
constexpr const char* kAskedYear = " UNION ALL SELECT 3, 0, 0, id, NULL, NULL, NULL FROM academic_years WHERE id = $Y";
constexpr const char* kYearInProgress =
    " UNION ALL SELECT 3, 0, 0, y.id, NULL, NULL, NULL FROM (SELECT id FROM academic_years "
    "ORDER BY in_progress DESC, start_year DESC LIMIT 1) y";
constexpr const char* kCallerOrder = " ORDER BY 1, 2, 3";
// A search: the payment of the school ($1) and year ($2) whose receipt number is exactly $3.
constexpr const char* kPaymentByReference =
    "SELECT id FROM fee_payments WHERE school_id = $1 AND reference = $3 AND year_id = $2";
// ... and the payments of the registrations (of that school and year) whose student matches a pattern:
// `$S`, `$Y`, `$P` are the numbers of the school's, the year's and the pattern's parameters.
constexpr const char* kMatchingRegistrations =
    "p.registration_id IN (SELECT r.id FROM registrations r JOIN students s ON s.id = r.student_id "
    "WHERE r.school_id = $S AND r.year_id = $Y AND s.search_key LIKE $P ESCAPE '\\')";
// The list's revision (part 2) and, from the running totals, the year's row (part 0): the count of the list's filter ($3 status and
// $4 method, each null for all), the completed amount and count, the pending count; with $5..$7 also
// the day-and-month row (part 1): completed payments of the school on the day $5 and in the month
// $6..$7, every year together.
constexpr const char* kYearFigures =
    "SELECT 0, COALESCE(SUM(CASE WHEN (CAST($3 AS TEXT) IS NULL OR status = CAST($3 AS TEXT)) "
    "AND (CAST($4 AS TEXT) IS NULL OR method = CAST($4 AS TEXT)) THEN count ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'completed' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'completed' THEN count ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'pending' THEN count ELSE 0 END), 0) "
    "FROM fee_payment_totals WHERE school_id = $1 AND year_id = $2 "
    "UNION ALL SELECT 2, COALESCE(MAX(revision), 0), 0, 0, 0 FROM fee_payment_lists WHERE school_id = $1 AND year_id = $2";
// The count of the list's filter alone, from the running totals.
constexpr const char* kListCount =
    "(SELECT COALESCE(SUM(count), 0) FROM fee_payment_totals WHERE school_id = $1 AND year_id = $2 "
    "AND (CAST($3 AS TEXT) IS NULL OR status = CAST($3 AS TEXT)) AND (CAST($4 AS TEXT) IS NULL OR method = CAST($4 AS TEXT)))";
const std::string kDeskFigures =
    std::string(kYearFigures) +
    " UNION ALL "
    "SELECT 1, COALESCE(SUM(CASE WHEN local_day = CAST($5 AS TEXT) THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN local_day = CAST($5 AS TEXT) THEN count ELSE 0 END), 0), "
    "COALESCE(SUM(amount), 0), COALESCE(SUM(count), 0) "
    "FROM fee_payment_totals WHERE school_id = $1 AND local_day >= $6 AND local_day <= $7 AND status = 'completed'";

constexpr const char* kPaymentColumns =
    "SELECT p.id, p.reference, p.amount, p.method, p.status, p.paid_at, p.created_at, p.payer, p.external_reference, "
    "p.registration_id, s.lastname, s.firstname, c.full_name, s.id_number "
    "FROM fee_payments p JOIN registrations r ON r.id = p.registration_id JOIN students s ON s.id = r.student_id "
    "JOIN classrooms c ON c.id = r.classroom_id ";

bool isDeskMethod(const std::string& m) {
    for (auto d : kDeskMethods)
        if (m == d) return true;
    return false;
}

json::object paymentRow(const store::Row& r, const std::string& tz) {
    auto method = r.text(3), status = r.text(4);
    return json::object{
        {"id", json::id(r.integer(0))},
        {"reference", r.text(1)},
        {"amount", r.integer(2)},
        {"method", method},
        {"methodLabel", methodLabel(method)},
        {"status", status},
        {"statusLabel", statusLabel(status)},
        {"paidAt", r.isNull(5) ? json::value(nullptr) : json::value(localDateTime(tz, r.integer(5)))},
        {"createdAt", localDateTime(tz, r.integer(6))},
        {"payer", json::textOrNull(r.optText(7))},
        {"externalReference", json::textOrNull(r.optText(8))},
        {"registrationId", json::id(r.integer(9))},
        {"student", json::object{{"fullname", r.text(10) + " " + r.text(11)}, {"idNumber", r.text(13)}}},
        {"classroom", json::object{{"fullName", r.text(12)}}}};
}

// Reads the caller's flag, `middle` (parts 1 and 2) and the year in one statement; the year asked is
// the last parameter. A malformed `yearId` reads the year in progress here and is refused by
// `yearOfRead`, at the moment `yearOf` would refuse it.
store::Result callerRead(http::Context& ctx, const char* middle, store::Params params) {
    std::optional<std::int64_t> asked;
    try {
        asked = ctx.queryId("yearId");
    } catch (const ApiError&) {
    }
    std::string sql = std::string(kCallerFlag) + middle;
    if (asked) {
        params.push_back(*asked);
        std::string year = kAskedYear;
        year.replace(year.find("$Y"), 2, "$" + std::to_string(params.size()));
        sql += year;
    } else {
        sql += kYearInProgress;
    }
    sql += kCallerOrder;
    return ctx.db.query(sql, params);
}

bool callerIsAdmin(http::Context& ctx, const store::Result& read) {
    bool admin = false;
    for (const auto& r : read.rows)
        if (r.integer(0) == 0) admin = r.integer(1) != 0;
    ctx.adminMemo = admin;
    return admin;
}

// The year of the request (part 3 of the read), refused as `yearOf` refuses it.
std::int64_t yearOfRead(http::Context& ctx, const store::Result& read) {
    auto asked = ctx.queryId("yearId");
    for (const auto& r : read.rows)
        if (r.integer(0) == 3) return r.integer(3);
    if (asked) throw unprocessable("Année scolaire introuvable.", "yearId");
    throw conflict("Aucune année scolaire n'est définie.");
}

// Records a payment of a registration whose year (`startYear`, `endYear`) and school zone the caller
// has read already.
Recorded recordPaymentIn(store::Connection& db, const RegistrationRef& reg, std::int64_t startYear, std::int64_t endYear,
                         const std::string& tz, std::int64_t amount, const std::string& method, const std::string& status,
                         const std::optional<std::string>& payer, const std::optional<std::string>& external,
                         std::int64_t cashierId, std::int64_t now) {
    auto seq = nextCounter(db, reg.schoolId, "receipt-" + std::to_string(reg.yearId));
    char ref[48];
    std::snprintf(ref, sizeof ref, "REC-%02lld%02lld-%06lld", static_cast<long long>(startYear % 100),
                  static_cast<long long>(endYear % 100), static_cast<long long>(seq));
    auto day = timeutil::localDate(tz, now);
    store::Param paidAt = status == "completed" ? store::Param{now} : store::Param{nullptr};
    auto id = db.query(kInsertPayment, {reg.schoolId, reg.yearId, reg.id, std::string(ref), amount, method, status,
                                        paidAt, day, store::optText(payer), store::optText(external),
                                        cashierId ? store::Param{cashierId} : store::Param{nullptr}, now})
                  .first()
                  .integer(0);
    db.exec(kBookTotals, {reg.schoolId, reg.yearId, day, status, method, amount, std::int64_t{1}});
    touchPaymentList(db, reg.schoolId, reg.yearId);
    return Recorded{id, ref, tz};
}

// ---------------------------------------------------------------------------------------------

http::Response listMethods(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    json::array methods;
    if (accountingEnabled(ctx.db, schoolId, yearId))
        for (auto m : kDeskMethods) methods.push_back(json::object{{"method", m}, {"label", methodLabel(m)}});
    return http::ok(json::object{{"methods", methods}});
}

http::Response createPayment(http::Context& ctx) {
    // The registration row is locked as it is read, so that concurrent payments on it run one after
    // the other (SQLite writers are serialised by the transaction itself).
    auto reg = findRegistration(ctx.db, ctx.idParam("r"), /*forUpdate=*/true);
    if (!reg) throw notFound("Inscription introuvable.");
    // Everything else the payment needs is read after the lock, so that the amount paid is final.
    auto read = ctx.db.query(kPaymentContext, {reg->schoolId, reg->yearId, reg->classroomId, reg->id, reg->studentId,
                                               reg->classroomId, ctx.userId()});
    std::optional<store::Row> facts;
    access::RoleSet roles = 0;
    for (const auto& r : read.rows) {
        if (r.integer(0) == 0) facts = r;
        else if (!r.isNull(8)) roles |= access::roleFromCode(r.text(8));
    }
    if (!facts) throw notFound("Inscription introuvable.");
    // The caller's access, as access::requireSchoolRoles decides it (the school exists: it owns the
    // registration).
    bool admin = !facts->isNull(12) && facts->boolean(12);
    ctx.adminMemo = admin;
    if (!admin && !(roles & kPaymentRoles)) throw forbidden("Vous n'avez pas accès à cette école.");
    const auto& b = ctx.body();
    auto amountField = json::optAmount(b, "amount", "Montant");
    if (!amountField) throw unprocessable("Montant requis", "amount");
    auto amount = *amountField;
    if (amount < 1) throw unprocessable("Le montant doit etre superieur a 0", "amount");
    auto method = json::optString(b, "method").value_or("");
    if (method.empty()) throw unprocessable("Methode de paiement requise", "method");
    if (reg->status != "active") throw conflict("Cette inscription n'est plus active : aucun paiement n'est possible.");
    if (facts->isNull(3) || !facts->boolean(3))
        throw unprocessable("Le suivi comptable n'est pas activé pour cette année : activez « Suivi comptable » "
                            "dans Paramètres > Inscriptions pour encaisser les scolarités.", "method");
    if (!isDeskMethod(method)) throw unprocessable("Méthode de paiement non proposée : " + method + ".", "method");
    auto payer = json::optString(b, "payer");
    if (payer && payer->empty()) payer.reset();
    auto external = json::optString(b, "reference");
    if (external && external->empty()) external.reset();
    if ((payer && payer->size() > 120) || (external && external->size() > 120))
        throw unprocessable("Le payeur et la référence font 120 caractères au plus.");
    auto before = balanceFrom(facts->isNull(4) ? 0 : facts->integer(4), facts->isNull(5) ? 0 : facts->integer(5),
                              facts->integer(6));
    if (before.fees > 0 && amount > before.remaining)
        throw unprocessable("Le montant dépasse le reste à payer (" + money::fcfa(std::max<std::int64_t>(0, before.remaining)) +
                            ").", "amount");
    // Without fees nothing bounds the payments but this: what a registration has paid stays one amount.
    if (before.totalPaid + amount > json::kMaxAmount)
        throw unprocessable(
            "Le total payé pour cette inscription ne peut pas dépasser " + money::fcfa(json::kMaxAmount) + ".", "amount");
    auto timezone = facts->isNull(7) ? std::string("Africa/Porto-Novo") : facts->text(7);
    auto p = recordPaymentIn(ctx.db, *reg, facts->integer(1), facts->integer(2), timezone, amount, method, "completed",
                             payer, external, ctx.userId(), ctx.now);
    auto lastname = facts->optText(8).value_or(""), firstname = facts->optText(9).value_or("");
    auto idNumber = facts->optText(10).value_or(""), classroomName = facts->optText(11).value_or("");
    // The parents hear of it.
    for (const auto& parent : ctx.db.query(kParents, {reg->studentId}).rows)
        core::notifyUser(ctx.db, parent.integer(0), "student_payment", "Paiement de scolarité reçu",
                         "Paiement de " + money::fcfa(amount) + " reçu pour " + firstname + " " + lastname +
                             " (reçu " + p.reference + ").",
                         std::nullopt, ctx.now);
    auto createdAt = localDateTime(p.timezone, ctx.now);
    json::object payment{
        {"id", json::id(p.id)},
        {"reference", p.reference},
        {"amount", amount},
        {"method", method},
        {"methodLabel", methodLabel(method)},
        {"status", "completed"},
        {"statusLabel", statusLabel("completed")},
        {"paidAt", createdAt},
        {"createdAt", createdAt},
        {"payer", json::textOrNull(payer)},
        {"externalReference", json::textOrNull(external)},
        {"registrationId", json::id(reg->id)},
        {"student", json::object{{"fullname", lastname + " " + firstname}, {"idNumber", idNumber}}},
        {"classroom", json::object{{"fullName", classroomName}}}};
    // The new balance follows from the one read under the lock; the payment history is read with
    // the registration's summary.
    auto after = balanceFrom(before.registrationFee, before.tuitionFee, before.totalPaid + amount);
    return http::created(json::object{{"payment", std::move(payment)}, {"summary", balanceJson(after)}});
}

// ---------------------------------------------------------------------------------------------
// Lists.

struct PaymentFilter {
    std::string where;
    store::Params params;
    bool narrowed = false;  // a search: counts come from the rows, not the running totals
    std::optional<std::string> status, method;
};

PaymentFilter paymentFilter(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId) {
    PaymentFilter f;
    auto add = [&](const std::string& clause, store::Param v) {
        f.params.push_back(std::move(v));
        auto n = "$" + std::to_string(f.params.size());
        std::string c = clause;
        for (auto pos = c.find("$?"); pos != std::string::npos; pos = c.find("$?")) c.replace(pos, 2, n);
        f.where += (f.where.empty() ? "" : " AND ") + c;
    };
    auto raw = json::trim(ctx.query("search").value_or(""));
    auto search = pedagogy::searchFold(raw);
    if (!search.empty()) {
        // A student's names, matriculation or Educmaster number, or the exact receipt number. The
        // matching registrations are joined in the statement (however many there are), so that their
        // payments are read from the registration index.
        std::string upper;
        for (char ch : raw) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto byRef = ctx.db.one(kPaymentByReference, {schoolId, yearId, upper});
        auto param = [&](store::Param v) {
            f.params.push_back(std::move(v));
            return "$" + std::to_string(f.params.size());
        };
        std::string cond = kMatchingRegistrations;
        for (auto [mark, value] : {std::pair<const char*, store::Param>{"$S", schoolId}, {"$Y", yearId},
                                   {"$P", store::likeContains(search)}}) {
            auto n = param(value);
            cond.replace(cond.find(mark), 2, n);
        }
        if (byRef) cond += " OR p.id = " + param(byRef->integer(0));
        f.where = "(" + cond + ")";
        f.narrowed = true;
    } else {
        add("p.school_id = $?", schoolId);
        add("p.year_id = $?", yearId);
    }
    f.status = paging::choice(ctx, "status", {"completed", "pending", "failed", "refunded"});
    if (f.status) add("p.status = $?", *f.status);
    f.method =
        paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo", "fedapay", "kkiapay", "payplus"});
    if (f.method) add("p.method = $?", *f.method);
    return f;
}

// Figures from the running totals: the count of the list's filter, the year's takings and pending
// payments, and (for the desk) the takings of the school-local day and month.
struct Figures {
    std::int64_t listCount = 0, completedAmount = 0, completedCount = 0, pendingCount = 0;
    std::int64_t dayAmount = 0, dayCount = 0, monthAmount = 0, monthCount = 0;
    std::int64_t listRevision = 0;  // read in the same statement as the counts
};

// Parameters of the figures: school, year, the list's status and method; with `today` (school-local),
// the day and the month's bounds, for the desk.
store::Params figureParams(std::int64_t schoolId, std::int64_t yearId, const PaymentFilter& f,
                           const std::optional<std::string>& today) {
    store::Params p{schoolId, yearId, store::optText(f.status), store::optText(f.method)};
    if (today) {
        auto month = today->substr(0, 7);
        p.insert(p.end(), {*today, month + "-01", month + "-31"});
    }
    return p;
}

// The figures among the rows of parts 0 to 2.
Figures figuresFrom(const store::Result& rows) {
    Figures out;
    for (const auto& r : rows.rows) {
        auto part = r.integer(0);
        if (part == 2) {
            out.listRevision = r.integer(1);
        } else if (part == 0) {
            out.listCount = r.integer(1);
            out.completedAmount = r.integer(2);
            out.completedCount = r.integer(3);
            out.pendingCount = r.integer(4);
        } else if (part == 1) {
            out.dayAmount = r.integer(1);
            out.dayCount = r.integer(2);
            out.monthAmount = r.integer(3);
            out.monthCount = r.integer(4);
        }
    }
    return out;
}

// `today`: the school-local date, when the desk's day and month are wanted too.
Figures figuresOf(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, const PaymentFilter& f,
                  const std::optional<std::string>& today) {
    return figuresFrom(db.query(today ? kDeskFigures : std::string(kYearFigures), figureParams(schoolId, yearId, f, today)));
}

// The select of a page's ids, newest first: `where` and its parameters, then the start's key when
// the page starts from a kept row, the page size and what is left to skip (added to `params`). With
// `guard`, the page is read only while that condition holds.
std::string pageIdsSelect(const std::string& where, store::Params& params, const PageStart& start, std::int64_t limit,
                          const std::string& guard = {}) {
    auto sql = "SELECT p.id, p.created_at FROM fee_payments p WHERE " + where;
    if (start.createdAt) {
        params.push_back(*start.createdAt);
        params.push_back(*start.id);
        sql += " AND (p.created_at, p.id) <= ($" + std::to_string(params.size() - 1) + ", $" +
               std::to_string(params.size()) + ")";
    }
    params.push_back(limit);
    params.push_back(start.offset);
    auto limitParam = "$" + std::to_string(params.size() - 1);
    return sql + " ORDER BY p.created_at DESC, p.id DESC LIMIT " +
           (guard.empty() ? limitParam : "CASE WHEN " + guard + " THEN CAST(" + limitParam + " AS BIGINT) ELSE 0 END") +
           " OFFSET $" + std::to_string(params.size());
}

// `where` with its parameters $1, $2... renumbered after `by` others.
std::string shiftParams(const std::string& where, std::size_t by) {
    std::string out;
    for (std::size_t i = 0; i < where.size();) {
        if (where[i] == '$' && i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1]))) {
            std::size_t end = i + 1;
            while (end < where.size() && std::isdigit(static_cast<unsigned char>(where[end]))) ++end;
            out += "$" + std::to_string(std::stoul(where.substr(i + 1, end - i - 1)) + by);
            i = end;
        } else {
            out += where[i++];
        }
    }
    return out;
}

struct PageIds {
    std::vector<std::int64_t> ids;
    std::int64_t firstCreatedAt = 0;
};

PageIds readPageIds(store::Connection& db, const std::string& where, store::Params params, const PageStart& start,
                    std::int64_t limit) {
    PageIds out;
    auto sql = pageIdsSelect(where, params, start, limit);
    for (const auto& r : db.query(sql, params).rows) {
        if (out.ids.empty()) out.firstCreatedAt = r.integer(1);
        out.ids.push_back(r.integer(0));
    }
    return out;
}

// `today` (school-local): the desk also wants its takings, read with the count.
json::object paymentPage(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const std::string& tz,
                         Figures* figures = nullptr, const std::optional<std::string>& today = std::nullopt) {
    auto page = paging::read(ctx, 20, 100);
    auto f = paymentFilter(ctx, schoolId, yearId);
    std::int64_t total;
    Figures fig;
    PageIds ids;
    PaymentListKey list{schoolId, yearId, f.status, f.method};
    PageStart start;
    start.listOffset = start.offset = page.offset();
    if (f.narrowed) {
        // The count (part 4), the page's ids and, for the desk, its figures, in one statement.
        store::Params p;
        std::string sql, where = f.where;
        if (figures) {
            p = figureParams(schoolId, yearId, f, today);
            where = shiftParams(f.where, p.size());
            sql = (today ? kDeskFigures : std::string(kYearFigures)) + " UNION ALL ";
        }
        p.insert(p.end(), f.params.begin(), f.params.end());
        sql += "SELECT 4, COUNT(*), 0, 0, 0 FROM fee_payments p WHERE " + where +
               " UNION ALL SELECT 3, page.id, page.created_at, 0, 0 FROM (" + pageIdsSelect(where, p, start, page.limit) +
               ") page ORDER BY 1, 3 DESC, 2 DESC";
        auto rows = ctx.db.query(sql, p);
        if (figures) fig = figuresFrom(rows);
        total = 0;
        for (const auto& r : rows.rows) {
            if (r.integer(0) == 4) total = r.integer(1);
            if (r.integer(0) == 3) {
                if (ids.ids.empty()) ids.firstCreatedAt = r.integer(2);
                ids.ids.push_back(r.integer(1));
            }
        }
    } else {
        // Without a search the running totals give the count, read in one statement with the list's
        // revision and the page's ids. A deep page starts from a row kept from an earlier read near
        // it, taken under the revision kept; when the statement shows another revision, the page is
        // read again from what holds for the revision read.
        if (page.offset() > 0) start = peekPageStart(list, page.offset());
        auto p = figureParams(schoolId, yearId, f, today);
        std::string where = "p.school_id = $1 AND p.year_id = $2";
        if (f.status) where += " AND p.status = $3";
        if (f.method) where += " AND p.method = $4";
        // A page past the end reads no row: its limit is 0, which both engines answer before the
        // index is read.
        p.push_back(page.offset());
        auto guard = "CAST($" + std::to_string(p.size()) + " AS BIGINT) < " + kListCount;
        auto sql = (today ? kDeskFigures : std::string(kYearFigures)) + " UNION ALL SELECT 3, page.id, page.created_at, 0, 0 FROM (" +
                   pageIdsSelect(where, p, start, page.limit, guard) + ") page ORDER BY 1, 3 DESC, 2 DESC";
        auto rows = ctx.db.query(sql, p);
        fig = figuresFrom(rows);
        for (const auto& r : rows.rows)
            if (r.integer(0) == 3) {
                if (ids.ids.empty()) ids.firstCreatedAt = r.integer(2);
                ids.ids.push_back(r.integer(1));
            }
        total = fig.listCount;
        if (page.offset() >= total) {
            ids = {};
        } else if (start.createdAt && start.revision != fig.listRevision) {
            start = findPageStart(list, fig.listRevision, page.offset());
            ids = readPageIds(ctx.db, f.where, f.params, start, page.limit);
        }
        start.revision = fig.listRevision;
    }
    if (figures) *figures = fig;
    json::array items;
    if (!ids.ids.empty()) {
        if (!f.narrowed) keepPageStart(list, start, ids.firstCreatedAt, ids.ids.front());
        // The page was chosen on the payments index alone; its rows are read by id.
        store::Params idParams;
        std::string in;
        for (auto id : ids.ids) {
            idParams.push_back(id);
            in += (in.empty() ? "$" : ", $") + std::to_string(idParams.size());
        }
        auto rows = ctx.db.query(std::string(kPaymentColumns) + "WHERE p.id IN (" + in +
                                     ") ORDER BY p.created_at DESC, p.id DESC",
                                 idParams);
        for (const auto& r : rows.rows) items.push_back(paymentRow(r, tz));
    }
    return paging::answer(std::move(items), total, page);
}

http::Response listSchoolPayments(http::Context& ctx) {
    auto schoolId = ctx.idParam("s");
    // Access as `access::requireSchoolRoles` decides it, the school's zone and the year, in one read.
    auto read = callerRead(ctx, kSchoolOfList, {ctx.userId(), schoolId});
    bool admin = callerIsAdmin(ctx, read);
    access::RoleSet roles = 0;
    std::optional<std::string> tz;
    for (const auto& r : read.rows) {
        if (r.integer(0) == 1 && !r.isNull(6)) roles |= access::roleFromCode(r.text(6));
        if (r.integer(0) == 2) tz = r.text(5);
    }
    if (!admin && !(roles & kPaymentListRoles)) throw forbidden("Vous n'avez pas accès à cette école.");
    if (!tz) throw notFound("École introuvable.");
    auto yearId = yearOfRead(ctx, read);
    return http::ok(paymentPage(ctx, schoolId, yearId, *tz));
}

// The desk's takings: completed payments of the school on the school-local day and month, and of the
// academic year, with the pending ones of the year; the list filters play no part.
json::object takings(const Figures& f) {
    return json::object{{"today", json::object{{"amount", f.dayAmount}, {"count", f.dayCount}}},
                        {"month", json::object{{"amount", f.monthAmount}, {"count", f.monthCount}}},
                        {"year", json::object{{"amount", f.completedAmount}, {"count", f.completedCount}}},
                        {"pendingCount", f.pendingCount}};
}

// The desk answers for the asked school when the caller works its desk there, else for his first
// desk school; `hasAccess` is false when he has none.
http::Response cashierPayments(http::Context& ctx) {
    auto userId = ctx.userId();
    struct DeskSchool {
        std::int64_t id;
        std::string name, timezone;
        access::RoleSet roles = 0;
    };
    // The caller's schools in membership order, each with his roles there, and the year, in one read.
    std::vector<DeskSchool> mine;
    auto read = callerRead(ctx, kDeskSchools, {userId});
    bool admin = callerIsAdmin(ctx, read);
    for (const auto& r : read.rows) {
        auto part = r.integer(0);
        if (part != (admin ? 2 : 1)) continue;
        auto it = std::find_if(mine.begin(), mine.end(), [&](const DeskSchool& d) { return d.id == r.integer(3); });
        if (it == mine.end()) it = mine.insert(mine.end(), DeskSchool{r.integer(3), r.text(4), r.text(5)});
        if (!admin && !r.isNull(6)) it->roles |= access::roleFromCode(r.text(6));
    }
    json::array available;
    std::vector<DeskSchool> schools;
    for (auto& d : mine)
        if (admin || (d.roles & kPaymentListRoles)) {
            available.push_back(json::object{{"id", json::id(d.id)}, {"name", d.name}});
            schools.push_back(std::move(d));
        }
    if (schools.empty())
        return http::ok(json::object{{"hasAccess", false},
                                     {"message", "Vous n'avez pas accès à la caisse des scolarités."},
                                     {"school", nullptr},
                                     {"availableSchools", available},
                                     {"items", json::array{}},
                                     {"view", json::object{{"currentPage", 1}, {"totalPages", 0}, {"totalItems", 0}}}});
    auto served = schools.front();
    if (auto asked = ctx.queryId("schoolId"))
        for (const auto& s : schools)
            if (s.id == *asked) served = s;
    // The served school is one where the read found the caller's desk roles (or he is an
    // administrator): the access is decided.
    auto yearId = yearOfRead(ctx, read);
    const auto& tz = served.timezone;
    Figures figures;
    auto answer = paymentPage(ctx, served.id, yearId, tz, &figures, timeutil::localDate(tz, ctx.now));
    answer["hasAccess"] = true;
    answer["message"] = "";
    answer["school"] = json::object{{"id", json::id(served.id)}, {"name", served.name}, {"timezone", served.timezone}};
    answer["availableSchools"] = available;
    answer["yearId"] = json::id(yearId);
    answer["stats"] = takings(figures);
    return http::ok(answer);
}

// ---------------------------------------------------------------------------------------------
// Receipt.

http::Response receipt(http::Context& ctx) {
    auto p = ctx.db.one("SELECT id, school_id, registration_id, status FROM fee_payments WHERE id = $1",
                        {ctx.idParam("id")});
    if (!p) throw notFound("Paiement introuvable.");
    if (p->text(3) != "completed") throw conflict("Reçu disponible uniquement pour un paiement confirmé.");
    auto reg = *findRegistration(ctx.db, p->integer(2));
    auto row = *ctx.db.one(std::string(kPaymentColumns) + "WHERE p.id = $1", {p->integer(0)});
    auto school = *ctx.db.one("SELECT name, phone1, address, city, email, timezone FROM schools WHERE id = $1",
                              {reg.schoolId});
    auto tz = school.text(5);
    auto year = ctx.db.one("SELECT label FROM academic_years WHERE id = $1", {reg.yearId});
    auto cashier = ctx.db.one("SELECT u.firstname, u.lastname FROM fee_payments p JOIN users u ON u.id = p.cashier_id "
                              "WHERE p.id = $1",
                              {p->integer(0)});
    auto after = balanceOf(ctx.db, reg, p->integer(0));
    auto amount = row.integer(2);

    pdf::Document doc;
    doc.title(school.text(0));
    std::string contact = school.text(2);
    if (!school.text(3).empty()) contact += (contact.empty() ? "" : ", ") + school.text(3);
    if (!school.text(1).empty()) contact += (contact.empty() ? "" : " · ") + std::string("Tél. ") + school.text(1);
    if (!school.text(4).empty()) contact += (contact.empty() ? "" : " · ") + school.text(4);
    if (!contact.empty()) doc.paragraph(contact);
    doc.space(8);
    doc.heading("Reçu de paiement de scolarité");
    doc.keyValue("Reçu n°", row.text(1));
    doc.keyValue("Date", displayDateTime(tz, row.isNull(5) ? row.integer(6) : row.integer(5)));
    doc.keyValue("Élève", row.text(10) + " " + row.text(11));
    doc.keyValue("Matricule", row.text(13));
    doc.keyValue("Classe", row.text(12));
    doc.keyValue("Année scolaire", year ? year->text(0) : std::string("—"));
    doc.space(4);
    doc.keyValue("Montant", money::fcfa(amount));
    doc.keyValue("Montant en lettres", money::fcfaInWords(amount));
    doc.keyValue("Méthode", methodLabel(row.text(3)));
    if (!row.isNull(8)) doc.keyValue("Référence externe", row.text(8));
    if (!row.isNull(7)) doc.keyValue("Payé par", row.text(7));
    if (cashier) doc.keyValue("Encaissé par", json::trim(cashier->text(0) + " " + cashier->text(1)));
    doc.space(4);
    doc.keyValue("Total dû pour l'année", money::fcfa(after.fees));
    doc.keyValue("Total payé à ce jour", money::fcfa(after.totalPaid));
    doc.keyValue("Reste à payer après ce paiement", money::fcfa(std::max<std::int64_t>(0, after.remaining)));
    doc.space(16);
    doc.paragraph("Ce reçu atteste le paiement ci-dessus. Conservez-le : il vous sera demandé en cas de réclamation.", 9);
    return http::document(doc.finish(), "application/pdf", "recu-" + csv::fileSlug(row.text(1)) + ".pdf");
}

}  // namespace

Recorded recordPayment(store::Connection& db, const RegistrationRef& reg, std::int64_t amount, const std::string& method,
                       const std::string& status, const std::optional<std::string>& payer,
                       const std::optional<std::string>& external, std::int64_t cashierId, std::int64_t now) {
    auto year = db.one("SELECT start_year, end_year FROM academic_years WHERE id = $1", {reg.yearId});
    return recordPaymentIn(db, reg, year->integer(0), year->integer(1), core::schoolTimezone(db, reg.schoolId), amount,
                           method, status, payer, external, cashierId, now);
}

void registerPaymentRoutes(http::Router& r) {
    r.get("/api/schools/{s}/payment-methods", http::schoolRoles("s", kPaymentRoles | access::FinanceRoles), listMethods);
    // The payment routes read the caller's roles in the same statement as their data.
    r.post("/api/registrations/{r}/payments",
           http::fusedRoles(kPaymentRoles, "in the registration's school, read with the registration locked"),
           createPayment);
    // Kept until the next commit, 10 s at most: the desk's takings of "today" follow midnight that late.
    const http::RouteOptions keptList{.cacheSeconds = 10};
    r.get("/api/schools/{s}/payments", http::fusedRoles(kPaymentListRoles, "in the school of the path"),
          listSchoolPayments, keptList);
    r.get("/api/cashier/payments",
          http::fusedRoles(kPaymentListRoles, "the caller's desk schools; none answers hasAccess false"),
          cashierPayments, keptList);
    const auto payment = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM fee_payments WHERE id = $1", id);
        },
        "Paiement introuvable.", kPaymentListRoles | kRegistrationReadRoles);
    r.get("/api/payments/{id}/receipt", payment, receipt);
}

}  // namespace norbela::enrolment
