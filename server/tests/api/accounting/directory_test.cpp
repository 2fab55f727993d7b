// The accounting directory against the real server: the account catalogue by category, clients and
// suppliers (an update merges, deactivation hides without deleting), donors, the people the school
// pays, and the wall between schools and roles.
#include <gtest/gtest.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// kAccountant is the default caller of GET and SEND below, while kCashier and kHorizon are the
// callers the last test expects to be refused with 403.
constexpr const char* kAccountant = "comptable@lauriers.test";
constexpr const char* kCashier = "caissier@lauriers.test";
constexpr const char* kHorizon = "enseignant.directeur@horizon.test";

// as_string throws when the value is not a JSON string, so a field of the wrong kind fails the
// test instead of comparing silently.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

// Reads the school id from the database by name and returns it as text for building routes;
// first().integer(0) takes column 0 of the first row.
std::string lauriers() {
    return std::to_string(sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'").first().integer(0));
}

// Each call logs the caller in again and sends that fresh token, so a test can switch caller per
// request just by passing another login.
Reply GET(const std::string& target, const char* who = kAccountant) { return get(target, login(who).token); }
Reply SEND(const std::string& method, const std::string& target, const bj::value& body, const char* who = kAccountant) {
    return send(method, target, login(who).token, json(body));
}

// Linear scan that returns a pointer into items, valid only while that array lives, or nullptr
// when no item's "name" matches exactly.
const bj::object* findByName(const bj::array& items, const std::string& name) {
    for (const auto& i : items)
        if (i.as_object().at("name") == name.c_str()) return &i.as_object();
    return nullptr;
}

// Each category filter must return a non-empty list strictly shorter than the unfiltered one, so
// no category may be the whole catalogue; an unknown category is a 400.
TEST(AccountingDirectory, AccountsAreListedByCategory) {
    auto all = GET("/api/operation-accounts");
    ASSERT_EQ(all.status, 200) << all.body;
    for (const char* category : {"revenue", "expense", "treasury"}) {
        auto r = GET(std::string("/api/operation-accounts?category=") + category);
        ASSERT_EQ(r.status, 200);
        auto items = r.json().at("items").as_array();
        EXPECT_FALSE(items.empty()) << category;
        EXPECT_LT(items.size(), all.json().at("items").as_array().size());
    }
    auto treasury = GET("/api/operation-accounts?category=treasury").json().at("items").as_array();
    // The label is the account code, " - ", then the name, as the separate "name" field shows.
    EXPECT_EQ(str(treasury[0].at("label")), "571 - Caisse principale");
    EXPECT_EQ(str(treasury[0].at("name")), "Caisse principale");
    EXPECT_EQ(GET("/api/operation-accounts?category=autre").status, 400);
}

TEST(AccountingDirectory, SupplierUpdateMergesAndDeactivationHidesWithoutDeleting) {
    auto school = lauriers();
    // The name is sent padded with spaces and later found as "Papeterie Centrale", so the server
    // trims it; the empty email is expected back as null.
    auto made = SEND("POST", "/api/schools/" + school + "/suppliers",
                     bj::object{{"name", "  Papeterie Centrale "}, {"personType", "legal"}, {"phone", "2290197000001"},
                                {"taxId", "3202000000001"}, {"email", ""}});
    ASSERT_EQ(made.status, 201) << made.body;
    auto id = str(made.json().at("supplier").at("id"));

    // DELETE deactivates: the supplier leaves the default list, yet the PUT below still reaches it
    // under the same id.
    EXPECT_EQ(SEND("DELETE", "/api/suppliers/" + id, bj::object{}).status, 200);
    auto active = GET("/api/schools/" + school + "/suppliers").json().at("items").as_array();
    EXPECT_EQ(findByName(active, "Papeterie Centrale"), nullptr);

    // Reactivation sends only the name and the flag: the contact data stays.
    auto back = SEND("PUT", "/api/suppliers/" + id, bj::object{{"name", "Papeterie Centrale"}, {"isActive", true}});
    ASSERT_EQ(back.status, 200) << back.body;
    auto listed = GET("/api/schools/" + school + "/suppliers").json().at("items").as_array();
    auto* s = findByName(listed, "Papeterie Centrale");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(str(s->at("phone")), "2290197000001");
    EXPECT_EQ(str(s->at("taxId")), "3202000000001");
    // The empty string sent at creation is stored as no email at all.
    EXPECT_TRUE(s->at("email").is_null());
    // personType "legal" comes back with the label "Personne morale".
    EXPECT_EQ(str(s->at("personTypeLabel")), "Personne morale");

    // A supplier is not a client: the client routes do not see it.
    EXPECT_EQ(SEND("PUT", "/api/clients/" + id, bj::object{{"name", "X"}}).status, 404);
    // With includeInactive=1 the list also holds inactive suppliers, such as the one expected from
    // the existing data.
    auto inactive = GET("/api/schools/" + school + "/suppliers?includeInactive=1").json().at("items").as_array();
    EXPECT_NE(findByName(inactive, "Imprimerie Ancienne"), nullptr);
}

// Each case posts an invalid body and expects 422 with the exact message; a name of spaces counts
// as missing like an empty one, and a donor needs a last name when physical but a company name
// when legal.
TEST(AccountingDirectory, RefusalsNameTheField) {
    auto school = lauriers();
    struct Case {
        std::string target;
        bj::object body;
        std::string message;
    } cases[] = {
        {"/clients", {{"name", "  "}}, "Le nom du client est requis"},
        {"/suppliers", {{"name", ""}}, "Le nom du fournisseur est requis"},
        {"/suppliers", {{"name", "A"}, {"personType", "robot"}}, "Type de personne inconnu : personne physique ou morale."},
        {"/clients", {{"name", "A"}, {"email", "pas-une-adresse"}}, "Adresse e-mail invalide."},
        {"/donors", {{"personType", "physical"}, {"firstname", "Marc"}}, "Le nom du donateur est requis."},
        {"/donors", {{"personType", "legal"}}, "La raison sociale du donateur est requise."},
    };
    for (const auto& c : cases) {
        auto r = SEND("POST", "/api/schools/" + school + c.target, c.body);
        EXPECT_EQ(r.status, 422) << c.target << " " << r.body;
        EXPECT_EQ(r.message(), c.message) << c.target;
    }
}

// For a physical donor the listed name is firstname, a space, then lastname ("Awa Sossa"), and the
// companyName sent is not used for it.
TEST(AccountingDirectory, DonorsShowTheirDisplayName) {
    auto school = lauriers();
    ASSERT_EQ(SEND("POST", "/api/schools/" + school + "/donors",
                   bj::object{{"personType", "physical"}, {"firstname", "Awa"}, {"lastname", "Sossa"}, {"companyName", "ignorée"}})
                  .status,
              201);
    auto items = GET("/api/schools/" + school + "/donors").json().at("items").as_array();
    EXPECT_NE(findByName(items, "Awa Sossa"), nullptr);
    EXPECT_NE(findByName(items, "Fondation Espoir Bénin"), nullptr);
}

TEST(AccountingDirectory, BeneficiariesAreTheTeachersAndEmployees) {
    auto school = lauriers();
    auto all = GET("/api/schools/" + school + "/payroll-beneficiaries").json().as_object();
    auto counts = all.at("counts").as_object();
    // The total must equal teachers plus employees, so no beneficiary is counted twice or left out
    // of both groups.
    EXPECT_EQ(counts.at("total").as_int64(), counts.at("teachers").as_int64() + counts.at("employees").as_int64());
    EXPECT_GT(counts.at("teachers").as_int64(), 0);
    auto* guard = findByName(all.at("items").as_array(), "Rodrigue Kpadonou");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(str(guard->at("type")), "employee");
    EXPECT_EQ(str(guard->at("employee").at("contractType")), "cdi");
    EXPECT_TRUE(guard->at("employee").at("taxRate").is_null());

    // activeOnly=1 drops inactive employees such as the one checked on the next line.
    auto active = GET("/api/schools/" + school + "/payroll-beneficiaries?activeOnly=1").json().at("items").as_array();
    EXPECT_EQ(findByName(active, "Gildas Ahouansou"), nullptr);  // an inactive employee
    // "gardien" is not in the employee's name, so the search also matches another field, and
    // exactly one beneficiary must match it.
    auto found = GET("/api/schools/" + school + "/payroll-beneficiaries?search=gardien").json().at("items").as_array();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(str(found[0].at("name")), "Rodrigue Kpadonou");
}

TEST(AccountingDirectory, OnlyTheFinanceRolesOfTheSchoolReachIt) {
    auto school = lauriers();
    // Both the cashier of this school and the director of another school get 403 on each of the
    // four list routes.
    for (const auto& target : {"/clients", "/suppliers", "/donors", "/payroll-beneficiaries"}) {
        EXPECT_EQ(GET("/api/schools/" + school + target, kCashier).status, 403) << target;
        EXPECT_EQ(GET("/api/schools/" + school + target, kHorizon).status, 403) << target;
    }
    // The supplier id is read straight from accounting_parties, so the refusals below are checked
    // on routes that carry no school id.
    auto id = std::to_string(sql("SELECT id FROM accounting_parties WHERE name = 'Librairie Notre-Dame'").first().integer(0));
    EXPECT_EQ(SEND("PUT", "/api/suppliers/" + id, bj::object{{"name", "Volé"}}, kHorizon).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/suppliers/" + id, bj::object{}, kCashier).status, 403);
}

}  // namespace
