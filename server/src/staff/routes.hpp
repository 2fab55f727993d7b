#pragma once
// Routes and demo data of the teaching staff: teachers and applications.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::staff {
void registerRoutes(http::Router& r, const Settings& s);
// Demo courses, teachers, contracts, slots and applications; skipped when already present.
void seedDemo(Services& services);

void registerTeacherRoutes(http::Router& r);
void registerApplicationRoutes(http::Router& r);
void registerTeamRoutes(http::Router& r);
}  // namespace norbela::staff
