// Demo accounting directory of the demo school: clients, suppliers (one of them inactive), donors and
// non-teaching employees. Skipped once the school has a party.
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/clock.hpp"

namespace norbela::accounting {
namespace {
constexpr const char* kSchool = "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
constexpr const char* kHasParty = "SELECT 1 FROM accounting_parties WHERE school_id = $1";
constexpr const char* kParty =
    "INSERT INTO accounting_parties (school_id, kind, name, person_type, phone, email, address, tax_id, is_active, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $10)";
constexpr const char* kDonor =
    "INSERT INTO donors (school_id, person_type, firstname, lastname, company_name, phone, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";
constexpr const char* kEmployee =
    "INSERT INTO employees (school_id, firstname, lastname, position, contract_type, base_salary, tax_rate_hundredths, "
    "address, phone, ifu_number, is_cnss_registered, cnss_number, is_active, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14)";

struct Party {
    const char *kind, *name, *type, *phone, *email, *address, *taxId;
    bool active;
};
constexpr Party kParties[] = {
    {"supplier", "Librairie Notre-Dame", "legal", "2290197112233", "contact@librairie-nd.test", "Cotonou, Ganhi", "3201900112233", true},
    {"supplier", "SBEE Agence Akpakpa", "legal", "2290121331010", nullptr, "Cotonou, Akpakpa", "3200000004455", true},
    {"supplier", "Quincaillerie du Marché", "physical", "2290196445566", nullptr, "Porto-Novo", nullptr, true},
    {"supplier", "Imprimerie Ancienne", "legal", "2290195001122", nullptr, nullptr, nullptr, false},
    {"client", "Association des parents d'élèves", "legal", "2290197556677", "ape@lauriers.test", "Cotonou", nullptr, true},
    {"client", "Cantine Mama Rose", "physical", "2290196778899", nullptr, "Cotonou, Fidjrossè", nullptr, true},
};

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

store::Param orNull(const char* s) { return s ? store::Param{std::string(s)} : store::Param{nullptr}; }
}  // namespace

void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        if (!school || db.one(kHasParty, {school->integer(0)})) return false;
        auto s = school->integer(0);
        for (const auto& p : kParties)
            db.exec(kParty, {s, std::string(p.kind), std::string(p.name), std::string(p.type), orNull(p.phone),
                             orNull(p.email), orNull(p.address), orNull(p.taxId), std::int64_t{p.active}, now});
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
    seedSpendingDemo(services);
}

}  // namespace norbela::accounting
