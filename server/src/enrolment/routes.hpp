#pragma once
// Routes and demo data of the enrolment module (fees and settings, registrations, payments and the
// cashier desk, reminders).
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::enrolment {
void registerRoutes(http::Router& r, const Settings& s);
// Demo fees, registrations and payments of both demo schools (idempotent, one transaction).
void seedDemo(Services& services);
}  // namespace norbela::enrolment
