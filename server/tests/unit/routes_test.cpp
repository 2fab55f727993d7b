// The route table of every module: each route says who may call it, in a form the application can
// decide before the handler runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "http/router.hpp"
#include "modules.hpp"

using namespace norbela;
using Kind = http::AccessRule::Kind;

namespace {

http::Router fullTable() {
    Settings settings;
    settings.benchRoute = true;  // the hidden benchmark route too
    http::Router r;
    modules::registerRoutes(r, settings);
    return r;
}

bool hasParam(const http::Route& route, const std::string& name) {
    return std::find(route.segments.begin(), route.segments.end(), "{" + name + "}") != route.segments.end();
}

}  // namespace

TEST(RouteTable, EveryRouteDeclaresAnAccessRuleTheApplicationCanDecide) {
    auto table = fullTable();
    ASSERT_FALSE(table.routes().empty());
    for (const auto& route : table.routes()) {
        const auto& a = route->access;
        SCOPED_TRACE(route->method + " " + route->pattern);
        EXPECT_NE(a.kind, Kind::Undeclared) << "no access rule";
        // Only a public rule answers without a token, and a public rule always does.
        EXPECT_EQ(route->options.auth == http::Auth::Public, a.kind == Kind::Public);
        if (a.kind == Kind::School || a.kind == Kind::Record) {
            EXPECT_TRUE(hasParam(*route, a.param)) << "the rule names {" << a.param << "}, absent from the path";
            EXPECT_NE(a.roles, 0u);
        }
        if (a.kind == Kind::Record) {
            EXPECT_NE(a.schoolOf, nullptr);
            EXPECT_NE(std::string(a.missing), "");
        }
        if (a.kind == Kind::Fused) {
            EXPECT_NE(a.roles, 0u);
            EXPECT_NE(std::string(a.note), "") << "a fused rule says where the handler decides";
        }
    }
}

TEST(RouteTable, EachMethodAndPathIsRegisteredOnce) {
    auto lines = fullTable().table();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
}

TEST(RouteTable, AWholeSchoolPathIsDecidedOnThatSchool) {
    // A route under /api/schools/{...} names its school in the path: the rule must decide on it
    // (or say where the handler does), never let any signed-in caller through.
    auto table = fullTable();
    for (const auto& route : table.routes()) {
        if (route->pattern.rfind("/api/schools/{", 0) != 0) continue;
        SCOPED_TRACE(route->method + " " + route->pattern);
        const auto& a = route->access;
        EXPECT_TRUE(a.kind == Kind::School || a.kind == Kind::Fused);
        if (a.kind == Kind::School) EXPECT_EQ(route->segments.at(2), "{" + std::string(a.param) + "}");
    }
}
