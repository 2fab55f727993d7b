#pragma once
// Route registration and demo data of the enrolment subsystem (classes, fees, registrations,
// payments and the cashier desk).
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::enrolment {
void registerEnrolmentRoutes(http::Router& r);
// Demo classes, fees, registrations and payments of both demo schools (idempotent, one transaction).
void seedDemo(Services& services);
}  // namespace norbela::enrolment
