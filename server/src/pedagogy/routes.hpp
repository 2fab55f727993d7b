#pragma once
// Routes and demo data of the pedagogy module: classes and sub-groups, the course catalogue,
// timetables and assignments.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::pedagogy {
void registerRoutes(http::Router& r, const Settings& s);
// Demo classes of both demo schools (idempotent, one transaction).
void seedDemo(Services& services);

// Programmes, exercises and punishments (a module of their own, after the class sessions).
void registerTeachingRoutes(http::Router& r, const Settings& s);
// Demo programme partly covered by the demo sessions, exercises and punishments (idempotent).
void seedTeachingDemo(Services& services);

void registerCourseRoutes(http::Router& r);
void registerTimetableRoutes(http::Router& r);
}  // namespace norbela::pedagogy
