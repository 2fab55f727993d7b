// Malformed requests on every route of the table, as an administrator (who passes every access rule,
// so that each request reaches its handler): broken JSON, a body of the wrong shape or types, broken
// UTF-8, SQL and HTML in texts, a body over the limit, broken or extreme query parameters, path tricks.
// Whatever the route, the answer is never a server fault, and a refusal carries a message for the user.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "common/settings.hpp"
#include "harness.hpp"
#include "http/router.hpp"
#include "modules.hpp"
#include "store/store.hpp"

using namespace test;
using Kind = norbela::http::AccessRule::Kind;

namespace {

class BadInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = norbela::store::open(server().database(), 1).release();
        auto lease = db->acquire();
        lauriers = lease->one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'")->integer(0);
        admin = login("admin@norbela.test").token;
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }

    // A target reaching the handler: the school of the path is the first demo school, a record is one
    // of that school when the rule can say so, any other parameter 1.
    static std::string target(const norbela::http::Route& route) {
        std::optional<std::int64_t> record;
        if (route.access.kind == Kind::Record) {
            auto lease = db->acquire();
            for (std::int64_t id = 1; id <= 600 && !record; ++id)
                if (auto s = route.access.schoolOf(*lease, id); s && *s == lauriers) record = id;
        }
        std::string out;
        for (const auto& s : route.segments) {
            out += "/";
            if (s.size() < 2 || s.front() != '{') out += s;
            else if (s == "{schoolId}") out += std::to_string(lauriers);
            else if (route.access.kind == Kind::Record && s == "{" + std::string(route.access.param) + "}" && record)
                out += std::to_string(*record);
            else out += "1";
        }
        return out;
    }

    static Reply send(const norbela::http::Route& route, const std::string& path, const std::string& body,
                      const std::string& contentType = "application/json") {
        std::map<std::string, std::string> headers{{"Authorization", "Bearer " + admin}};
        if (!contentType.empty()) headers["Content-Type"] = contentType;
        return server().call(route.method, path, body, headers);
    }

    static norbela::store::Database* db;
    static std::int64_t lauriers;
    static std::string admin;
};
norbela::store::Database* BadInput::db = nullptr;
std::int64_t BadInput::lauriers = 0;
std::string BadInput::admin;

struct Input {
    const char* what;
    std::string suffix;  // added to the path (query, path tricks)
    std::string body;    // writes only
    std::string contentType = "application/json";
};

std::vector<Input> inputs(bool write) {
    const std::string hostile =
        R"({"name":"Robert'); DROP TABLE users;--","label":"<script>alert(1)</script>","search":"%' OR 1=1 --",)"
        R"("firstname":"<img src=x onerror=alert(1)>","reason":"../../etc/passwd","amount":1})";
    const std::string wrongTypes =
        R"({"name":12,"amount":"beaucoup","date":[],"id":{},"schoolId":true,"month":-3,"year":1e308,"items":"x",)"
        R"("roles":[null],"page":"deux","limit":-1,"ids":[{"a":1}],"sessionDate":"31/02/2027","startTime":"25:99"})";
    if (!write)
        return {{"broken percent-encoding", "?search=%ZZ&page=%", ""},
                {"broken UTF-8 in the query", "?search=%C3%28&q=%FF", ""},
                {"extreme paging", "?page=-1&limit=99999999999999999999&offset=-5", ""},
                {"wrong types in the query", "?yearId=abc&classroomId=1.5&month=13&date=hier&status=%00", ""},
                {"SQL and HTML in the query", "?search=%25%27%20OR%201%3D1%20--&name=%3Cscript%3E", ""},
                {"a path trick", "/..%2F..%2Fetc%2Fpasswd", ""}};
    return {{"broken JSON", "", R"({"name": "a",)"},
            {"not an object", "", "[1, 2, 3]"},
            {"wrong types", "", wrongTypes},
            {"broken UTF-8", "", "{\"name\":\"\xC3\x28\",\"label\":\"\xFF\xFE\"}"},
            {"a NUL in a text", "", R"({"name":"a\u0000b","label":"x"})"},
            {"SQL and HTML in texts", "", hostile},
            {"a form that is not one", "", "--x\r\nnot a part\r\n", "multipart/form-data; boundary=x"},
            {"another media type", "", "name=a", "text/plain"},
            {"over the limit", "", "{\"name\":\"" + std::string(2u << 20, 'a') + "\"}"}};
}

TEST_F(BadInput, NoRouteAnswersAServerFaultAndEveryRefusalSaysWhy) {
    norbela::Settings settings;
    norbela::http::Router table;
    norbela::modules::registerRoutes(table, settings);
    int tried = 0;
    for (const auto& route : table.routes()) {
        if (route->access.kind == Kind::Public && route->method != "GET") continue;  // the public forms have their own tests
        bool write = route->method != "GET";
        auto path = target(*route);
        for (const auto& in : inputs(write)) {
            SCOPED_TRACE(route->method + " " + route->pattern + ", " + in.what);
            auto r = send(*route, path + in.suffix, in.body, write ? in.contentType : "");
            ++tried;
            EXPECT_LT(r.status, 500) << r.body.substr(0, 300);
            if (r.status >= 400 && r.headers["content-type"].find("json") != std::string::npos) {
                EXPECT_FALSE(r.message().empty()) << r.body.substr(0, 300);
            }
        }
    }
    std::cout << "requêtes malformées : " << tried << " sur " << table.routes().size() << " routes\n";
}

}  // namespace
