// The HR operations that change what a person receives on his monthly pay statement: down payments
// on a month's pay (accomptes), salary advances (avances), staff loans (prêts), withholdings on salary
// (oppositions) and bonuses (primes). One table holds the five kinds; a table of settings says what
// differs. The first four become deduction sources of the pay statements, the bonuses bonuses of a
// month; accomptes, avances and prêts also take their money out of a treasury account
// (hr_disbursements), given back when they are cancelled.
#include <array>

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "http/paging.hpp"
#include "payroll/internal.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// What differs between the five kinds.
struct Kind {
    // The kind as stored in hr_operations.kind; every query of a kind passes it as $2, so a list,
    // a cancel or an access check never sees records of another kind.
    const char* code;        // hr_operations.kind and the path segment's singular
    const char* path;        // "accomptes"
    // Stored by book at creation; the list's status filter accepts only this value or "cancelled".
    const char* openStatus;  // status at creation: "paid" or "active"
    // Shown for any status other than "cancelled".
    const char* openLabel;   // "Payé", "Payée", "Active"...
    const char* cancelledLabel;
    // Answered by cancel when no record of this kind has the id, and given to the cancel route's
    // record access rule.
    const char* missing;  // 404 text
    // The message of create; `cancelled` below is the message of cancel.
    const char* created;  // answers
    const char* cancelled;
    // True for accompte, avance and pret. For these, readRequest requires a treasury account and a
    // date, the list shows them, book adds a hr_disbursements row, and cancel marks that row
    // cancelled.
    bool disburses;  // takes money out of a treasury account
};
// The index of each kind is the template argument of registerKind and schoolOfKind: 0 accompte, 1
// avance, 2 pret, 3 opposition, 4 prime.
constexpr std::array<Kind, 5> kKinds{{
    {"accompte", "accomptes", "paid", "Payé", "Annulé", "Accompte introuvable.", "Accompte enregistré.",
     "Accompte annulé.", true},
    {"avance", "avances", "paid", "Payée", "Annulée", "Avance introuvable.", "Avance enregistrée.", "Avance annulée.",
     true},
    {"pret", "prets", "paid", "Payé", "Annulé", "Prêt introuvable.", "Prêt enregistré.", "Prêt annulé.", true},
    {"opposition", "oppositions", "active", "Active", "Levée", "Opposition introuvable.", "Opposition enregistrée.",
     "Opposition levée.", false},
    {"prime", "primes", "active", "Active", "Annulée", "Prime introuvable.", "Prime enregistrée.", "Prime annulée.",
     false},
}};

const char* const kMonthNames[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                   "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

// The operations of a kind in a year, with the beneficiary's name ($4: search, lower-cased, or '').
constexpr const char* kSelect =
    "SELECT o.id, o.amount, o.status, o.op_date, o.month, o.year, o.instalments, o.instalment_amount, "
    "o.opposition_type, o.reason, o.is_taxable, o.treasury_account_id, o.observations, o.created_at, "
    "o.membership_id, o.employee_id, COALESCE(u.firstname, e.firstname, ''), COALESCE(u.lastname, e.lastname, ''), "
    "o.cancellation_reason FROM hr_operations o LEFT JOIN memberships m ON m.id = o.membership_id "
    "LEFT JOIN users u ON u.id = m.user_id LEFT JOIN employees e ON e.id = o.employee_id ";
// An empty $4 means no name filter. Otherwise the search text must appear anywhere in the
// lower-cased "first last" name, which is why list lower-cases it. An empty $5 keeps every status.
constexpr const char* kFilter =
    "WHERE o.school_id = $1 AND o.kind = $2 AND o.academic_year_id = $3 AND (CAST($4 AS TEXT) = '' OR "
    "LOWER(COALESCE(u.firstname, e.firstname, '') || ' ' || COALESCE(u.lastname, e.lastname, '')) LIKE "
    "'%' || CAST($4 AS TEXT) || '%') AND (CAST($5 AS TEXT) = '' OR o.status = CAST($5 AS TEXT)) ";
// Newest first. The id orders operations created at the same instant, so the order between pages
// stays fixed.
const std::string kPage = std::string(kSelect) + kFilter + "ORDER BY o.created_at DESC, o.id DESC LIMIT $6 OFFSET $7";
// Shares kFilter and its $1 to $5 with kPage, so the total counts exactly the rows the pages walk
// through.
const std::string kCount =
    std::string("SELECT COUNT(*) FROM hr_operations o LEFT JOIN memberships m ON m.id = o.membership_id "
                "LEFT JOIN users u ON u.id = m.user_id LEFT JOIN employees e ON e.id = o.employee_id ") +
    kFilter;
// The year's figures of a kind: what was not cancelled (sum and count) and what was.
constexpr const char* kSummary =
    "SELECT COALESCE(SUM(CASE WHEN status <> 'cancelled' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status <> 'cancelled' THEN 1 ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN status = 'cancelled' THEN 1 ELSE 0 END), 0) "
    "FROM hr_operations WHERE school_id = $1 AND kind = $2 AND academic_year_id = $3";
// Only one of deduction_source_id ($18) and bonus_id ($19) is set: a prime links to a bonus, every
// other kind to a deduction source.
constexpr const char* kInsert =
    "INSERT INTO hr_operations (school_id, academic_year_id, kind, membership_id, employee_id, amount, status, op_date, "
    "month, year, instalments, instalment_amount, opposition_type, reason, is_taxable, treasury_account_id, "
    "observations, deduction_source_id, bonus_id, created_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
    "$10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21) RETURNING id";
// instalment is null for an accompte, an avance and a ponctuel opposition. recurring is 1 only for
// a recurrent opposition.
constexpr const char* kInsertSource =
    "INSERT INTO payroll_deduction_sources (school_id, membership_id, employee_id, type, label, total_amount, "
    "instalment, first_year, first_month, recurring, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
    "RETURNING id";
constexpr const char* kInsertBonus =
    "INSERT INTO payroll_bonuses (school_id, membership_id, employee_id, year, month, amount, taxable, label, "
    "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id";
// One row per disbursing operation, with the operation's amount and date; kCancelDisbursement
// later marks the operation's booked rows cancelled.
constexpr const char* kInsertDisbursement =
    "INSERT INTO hr_disbursements (school_id, operation_id, treasury_account_id, amount, paid_on, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6)";
// Used with lockForUpdate in readRequest to hold the employee's row while the operation is checked
// and written; kLockMembership does the same for a teacher.
constexpr const char* kLockEmployee = "SELECT id FROM employees WHERE id = $1";
constexpr const char* kLockMembership = "SELECT id FROM memberships WHERE id = $1";
// Finds nothing for an id of another kind, so a cancel route reaches only records of its own kind.
constexpr const char* kSchoolOf = "SELECT school_id FROM hr_operations WHERE id = $1 AND kind = $2";
// Columns read by cancel: 0 id, 1 status, 2 source, 3 bonus, 4 school, 5 membership, 6 employee, 7
// year, 8 month, 9 amount, 10 taxable, 11 opposition type, which is '' when null.
constexpr const char* kLockOperation =
    "SELECT id, status, deduction_source_id, bonus_id, school_id, membership_id, employee_id, year, month, amount, "
    "is_taxable, COALESCE(opposition_type, '') FROM hr_operations WHERE id = $1 AND kind = $2";
// What validated (or paid) statements already took from a source.
constexpr const char* kDeducted =
    "SELECT 1 FROM payroll_line_deductions ld JOIN payroll_lines l ON l.id = ld.line_id "
    "JOIN payroll_statements s ON s.id = l.statement_id WHERE ld.source_id = $1 AND ld.amount > 0 "
    "AND s.status IN ('validated', 'in_progress', 'paid')";
// The line of a person on a live statement of a month ($4 membership, $5 employee; one is null).
constexpr const char* kMonthLine =
    "SELECT l.id, s.status FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id "
    "WHERE s.school_id = $1 AND s.year = $2 AND s.month = $3 AND s.status <> 'cancelled' "
    "AND (l.membership_id = $4 OR l.employee_id = $5)";
// The draft lines that carry a deduction from the source. cancel deletes each deduction, then
// recomputes the line.
constexpr const char* kDraftLinesOf =
    "SELECT ld.line_id FROM payroll_line_deductions ld JOIN payroll_lines l ON l.id = ld.line_id "
    "JOIN payroll_statements s ON s.id = l.statement_id WHERE ld.source_id = $1 AND s.status = 'draft'";
// Deletes only this source's deduction; the line's other deductions stay.
constexpr const char* kDropDraftDeduction = "DELETE FROM payroll_line_deductions WHERE line_id = $1 AND source_id = $2";
// $3 is the amount for a taxable bonus and 0 otherwise, so only a taxable bonus lowers the taxable
// total.
constexpr const char* kDraftBonusOff =
    "UPDATE payroll_lines SET bonus_amount = bonus_amount - $2, taxable_bonus_amount = taxable_bonus_amount - $3 "
    "WHERE id = $1";
// The status condition makes a second cancel change no row; cancel turns that into a conflict.
constexpr const char* kCancel =
    "UPDATE hr_operations SET status = 'cancelled', cancellation_reason = $2, cancelled_at = $3, cancelled_by = $4 "
    "WHERE id = $1 AND status <> 'cancelled'";
constexpr const char* kCancelSource = "UPDATE payroll_deduction_sources SET status = 'cancelled' WHERE id = $1";
constexpr const char* kCancelBonus = "UPDATE payroll_bonuses SET status = 'cancelled' WHERE id = $1";
// Only booked rows change, so an already cancelled disbursement keeps its first cancellation time.
constexpr const char* kCancelDisbursement =
    "UPDATE hr_disbursements SET status = 'cancelled', cancelled_at = $2 WHERE operation_id = $1 AND status = 'booked'";

// seedHrDemo stops on any row, so a school that already has an operation gets no demo data.
constexpr const char* kHasOperation = "SELECT 1 FROM hr_operations WHERE school_id = $1";
constexpr const char* kDemoEmployee = "SELECT id FROM employees WHERE school_id = $1 AND lastname = $2";
constexpr const char* kDemoTreasury = "SELECT id FROM operation_accounts WHERE category = 'treasury' AND code = '571'";

// Looks through the five kinds. An unknown code throws, and the only callers in this file pass
// literal codes.
const Kind& kindOf(std::string_view code) {
    for (const auto& k : kKinds)
        if (code == k.code) return k;
    throw std::logic_error("unknown HR operation kind");
}

// A null column becomes JSON null instead of a number.
json::value optInt(const store::Row& r, std::size_t i) { return r.isNull(i) ? json::value(nullptr) : json::value(r.integer(i)); }

// Builds the list entry from a kSelect row: common fields for every kind, then the fields of this
// kind.
json::object operationJson(store::Connection& db, const Kind& k, const store::Row& r) {
    auto status = r.text(2);
    bool cancelled = status == "cancelled";
    // A non-null membership (column 14) marks a teacher. Otherwise the beneficiary is the employee
    // in column 15.
    bool teacher = !r.isNull(14);
    // The names come from the teacher's user or from the employee, each '' when missing, and are
    // joined with a space that is then trimmed.
    auto name = json::trim(r.text(16) + " " + r.text(17));
    json::object o{{"id", json::id(r.integer(0))},
                   {"beneficiary", json::object{{"type", teacher ? "teacher" : "employee"},
                                                {"id", json::id(teacher ? r.integer(14) : r.integer(15))},
                                                {"name", name},
                                                {"typeLabel", teacher ? "Enseignant" : "Employé"},
                                                {"typeColor", teacher ? "blue" : "violet"}}},
                   {"amount", r.integer(1)},
                   {"status", status},
                   {"statusLabel", cancelled ? k.cancelledLabel : k.openLabel},
                   {"statusColor", cancelled ? "rose" : "emerald"},
                   {"observations", json::textOrNull(r.optText(12))},
                   {"cancellationReason", json::textOrNull(r.optText(18))},
                   {"createdAt", json::isoTime(r.integer(13))}};
    // Copied into a std::string so that == below compares the text and not two pointers.
    std::string code = k.code;
    // Only disbursing kinds show the payment date and the treasury account.
    if (k.disburses) {
        o["date"] = json::textOrNull(r.optText(3));
        auto account = accountRef(db, r.optInteger(11));
        o["treasuryAccount"] = account;
    }
    // For an accompte or a prime these columns hold the pay month. For a prêt the same columns
    // hold the first repayment month, shown below under other names.
    if (code == "accompte" || code == "prime") {
        o["mois"] = optInt(r, 4);
        o["annee"] = optInt(r, 5);
    }
    if (code == "pret") {
        o["nombreEcheances"] = optInt(r, 6);
        o["montantEcheance"] = optInt(r, 7);
        o["premierPaiementMois"] = optInt(r, 4);
        o["premierPaiementAnnee"] = optInt(r, 5);
    }
    if (code == "opposition") {
        auto type = r.text(8);
        o["type"] = type;
        // Any type other than "recurrent" is shown as ponctuel.
        o["typeLabel"] = type == "recurrent" ? "Récurrent" : "Ponctuel";
        o["typeColor"] = type == "recurrent" ? "violet" : "blue";
    }
    if (code == "prime") {
        o["reason"] = json::textOrNull(r.optText(9));
        o["isTaxable"] = r.boolean(10);
    }
    return o;
}

// Lists one page of a kind for the requested year, or for the current year when yearId is absent,
// 20 per page by default, with the year's summary.
http::Response list(http::Context& ctx, const Kind& k) {
    auto school = ctx.schoolId();
    auto yearParam = ctx.queryId("yearId");
    auto year = yearParam ? staff::yearById(ctx.db, *yearParam) : staff::currentYear(ctx.db);
    auto page = paging::read(ctx, 20);
    // Only the open status or "cancelled" is accepted; without a status every status is listed.
    auto status = paging::choice(ctx, "status", {k.openStatus, "cancelled"}).value_or("");
    // Trimmed and lower-cased to match the LOWER(...) of kFilter.
    auto search = json::lower(json::trim(ctx.query("search").value_or("")));
    json::array items;
    // $1 to $7: school, kind, year, search, status, page size, offset.
    for (const auto& r : ctx.db.query(kPage, {school, std::string(k.code), year.id, search, status, page.limit,
                                              page.offset()}).rows)
        items.push_back(operationJson(ctx.db, k, r));
    // The same five filter values without paging give the total number of matching rows.
    auto total = ctx.db.one(kCount, {school, std::string(k.code), year.id, search, status})->integer(0);
    auto answer = paging::answer(std::move(items), total, page);
    // The summary ignores search and status: it covers the whole year of the kind.
    auto s = ctx.db.one(kSummary, {school, std::string(k.code), year.id});
    answer["year"] = json::object{{"id", json::id(year.id)}, {"label", year.label}};
    answer["summary"] = json::object{{"total", s->integer(0)}, {"count", s->integer(1)}, {"cancelledCount", s->integer(2)}};
    return http::ok(answer);
}

// The fields of a creation, read and checked in the order the forms show their rules.
struct Request {
    // The beneficiary as readBeneficiary resolved him in the school.
    Beneficiary who;
    std::int64_t amount = 0;
    std::optional<std::string> date, oppositionType, reason, observations;
    // account is the treasury account id. instalments and instalmentAmount are set only for a
    // prêt.
    std::optional<std::int64_t> month, year, instalments, instalmentAmount, account;
    bool taxable = false;
};

// A missing month or one outside 1 to 12, such as 13, gives a 422 naming the field.
std::int64_t readMonth(const json::object& b, const char* field) {
    auto m = json::optInteger(b, field);
    if (!m || *m < 1 || *m > 12) throw unprocessable("Choisissez un mois de 1 à 12.", field);
    return *m;
}
// A year outside 2000 to 2100, or a missing one, gives a 422 naming the field.
std::int64_t readYear(const json::object& b, const char* field) {
    auto y = json::optInteger(b, field);
    if (!y || *y < 2000 || *y > 2100) throw unprocessable("Année invalide : de 2000 à 2100.", field);
    return *y;
}

// Reads and checks a creation body for a kind. The first failing check throws a 422 naming its
// field, so the answer reports one error at a time.
Request readRequest(http::Context& ctx, const Kind& k) {
    const auto& b = ctx.body();
    std::string code = k.code;
    Request q;
    // The person is locked while checked: a deactivation waits for this operation, or refuses it first.
    auto type = json::optString(b, "beneficiaryType");
    auto personId = json::optInteger(b, "beneficiaryId");
    // Any type other than "teacher" locks an employee row. If either field is missing nothing is
    // locked, and readBeneficiary reports the missing field.
    if (type && personId) ctx.db.lockForUpdate(*type == "teacher" ? kLockMembership : kLockEmployee, {*personId});
    q.who = readBeneficiary(ctx.db, ctx.schoolId(), b);
    auto amount = json::optAmount(b, "amount", "Montant");
    // A missing, zero or negative amount is refused.
    if (!amount || *amount <= 0) throw unprocessable("Le montant doit être supérieur à 0", "amount");
    q.amount = *amount;
    if (code == "pret") {
        auto n = json::optInteger(b, "nombreEcheances");
        // Between 1 and 120 instalments are accepted.
        if (!n || *n < 1) throw unprocessable("Le nombre d'échéances doit être supérieur à 0", "nombreEcheances");
        if (*n > 120) throw unprocessable("Un prêt se rembourse en 120 échéances au plus.", "nombreEcheances");
        q.instalments = *n;
        // Rounded up: for 100000 in 3 instalments, (100000 + 2) / 3 = 33334, so the instalments
        // cover the whole amount.
        q.instalmentAmount = (q.amount + *n - 1) / *n;
    }
    if (k.disburses) {
        auto account = json::optInteger(b, "treasuryAccountId");
        if (!account) throw unprocessable("Le mode de paiement est requis", "treasuryAccountId");
        // requireAccount refuses an id that is not a treasury account.
        q.account = requireAccount(ctx.db, *account, "treasury", "treasuryAccountId");
        auto date = json::optString(b, "date").value_or("");
        // For example "2026-03-05T10:00:00" becomes "2026-03-05".
        if (date.size() > 10) date = date.substr(0, 10);  // a date-time keeps its date
        if (date.empty()) throw unprocessable("La date est requise.", "date");
        if (!staff::isoDate(date)) throw unprocessable("Date invalide (AAAA-MM-JJ attendu).", "date");
        q.date = date;
    }
    // Month and year are required only for these kinds. An avance takes its month from its date in
    // book, and an opposition from the school's today.
    if (code == "accompte" || code == "prime") {
        q.month = readMonth(b, "mois");
        q.year = readYear(b, "annee");
    } else if (code == "pret") {
        q.month = readMonth(b, "premierPaiementMois");
        q.year = readYear(b, "premierPaiementAnnee");
    }
    if (code == "opposition") {
        // A missing or empty type means ponctuel.
        auto type = json::optString(b, "type").value_or("ponctuel");
        if (type.empty()) type = "ponctuel";
        if (type != "ponctuel" && type != "recurrent")
            throw unprocessable("Type d'opposition inconnu : ponctuel ou récurrent.", "type");
        q.oppositionType = type;
    }
    if (code == "prime") {
        auto reason = json::optString(b, "reason").value_or("");
        // A prime needs a reason of 1 to 500 characters. isTaxable defaults to false.
        if (reason.empty()) throw unprocessable("Le motif de la prime est requis", "reason");
        if (reason.size() > 500) throw unprocessable("Motif : 500 caractères au plus.", "reason");
        q.reason = reason;
        q.taxable = json::optBool(b, "isTaxable").value_or(false);
    }
    q.observations = json::optString(b, "observations");
    // Blank observations are stored as none.
    if (q.observations && q.observations->empty()) q.observations.reset();
    if (q.observations && q.observations->size() > 1000)
        throw unprocessable("Observations : 1000 caractères au plus.", "observations");
    return q;
}

// Records an operation of the year in progress with what the pay statements and the treasury read
// from it; answers its id.
std::int64_t book(store::Connection& db, std::int64_t school, const Kind& k, const Request& q,
                  std::optional<std::int64_t> userId, std::int64_t now) {
    // The operation is always filed under the year in progress, whatever month it names.
    auto year = staff::currentYear(db);
    std::string code = k.code;
    bool teacher = q.who.type == "teacher";
    // The person: a teacher's membership or an employee, the other one null.
    store::Params person{teacher ? q.who.id : std::int64_t{0}, teacher ? std::int64_t{0} : q.who.id};
    if (teacher) person[1] = nullptr;
    else person[0] = nullptr;
    const auto& membership = person[0];
    const auto& employee = person[1];
    // Turns an absent optional value into a null parameter.
    auto opt = [](const std::optional<std::int64_t>& v) { return v ? store::Param{*v} : store::Param{nullptr}; };

    // What the pay statements will read: a deduction source from a month on, or a bonus of a month.
    store::Param source{nullptr}, bonus{nullptr};
    // A prime writes only a bonus for its month and no deduction source.
    if (code == "prime") {
        bonus = db.query(kInsertBonus, {school, membership, employee, *q.year, *q.month, q.amount,
                                            std::int64_t{q.taxable ? 1 : 0}, *q.reason, now})
                    .first()
                    .integer(0);
    } else {
        std::string type, label;
        std::int64_t firstYear = 0, firstMonth = 0, recurring = 0;
        store::Param instalment{nullptr};
        if (code == "accompte") {
            type = "down_payment";
            // The date was checked by isoDate, so the slices are safe. For example "2026-03-05"
            // gives "Accompte du 05/03/2026".
            label = "Accompte du " + q.date->substr(8, 2) + "/" + q.date->substr(5, 2) + "/" + q.date->substr(0, 4);
            // An accompte is deducted from the month the form chose, not from the month of its
            // date.
            firstYear = *q.year;
            firstMonth = *q.month;
        } else if (code == "avance") {
            // Taken back from the statements from the month it was paid in.
            type = "advance";
            label = "Avance du " + q.date->substr(8, 2) + "/" + q.date->substr(5, 2) + "/" + q.date->substr(0, 4);
            // For example the date "2026-03-05" makes 2026 and 3 the first year and month.
            firstYear = std::stoi(q.date->substr(0, 4));
            firstMonth = std::stoi(q.date->substr(5, 2));
        } else if (code == "pret") {
            type = "loan";
            // For example "Prêt du 05/03/2026 en 3 échéances"; with one instalment the word stays
            // singular.
            label = "Prêt du " + q.date->substr(8, 2) + "/" + q.date->substr(5, 2) + "/" + q.date->substr(0, 4) + " en " +
                    std::to_string(*q.instalments) + " échéance" + (*q.instalments > 1 ? "s" : "");
            firstYear = *q.year;
            firstMonth = *q.month;
            // The rounded-up amount is taken each month from the first repayment month.
            instalment = *q.instalmentAmount;
        } else {
            // From the school's month of today: once (ponctuel), or every month until lifted.
            auto today = core::schoolToday(db, school, now);
            type = "opposition";
            recurring = *q.oppositionType == "recurrent" ? 1 : 0;
            label = recurring ? "Opposition récurrente" : "Opposition ponctuelle";
            firstYear = std::stoi(today.substr(0, 4));
            firstMonth = std::stoi(today.substr(5, 2));
            // A recurrent opposition takes its full amount every month. A ponctuel one has no
            // instalment.
            if (recurring) instalment = q.amount;
        }
        // Observations are appended to the label, which is capped at 200 characters.
        if (q.observations) label += " — " + *q.observations;
        if (label.size() > 200) label = label.substr(0, 200);
        source = db.query(kInsertSource, {school, membership, employee, type, label, q.amount, instalment, firstYear,
                                              firstMonth, recurring, now})
                     .first()
                     .integer(0);
    }
    // The kind's record keeps the form's fields together with the source or bonus it created.
    auto id = db.query(kInsert, {school, year.id, code, membership, employee, q.amount, std::string(k.openStatus),
                                     store::optText(q.date), opt(q.month), opt(q.year), opt(q.instalments),
                                     opt(q.instalmentAmount), store::optText(q.oppositionType), store::optText(q.reason),
                                     std::int64_t{q.taxable ? 1 : 0}, opt(q.account), store::optText(q.observations),
                                     source, bonus, userId ? store::Param{*userId} : store::Param{nullptr}, now})
                  .first()
                  .integer(0);
    // Written after the operation because it needs the operation's id. The payment date is the
    // operation's date.
    if (k.disburses) db.exec(kInsertDisbursement, {school, id, *q.account, q.amount, *q.date, now});
    return id;
}

// Checks the body, books the operation, and answers 201 with the new id.
http::Response create(http::Context& ctx, const Kind& k) {
    auto q = readRequest(ctx, k);
    auto id = book(ctx.db, ctx.schoolId(), k, q, ctx.userId(), ctx.now);
    return http::created(json::object{{"message", k.created}, {"id", json::id(id)}});
}

// Cancelling: refused once a validated statement took money from the operation (or paid the bonus),
// except lifting a recurring opposition; a draft statement loses it at once.
http::Response cancel(http::Context& ctx, const Kind& k) {
    // Locks the operation row of this kind, so a second cancel waits here and then finds the
    // status already cancelled.
    auto op = ctx.db.lockForUpdate(kLockOperation, {ctx.idParam("id"), std::string(k.code)});
    if (!op) throw notFound(k.missing);
    auto reason = json::optString(ctx.body(), "cancellationReason").value_or("");
    if (reason.empty()) throw unprocessable("Le motif d'annulation est requis.", "cancellationReason");
    if (reason.size() > 1000) throw unprocessable("Motif : 1000 caractères au plus.", "cancellationReason");
    // Checked before anything is written, so a repeated cancel changes nothing.
    if (op->text(1) == "cancelled") throw conflict("Cette opération est déjà annulée.");
    auto id = op->integer(0);
    if (!op->isNull(2)) {
        auto source = op->integer(2);
        // A recurring opposition is lifted: what it took stays taken, the months to come are spared.
        bool lifted = op->text(11) == "recurrent";
        // A non-recurrent operation is refused once a validated, in-progress or paid statement
        // deducted a positive amount from it. A recurrent opposition is lifted even then.
        if (!lifted && ctx.db.one(kDeducted, {source}))
            throw conflict("Cette opération a déjà été retenue sur un état de salaire validé : elle ne peut plus être "
                           "annulée.");
        // Draft statements lose the deduction at once, and each affected line is recomputed.
        for (const auto& l : ctx.db.query(kDraftLinesOf, {source}).rows) {
            ctx.db.exec(kDropDraftDeduction, {l.integer(0), source});
            payroll::recomputeLine(ctx.db, l.integer(0));
        }
        ctx.db.exec(kCancelSource, {source});
    }
    if (!op->isNull(3)) {
        auto person = [&](std::size_t i) { return op->isNull(i) ? store::Param{nullptr} : store::Param{op->integer(i)}; };
        // The person's line on a non-cancelled statement of the bonus's month, if there is one.
        // When no statement has the bonus yet, only the bonus is cancelled.
        if (auto line = ctx.db.one(kMonthLine, {op->integer(4), op->integer(7), op->integer(8), person(5), person(6)})) {
            // Any status other than draft, such as validated or paid, refuses the cancel.
            if (line->text(1) != "draft")
                throw conflict("Cette prime figure sur un état de salaire validé : elle ne peut plus être annulée.");
            // The draft's line loses the bonus (and the tax on it).
            auto amount = op->integer(9);
            ctx.db.exec(kDraftBonusOff, {line->integer(0), amount, op->boolean(10) ? amount : std::int64_t{0}});
            payroll::recomputeLine(ctx.db, line->integer(0));
        }
        ctx.db.exec(kCancelBonus, {op->integer(3)});
    }
    // exec returns the number of changed rows. 0 means the operation was already cancelled.
    if (ctx.db.exec(kCancel, {id, reason, ctx.now, ctx.userId()}) == 0) throw conflict("Cette opération est déjà annulée.");
    // Marks the operation's treasury disbursement cancelled, with the same time.
    if (k.disburses) ctx.db.exec(kCancelDisbursement, {id, ctx.now});
    return http::ok(json::object{{"message", k.cancelled}});
}

// Fixes the kind at compile time, so the function needs only the connection and the id that the
// record access rule passes.
template <std::size_t I>
std::optional<std::int64_t> schoolOfKind(store::Connection& db, std::int64_t id) {
    auto rows = db.query(kSchoolOf, {id, std::string(kKinds[I].code)});
    if (rows.empty()) return std::nullopt;
    return rows.first().integer(0);
}

template <std::size_t I>
void registerKind(http::Router& r) {
    // k refers to the static kKinds entry, so the lambdas that capture it by reference stay valid
    // after this function returns.
    const Kind& k = kKinds[I];
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    // For example GET and POST /api/schools/{schoolId}/accomptes, and POST
    // /api/accomptes/{id}/cancel.
    const std::string base = std::string("/api/schools/{schoolId}/") + k.path;
    r.get(base, school, [&k](http::Context& ctx) { return list(ctx, k); });
    r.post(base, school, [&k](http::Context& ctx) { return create(ctx, k); });
    // The cancel route gets the school from the record itself and checks the accounting roles
    // there.
    r.post(std::string("/api/") + k.path + "/{id}/cancel",
           http::recordRoles("id", schoolOfKind<I>, k.missing, AccountingRoles),
           [&k](http::Context& ctx) { return cancel(ctx, k); });
}

}  // namespace

// Seeds a demo prêt and a demo prime for a school. It does nothing when the school already has an
// operation or lacks one of the named employees or the treasury account.
void seedHrDemo(store::Connection& db, std::int64_t schoolId, std::int64_t now) {
    if (db.one(kHasOperation, {schoolId})) return;
    auto byName = [&](const char* last) { return db.one(kDemoEmployee, {schoolId, std::string(last)}); };
    auto treasury = db.one(kDemoTreasury);
    auto guard = byName("Kpadonou"), accountant = byName("Houngbo");
    if (!guard || !accountant || !treasury) return;
    auto today = core::schoolToday(db, schoolId, now);
    // The school's today gives the month and year of both operations.
    auto month = std::stoll(today.substr(5, 2)), year = std::stoll(today.substr(0, 4));
    // Dereferenced without a check: both employees were just found in this school.
    auto who = [&](const store::Row& e) { return *findBeneficiary(db, schoolId, "employee", e.integer(0)); };
    // The guard repays 100 000 F in three instalments from this month: 33 334, 33 334, then 33 332.
    Request loan;
    loan.who = who(*guard);
    loan.amount = 100000;
    loan.date = today;
    loan.account = treasury->integer(0);
    loan.instalments = 3;
    // Matches the rounding of readRequest: (100000 + 2) / 3.
    loan.instalmentAmount = 33334;
    loan.month = month;
    loan.year = year;
    loan.observations = "Frais médicaux";
    // No user is given, so created_by is stored as null.
    book(db, schoolId, kindOf("pret"), loan, std::nullopt, now);
    // The deputy accountant: a taxable bonus this month.
    Request bonus;
    bonus.who = who(*accountant);
    bonus.amount = 15000;
    bonus.month = month;
    bonus.year = year;
    bonus.reason = "Clôture des comptes du trimestre";
    bonus.taxable = true;
    book(db, schoolId, kindOf("prime"), bonus, std::nullopt, now);
}

// Registers the list, create and cancel routes of each of the five kinds, by index into kKinds.
void registerHrOperationRoutes(http::Router& r) {
    registerKind<0>(r);
    registerKind<1>(r);
    registerKind<2>(r);
    registerKind<3>(r);
    registerKind<4>(r);
}

}  // namespace norbela::accounting
