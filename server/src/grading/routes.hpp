#pragma once
// Grading: grading policies and their formula, assessments, grade entry, averages and rankings.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::grading {
// Every route of the subsystem (src/grading/register.cpp).
void registerRoutes(http::Router& r, const Settings& s);
// The terms of every year, a policy per cycle of the demo schools, and the demo teacher's assessments
// with grades and absences (idempotent).
void seedDemo(Services& services);
}  // namespace norbela::grading
