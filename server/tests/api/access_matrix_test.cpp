// The access matrix, generated from the route table: every route is called as every demo role of the
// first demo school and as a member of the other school only, and the answer must follow the route's
// declared rule: refused (403) unless the caller holds one of its roles in the school the path names
// (an administrator always passes); a read by an allowed caller is answered (neither 401, 403 nor 5xx). A record route is called on a record of the first school, found
// through the rule's own lookup; public routes are listed, signed-in routes must refuse a missing
// token, and the routes whose handler decides (fused rules) are listed with the note saying where. A new
// route is covered without touching this file; a route without a rule fails the route table's test.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "auth/access.hpp"
#include "common/settings.hpp"
#include "harness.hpp"
#include "http/router.hpp"
#include "modules.hpp"
#include "store/store.hpp"

using namespace test;
using Kind = norbela::http::AccessRule::Kind;
namespace nacc = norbela::access;

namespace {

struct Account {
    std::string email;
    std::string token;
    nacc::RoleSet roles = 0;  // in the first demo school
    bool admin = false;
};

class AccessMatrix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        matrixServer = &server();
        db = norbela::store::open(matrixServer->database(), 1).release();
        auto lease = db->acquire();
        lauriers = lease->one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'")->integer(0);
        horizon = lease->one("SELECT id FROM schools WHERE name = 'Collège Horizon'")->integer(0);
        for (const char* email : {"admin@norbela.test", "fondateur@lauriers.test", "directeur@lauriers.test",
                                  "principal@lauriers.test", "etudes@lauriers.test", "prefet@lauriers.test",
                                  "surveillant@lauriers.test", "secretaire@lauriers.test", "comptable@lauriers.test",
                                  "caissier@lauriers.test", "enseignant@lauriers.test",
                                  "enseignant.directeur@horizon.test"}) {
            auto user = lease->one("SELECT id, is_admin FROM users WHERE email = $1", {std::string(email)});
            Account a{email, login(email, kPassword, *matrixServer).token,
                      nacc::rolesInSchool(*lease, user->integer(0), lauriers), user->boolean(1)};
            accounts.push_back(a);
        }
    }
    static void TearDownTestSuite() {
        accounts.clear();
        delete db;
        db = nullptr;
        matrixServer = nullptr;
    }

    static norbela::http::Router table() {
        norbela::Settings settings;
        norbela::http::Router r;
        norbela::modules::registerRoutes(r, settings);
        return r;
    }

    // The path with `param` set to `value` and every other parameter to 1.
    static std::string fill(const norbela::http::Route& route, const std::string& param, const std::string& value) {
        std::string out;
        for (const auto& s : route.segments) {
            out += "/";
            if (s.size() > 2 && s.front() == '{') out += s == "{" + param + "}" ? value : "1";
            else out += s;
        }
        return out;
    }

    // A record of the first school for a record rule, found with the rule's own lookup.
    static std::optional<std::int64_t> recordOfLauriers(const norbela::http::AccessRule& rule) {
        auto lease = db->acquire();
        for (std::int64_t id = 1; id <= 600; ++id)
            if (auto school = rule.schoolOf(*lease, id); school && *school == lauriers) return id;
        return std::nullopt;
    }

    static Reply call(const norbela::http::Route& route, const std::string& target, const std::string& token) {
        std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
        if (!token.empty()) headers["Authorization"] = "Bearer " + token;
        return matrixServer->call(route.method, target, route.method == "GET" ? "" : "{}", headers);
    }

    static Server* matrixServer;
    static norbela::store::Database* db;
    static std::int64_t lauriers, horizon;
    static std::vector<Account> accounts;
};
Server* AccessMatrix::matrixServer = nullptr;
norbela::store::Database* AccessMatrix::db = nullptr;
std::int64_t AccessMatrix::lauriers = 0, AccessMatrix::horizon = 0;
std::vector<Account> AccessMatrix::accounts;

TEST_F(AccessMatrix, EveryRouteAnswersEachRoleAsItsRuleSays) {
    auto routes = table();
    std::map<Kind, int> counted;
    int calls = 0;
    std::vector<std::string> withoutRecord;
    for (const auto& route : routes.routes()) {
        const auto& rule = route->access;
        const auto name = route->method + " " + route->pattern;
        SCOPED_TRACE(name);
        ++counted[rule.kind];
        if (rule.kind == Kind::Public || rule.kind == Kind::Fused) continue;
        if (rule.kind == Kind::SignedIn) {
            EXPECT_EQ(call(*route, fill(*route, "", ""), "").status, 401);
            ++calls;
            continue;
        }
        ASSERT_TRUE(rule.kind == Kind::School || rule.kind == Kind::Record) << "unclassified rule";
        std::string target;
        if (rule.kind == Kind::School) {
            target = fill(*route, rule.param, std::to_string(lauriers));
        } else {
            auto record = recordOfLauriers(rule);
            if (!record) {
                withoutRecord.push_back(name);
                continue;
            }
            target = fill(*route, rule.param, std::to_string(*record));
        }
        // Every caller without a role of the rule is refused before the handler runs, writes included.
        // An allowed write is not sent: it would change the roles and records the next routes rely on.
        for (const auto& a : accounts) {
            bool allowed = a.admin || (a.roles & rule.roles) != 0;
            if (allowed && route->method != "GET") continue;
            auto r = call(*route, target, a.token);
            ++calls;
            if (allowed) {
                EXPECT_NE(r.status, 403) << a.email << " holds a role of the rule: " << r.body;
                EXPECT_NE(r.status, 401) << a.email;
                EXPECT_LT(r.status, 500) << a.email << ": " << r.body;
            } else {
                EXPECT_EQ(r.status, 403) << a.email << " holds none of the rule's roles: " << r.body;
            }
        }
    }
    // Routes whose records the demo data lacks in the first school are named, not silently passed.
    for (const auto& n : withoutRecord) std::cout << "sans enregistrement de démonstration : " << n << "\n";
    std::cout << "routes : " << routes.routes().size() << " (publiques " << counted[Kind::Public] << ", connectées "
              << counted[Kind::SignedIn] << ", par école " << counted[Kind::School] << ", par enregistrement "
              << counted[Kind::Record] << ", décidées par le traitement " << counted[Kind::Fused] << "), appels "
              << calls << "\n";
    EXPECT_EQ(counted[Kind::Undeclared], 0);
}

}  // namespace
