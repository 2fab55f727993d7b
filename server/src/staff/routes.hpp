#pragma once
// Route registration and demo data of the teaching staff: teachers, applications, courses,
// timetables and assignments, recruitment and pay settings, the public recruitment page.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::staff {
void registerTeacherRoutes(http::Router& r);
void registerApplicationRoutes(http::Router& r);
// All routes of the staff subsystem (teachers, applications, courses, timetables, settings, public page).
void registerStaffRoutes(http::Router& r);
// Demo courses, teachers, contracts, slots and applications; skipped when already present.
void seedDemo(Services& services);
}  // namespace norbela::staff

namespace norbela::pedagogy {
void registerCourseRoutes(http::Router& r);
void registerTimetableRoutes(http::Router& r);
}  // namespace norbela::pedagogy

namespace norbela::schoolsettings {
void registerRecruitmentSettingsRoutes(http::Router& r);
void registerPayrollSettingsRoutes(http::Router& r);
void registerSeriesRoutes(http::Router& r);
}  // namespace norbela::schoolsettings

namespace norbela::publicpages {
void registerRecruitmentPageRoutes(http::Router& r);
}  // namespace norbela::publicpages
