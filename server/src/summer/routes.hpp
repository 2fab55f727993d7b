#pragma once
// Routes and demo data of the summer courses: the period of a year, its classes and fees, their
// weekly slots, registrations (public page and desk) and their payments (desk and online).
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::summer {
void registerRoutes(http::Router& r, const Settings& s);
// An open summer period with classes, slots, registrations and payments for the first demo school.
void seedDemo(Services& services);
}  // namespace norbela::summer
