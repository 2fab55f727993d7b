// Demo spending of the demo school for the year in progress: expenses paid, partly paid and unpaid
// (some payments with AIB), and missions. Skipped once the school has an expense.
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "accounting/spending.hpp"
#include "common/clock.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {
constexpr const char* kSchool = "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
// Any row means the school already has an expense, so the whole seed is skipped. This is what
// makes repeated runs add nothing.
constexpr const char* kHasExpense = "SELECT 1 FROM expenses WHERE school_id = $1";
// Suppliers must already exist as parties of the school. A missing one ends the transaction body
// with false before anything further is written.
constexpr const char* kParty = "SELECT id FROM accounting_parties WHERE school_id = $1 AND name = $2";
// Accounts are matched on category and code, for example ("expense", "6055") or ("treasury",
// "571"). When there is no match, idOr turns it into SQL NULL.
constexpr const char* kAccount = "SELECT id FROM operation_accounts WHERE category = $1 AND code = $2";
constexpr const char* kEmployee = "SELECT id FROM employees WHERE school_id = $1 AND lastname = $2";
// The start year is the calendar year put in front of every "MM-DD" date below. For example, 2025
// and "09-05" give "2025-09-05".
constexpr const char* kStartYear = "SELECT start_year FROM academic_years WHERE id = $1";
// $12 fills both created_at and updated_at. The returned id is the key that the payments below are
// written under.
constexpr const char* kExpense =
    "INSERT INTO expenses (school_id, academic_year_id, expense_date, supplier_id, product_name, quantity, unit_price, "
    "amount, amount_paid, operation_account_id, reference, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $12) RETURNING id";
// The returned payment id is what an AIB record points to.
constexpr const char* kPayment =
    "INSERT INTO expense_payments (expense_id, school_id, amount, paid_at, treasury_account_id, reference, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
// rate_hundredths stores the percent times 100, so 500 means 5%.
constexpr const char* kAib =
    "INSERT INTO aib_records (school_id, academic_year_id, payment_id, expense_id, type, amount, rate_hundredths, "
    "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";
// beneficiary_type is fixed to 'employee'. $21 fills both created_at and updated_at, while paid_at
// ($20) is a separate value.
constexpr const char* kMission =
    "INSERT INTO missions (school_id, academic_year_id, type, object, reference, beneficiary_type, beneficiary_id, "
    "location, itinerary, departure_date, return_date, transportation_mode, transport_cost, food_cost, "
    "accommodation_cost, communication_cost, amount, method, operation_account_id, treasury_account_id, paid_at, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, 'employee', $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
    "$16, $17, $18, $19, $20, $21, $21)";

// The demo's spending goes on the first expense line of the year's budget (when the demo has one), as
// every other demo book is tied to a line.
constexpr const char* kTieExpenses =
    "UPDATE expenses SET budget_line_id = (SELECT l.id FROM budget_lines l JOIN budgets b ON b.id = l.budget_id "
    "WHERE b.school_id = $1 AND b.year_id = $2 AND l.category = 'expense' ORDER BY l.id LIMIT 1) "
    "WHERE school_id = $1 AND academic_year_id = $2";
// When the year has no budget expense line, the scalar subquery yields NULL and budget_line_id is
// set to NULL.
constexpr const char* kTieMissions =
    "UPDATE missions SET budget_line_id = (SELECT l.id FROM budget_lines l JOIN budgets b ON b.id = l.budget_id "
    "WHERE b.school_id = $1 AND b.year_id = $2 AND l.category = 'expense' ORDER BY l.id LIMIT 1) "
    "WHERE school_id = $1 AND academic_year_id = $2";

// One payment of a demo expense, optionally with an AIB record.
struct Pay {
    const char* at;  // "MM-DDTHH:MM" of the year's first calendar year
    std::int64_t amount;
    const char* treasury;
    const char* reference;
    const char* aibType;  // nullptr: none
    // Read only when aibType is set.
    std::int64_t aibAmount;
    std::optional<std::int64_t> aibRate;  // hundredths
};
// One demo expense. The stored amount is quantity × unitPrice and amount_paid is the sum of its
// payments.
struct Expense {
    const char* date;  // "MM-DD"
    const char* supplier;
    const char* account;
    const char* product;
    std::int64_t quantity, unitPrice;
    const char* reference;
    std::vector<Pay> payments;
};
// Worked totals: 20×3500 = 70000 is paid in full; 12×1500 = 18000 is paid 10000; 85000 is paid
// 40000+45000; 45000 and 30×800 = 24000 are unpaid; 8×12500 = 100000 is paid 50000. Each AIB
// amount is its rate applied to its payment: 1% of 70000 is 700, 2% of 45000 is 900 but 1700 is
// stored, and 5% of 50000 is 2500.
const Expense kExpenses[] = {
    {"09-05", "Librairie Notre-Dame", "6055", "Ramettes de papier A4", 20, 3500, "FAC-LND-0912",
     {{"09-06T10:15", 70000, "571", nullptr, "withheld", 700, 100}}},
    {"09-12", "Librairie Notre-Dame", "601", "Cahiers d'appel", 12, 1500, nullptr, {{"09-20T08:40", 10000, "571", nullptr, nullptr, 0, {}}}},
    {"10-02", "SBEE Agence Akpakpa", "6052", "Facture d'électricité de septembre", 1, 85000, "SBEE-2409",
     {{"10-05T11:00", 40000, "521", "VIR-5521", nullptr, 0, {}}, {"10-12T11:30", 45000, "521", "VIR-5588", "invoiced", 1700, 200}}},
    {"10-20", "Quincaillerie du Marché", "624", "Réparation du portail", 1, 45000, nullptr, {}},
    {"11-04", "SBEE Agence Akpakpa", "6052", "Facture d'électricité d'octobre", 1, 92000, "SBEE-2410",
     {{"11-06T09:00", 92000, "5215", "MOMO-7781", nullptr, 0, {}}}},
    {"11-08", "Quincaillerie du Marché", "624", "Peinture des salles de classe", 8, 12500, nullptr,
     {{"11-10T15:20", 50000, "571", nullptr, "withheld", 2500, 500}}},
    {"12-01", "Librairie Notre-Dame", "601", "Craies et marqueurs", 30, 800, nullptr, {}},
};

// costs are, in order, transport, food, accommodation and communication. They map to the columns
// $12 to $15.
struct Mission {
    const char* type;
    const char* object;
    const char* employee;  // last name
    const char *location, *itinerary, *departure, *back, *transport;
    std::int64_t costs[4];
    const char* method;
};
// Totals are 6000+3000+0+1000 = 10000 and 24000+18000+30000+5000 = 77000.
const Mission kMissions[] = {
    {"internal", "Dépôt des dossiers d'examen à la direction départementale", "Kpadonou", "Porto-Novo",
     "Cotonou → Porto-Novo", "10-14", "10-14", "Moto de service", {6000, 3000, 0, 1000}, "cash"},
    {"external", "Formation en comptabilité des établissements privés", "Houngbo", "Parakou", "Cotonou → Parakou",
     "11-17", "11-19", "Car de voyage", {24000, 18000, 30000, 5000}, "momo"},
};

// Gives the first column of the first row as an integer parameter, or NULL when the query returns
// no row.
store::Param idOr(store::Connection& db, const char* sql, const store::Params& p) {
    auto r = db.one(sql, p);
    return r ? store::Param{r->integer(0)} : store::Param{nullptr};
}
}  // namespace

// All writes happen on one leased connection inside one transaction. The single `now` stamps every
// created_at and updated_at.
void seedSpendingDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        if (!school || db.one(kHasExpense, {school->integer(0)})) return false;
        auto s = school->integer(0);
        // The current year supplies both the id that all rows are filed under and the label used
        // in mission references.
        auto year = staff::currentYear(db);
        auto first = std::to_string(db.one(kStartYear, {year.id})->integer(0));
        for (const auto& e : kExpenses) {
            auto supplier = db.one(kParty, {s, std::string(e.supplier)});
            if (!supplier) return false;
            std::int64_t paid = 0;
            // amount_paid is taken from the payment list, so an empty list stores 0 (unpaid).
            for (const auto& p : e.payments) paid += p.amount;
            // The expense must be inserted before its payments, because they need its returned id.
            auto id = db.query(kExpense, {s, year.id, first + "-" + e.date, supplier->integer(0), std::string(e.product),
                                          e.quantity, e.unitPrice, e.quantity * e.unitPrice, paid,
                                          idOr(db, kAccount, {std::string("expense"), std::string(e.account)}),
                                          e.reference ? store::Param{std::string(e.reference)} : store::Param{nullptr}, now})
                          .first()
                          .integer(0);
            for (const auto& p : e.payments) {
                // A payment date is the first calendar year plus "MM-DDTHH:MM", for example
                // "2025-09-06T10:15".
                auto pid = db.query(kPayment, {id, s, p.amount, first + "-" + p.at,
                                               idOr(db, kAccount, {std::string("treasury"), std::string(p.treasury)}),
                                               p.reference ? store::Param{std::string(p.reference)} : store::Param{nullptr}, now})
                               .first()
                               .integer(0);
                // Writes an AIB record only when a type is given; an absent rate is stored as
                // NULL.
                if (p.aibType)
                    db.exec(kAib, {s, year.id, pid, id, std::string(p.aibType), p.aibAmount,
                                   p.aibRate ? store::Param{*p.aibRate} : store::Param{nullptr}, now});
            }
        }
        for (const auto& m : kMissions) {
            auto employee = db.one(kEmployee, {s, std::string(m.employee)});
            if (!employee) continue;
            std::int64_t total = m.costs[0] + m.costs[1] + m.costs[2] + m.costs[3];
            // The reference comes from nextMissionReference, inside this same transaction.
            // Missions use expense account 618 and treasury account 571, and paid_at is the
            // departure date.
            db.exec(kMission, {s, year.id, std::string(m.type), std::string(m.object),
                               nextMissionReference(db, s, year.id, year.label), employee->integer(0),
                               std::string(m.location), std::string(m.itinerary), first + "-" + m.departure,
                               first + "-" + m.back, std::string(m.transport), m.costs[0], m.costs[1], m.costs[2],
                               m.costs[3], total, std::string(m.method),
                               idOr(db, kAccount, {std::string("expense"), std::string("618")}),
                               idOr(db, kAccount, {std::string("treasury"), std::string("571")}),
                               first + "-" + m.departure, now});
        }
        // The tie runs after every insert and updates all expenses and missions of the school and
        // year, not only the seeded rows.
        db.exec(kTieExpenses, {s, year.id});
        db.exec(kTieMissions, {s, year.id});
        return true;
    });
}

}  // namespace norbela::accounting
