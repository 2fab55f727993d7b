#pragma once
// The subsystems of the server, named once. Each folder registers its own routes and seeds its own
// demo data; this list decides the order (a module's demo data may rely on an earlier module's).
#include <span>
#include <string_view>

#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::modules {

struct Module {
    std::string_view name;
    void (*registerRoutes)(http::Router& r, const Settings& s);
    void (*seedDemo)(Services& services);  // null: the module has no demo data
};

std::span<const Module> all();

// Every module's routes, in the order of the list.
void registerRoutes(http::Router& r, const Settings& s);
// Every module's demo data, in the order of the list (running it again changes nothing).
void seedDemo(Services& services);

}  // namespace norbela::modules
