// Demo accounting directory of the demo school: clients, suppliers (one of them inactive), donors and
// non-teaching employees. Skipped once the school has a party.
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/clock.hpp"
#include "core/schools.hpp"
#include "pedagogy/classrooms.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {
// The demo school is found by name; without it, seedDemo writes nothing.
constexpr const char* kSchool = "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
// Any party at all means the directory has already been seeded.
constexpr const char* kHasParty = "SELECT 1 FROM accounting_parties WHERE school_id = $1";
// $10 fills both created_at and updated_at.
constexpr const char* kParty =
    "INSERT INTO accounting_parties (school_id, kind, name, person_type, phone, email, address, tax_id, is_active, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $10)";
constexpr const char* kDonor =
    "INSERT INTO donors (school_id, person_type, firstname, lastname, company_name, phone, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";
// $14 fills both created_at and updated_at.
constexpr const char* kEmployee =
    "INSERT INTO employees (school_id, firstname, lastname, position, contract_type, base_salary, tax_rate_hundredths, "
    "address, phone, ifu_number, is_cnss_registered, cnss_number, is_active, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14)";

// Absent phone, email, address or tax id are null pointers, sent as NULL through orNull.
struct Party {
    const char *kind, *name, *type, *phone, *email, *address, *taxId;
    bool active;
};
// Four suppliers, one of them inactive, and two clients. seedBooks looks the two clients up by
// these exact names, so the names must stay in step with it.
constexpr Party kParties[] = {
    {"supplier", "Librairie Notre-Dame", "legal", "2290197112233", "contact@librairie-nd.test", "Cotonou, Ganhi", "3201900112233", true},
    {"supplier", "SBEE Agence Akpakpa", "legal", "2290121331010", nullptr, "Cotonou, Akpakpa", "3200000004455", true},
    {"supplier", "Quincaillerie du Marché", "physical", "2290196445566", nullptr, "Porto-Novo", nullptr, true},
    {"supplier", "Imprimerie Ancienne", "legal", "2290195001122", nullptr, nullptr, nullptr, false},
    {"client", "Association des parents d'élèves", "legal", "2290197556677", "ape@lauriers.test", "Cotonou", nullptr, true},
    {"client", "Cantine Mama Rose", "physical", "2290196778899", nullptr, "Cotonou, Fidjrossè", nullptr, true},
};

// An absent tax rate is stored as NULL. A null cnss number means the employee is stored as not
// CNSS-registered.
struct Employee {
    const char *first, *last, *position, *contract;
    std::int64_t salary;
    std::optional<std::int64_t> taxHundredths;
    const char *phone, *cnss;
    bool active;
};
const Employee kEmployees[] = {
    {"Bernadette", "Houngbo", "Comptable adjointe", "cdi", 180000, 300, "2290197223344", "CN-2019-004512", true},
    {"Rodrigue", "Kpadonou", "Gardien", "cdi", 65000, std::nullopt, "2290196334455", nullptr, true},
    {"Estelle", "Dossou", "Agent d'entretien", "cdd", 55000, std::nullopt, nullptr, nullptr, true},
    {"Gildas", "Ahouansou", "Chauffeur", "temporaire", 70000, 150, nullptr, nullptr, false},
};

// A null pointer becomes SQL NULL; any other string is copied.
store::Param orNull(const char* s) { return s ? store::Param{std::string(s)} : store::Param{nullptr}; }

// A budget of any year counts, so the books are seeded once per school, not once per year.
constexpr const char* kHasBudget = "SELECT 1 FROM budgets WHERE school_id = $1";
constexpr const char* kBudget =
    "INSERT INTO budgets (school_id, year_id, title, description, created_at) VALUES ($1, $2, $3, $4, $5) RETURNING id";
// Copies the id and type of the template with this name. If no template has the name, nothing is
// inserted and no row is returned.
constexpr const char* kLine =
    "INSERT INTO budget_lines (budget_id, template_id, category, planned_amount, notes, auto_source, created_at) "
    "SELECT $1, id, type, $3, NULL, $4, $5 FROM budget_item_templates WHERE name = $2 RETURNING id";
// Looked up by name, so this depends on the names in kParties.
constexpr const char* kPartyId = "SELECT id FROM accounting_parties WHERE school_id = $1 AND name = $2";
// Matches on company name, which only the legal donor has.
constexpr const char* kDonorId = "SELECT id FROM donors WHERE school_id = $1 AND company_name = $2";
// Accounts are found by category and code.
constexpr const char* kAccount = "SELECT id FROM operation_accounts WHERE category = $1 AND code = $2";
// reference, notes and created_by are NULL; $15 fills both timestamps.
constexpr const char* kRecette =
    "INSERT INTO recettes (school_id, year_id, type, label, amount, received_on, method, reference, notes, budget_line_id, "
    "operation_account_id, treasury_account_id, client_id, donor_id, receipt_number, search_key, created_by, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, NULL, NULL, $8, $9, $10, $11, $12, $13, $14, NULL, $15, $15)";
// A gift paid out by the school, dated and numbered like a revenue.
constexpr const char* kDonation =
    "INSERT INTO external_donations (school_id, year_id, beneficiary_type, beneficiary_company_name, beneficiary_firstname, "
    "beneficiary_lastname, purpose, amount, paid_on, method, budget_line_id, operation_account_id, treasury_account_id, "
    "receipt_number, search_key, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $16)";

// Returns the first column of the first row.
std::int64_t idOf(store::Connection& db, const char* sql, const store::Params& p) { return db.query(sql, p).first().integer(0); }

// A year of the books of the demo school: its budget with lines, a sale and a gift received each month
// from September to this month, and a few gifts paid; every one tied to a budget line.
void seedBooks(store::Connection& db, std::int64_t s, std::int64_t now) {
    // Months are laid out from the year's start_year, and stop at the school's current day.
    auto year = staff::currentYear(db);
    auto start = db.query("SELECT start_year FROM academic_years WHERE id = $1", {year.id}).first().integer(0);
    auto today = core::schoolToday(db, s, now);
    auto budget = idOf(db, kBudget, {s, year.id, "Budget " + year.label, std::string("Budget de démonstration"), now});
    // autoSource defaults to NULL; only the tuition line gets one.
    auto line = [&](const char* name, std::int64_t planned, const char* autoSource = nullptr) {
        return idOf(db, kLine, {budget, std::string(name), planned, orNull(autoSource), now});
    };
    // The tuition line is created for the budget, but no seeded revenue points to it.
    auto tuitionLine = line("Frais de scolarité", 45000000, "tuition");
    (void)tuitionLine;
    auto uniforms = line("Ventes de tenues", 1800000);
    auto canteen = line("Cantine", 1200000);
    auto gifts = line("Dons de l'association des parents", 1500000);
    line("Salaires des enseignants", 36000000);
    line("Eau et électricité", 2400000);
    auto aid = line("Aides et dons accordés", 600000);
    auto client = idOf(db, kPartyId, {s, std::string("Association des parents d'élèves")});
    auto canteenClient = idOf(db, kPartyId, {s, std::string("Cantine Mama Rose")});
    auto donor = idOf(db, kDonorId, {s, std::string("Fondation Espoir Bénin")});
    auto sales = idOf(db, kAccount, {std::string("revenue"), std::string("707")});
    auto canteenAccount = idOf(db, kAccount, {std::string("revenue"), std::string("7071")});
    auto giftAccount = idOf(db, kAccount, {std::string("revenue"), std::string("754")});
    auto cash = idOf(db, kAccount, {std::string("treasury"), std::string("571")});
    auto bank = idOf(db, kAccount, {std::string("treasury"), std::string("521")});
    auto aidAccount = idOf(db, kAccount, {std::string("expense"), std::string("658")});
    char day[11];
    // Twelve months from September: month = (8 + i) % 12 + 1 gives 9 for i = 0, 12 for i = 3 and 1
    // for i = 4. September to December fall in start_year, January to August in the year after.
    for (int i = 0; i < 12; ++i) {
        int month = (8 + i) % 12 + 1;
        auto y = start + (month < 9 ? 1 : 0);
        std::snprintf(day, sizeof day, "%04lld-%02d-05", static_cast<long long>(y), month);
        // The check is a text comparison, which follows date order for zero-padded days like
        // these. It stops at the first month whose 5th is after today, so no future receipt is
        // seeded.
        if (std::string(day) > today) break;
        // Captures day by reference, so each call uses the buffer's current date. A receipt number
        // is drawn for every revenue, in insertion order.
        auto add = [&](const char* type, const std::string& label, std::int64_t amount, const char* method, std::int64_t lineId,
                       std::int64_t account, std::int64_t treasury, std::optional<std::int64_t> clientId,
                       std::optional<std::int64_t> donorId) {
            auto receipt = nextReceiptNumber(db, s, year.id, "RCT");
            db.exec(kRecette, {s, year.id, std::string(type), label, amount, std::string(day), std::string(method), lineId,
                               account, treasury, clientId ? store::Param{*clientId} : store::Param{nullptr},
                               donorId ? store::Param{*donorId} : store::Param{nullptr}, receipt,
                               pedagogy::searchFold(label + " " + receipt), now});
        };
        // The sale amount cycles through 120000, 135000, 150000 and 165000.
        add("vente", "Vente de tenues scolaires", 120000 + 15000 * (i % 4), "cash", uniforms, sales, cash, client, std::nullopt);
        add("vente", "Redevance de la cantine", 90000, "momo", canteen, canteenAccount, cash, canteenClient, std::nullopt);
        // A gift received when i is 0, 3, 6 or 9: September, December, March and June.
        if (i % 3 == 0)
            add("don", "Don de la Fondation Espoir Bénin", 350000, "bank_transfer", gifts, giftAccount, bank, std::nullopt, donor);
        // A gift paid when i is 1, 5 or 9: October, February and June. It is dated the 18th by
        // rewriting the day digits after that month's revenues are added. The next iteration's
        // snprintf restores the 5th.
        if (i % 4 == 1) {
            day[8] = '1';
            day[9] = '8';
            auto receipt = nextReceiptNumber(db, s, year.id, "DON");
            db.exec(kDonation, {s, year.id, std::string("parent"), nullptr, std::string("Clarisse"), std::string("Agossou"),
                                std::string("Aide scolaire à une famille"), std::int64_t{75000}, std::string(day),
                                std::string("cash"), aid, aidAccount, cash, receipt,
                                pedagogy::searchFold("Clarisse Agossou Aide scolaire " + receipt), now});
        }
    }
}
}  // namespace

// Three separate transactions: the directory, the HR demo, then the books. Each returns false when
// it has nothing to do, and the spending demo follows after them.
void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        // Skipped when the demo school is missing or already has any party.
        if (!school || db.one(kHasParty, {school->integer(0)})) return false;
        auto s = school->integer(0);
        for (const auto& p : kParties)
            db.exec(kParty, {s, std::string(p.kind), std::string(p.name), std::string(p.type), orNull(p.phone),
                             orNull(p.email), orNull(p.address), orNull(p.taxId), std::int64_t{p.active}, now});
        // One legal donor, the one seedBooks finds by company name, and one physical donor.
        db.exec(kDonor, {s, std::string("legal"), nullptr, nullptr, std::string("Fondation Espoir Bénin"),
                         std::string("2290197889900"), now});
        db.exec(kDonor, {s, std::string("physical"), std::string("Marcel"), std::string("Adjovi"), nullptr, nullptr, now});
        for (const auto& e : kEmployees)
            db.exec(kEmployee, {s, std::string(e.first), std::string(e.last), std::string(e.position),
                                std::string(e.contract), e.salary,
                                e.taxHundredths ? store::Param{*e.taxHundredths} : store::Param{nullptr}, nullptr,
                                orNull(e.phone), nullptr, std::int64_t{e.cnss != nullptr}, orNull(e.cnss),
                                std::int64_t{e.active}, now});
        return true;
    });
    // Runs on every call; seedHrDemo skips a school that already has an HR operation.
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        if (!school) return false;
        seedHrDemo(db, school->integer(0), now);
        return true;
    });
    // The books come with the directory's names; added once to a school that has none yet.
    store::inTransaction(db, [&] {
        // Skipped when the school is missing or already has a budget of any year.
        auto school = db.one(kSchool);
        if (!school || db.one(kHasBudget, {school->integer(0)})) return false;
        seedBooks(db, school->integer(0), now);
        return true;
    });
    // Runs after the books, in its own call.
    seedSpendingDemo(services);
}

}  // namespace norbela::accounting
