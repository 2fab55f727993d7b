// Every route of the teaching-staff subsystem, registered from one line of core/register.cpp.
#include "staff/routes.hpp"

namespace norbela::staff {

void registerStaffRoutes(http::Router& r) {
    pedagogy::registerCourseRoutes(r);
    pedagogy::registerTimetableRoutes(r);
    registerTeacherRoutes(r);
    registerApplicationRoutes(r);
    schoolsettings::registerRecruitmentSettingsRoutes(r);
    schoolsettings::registerPayrollSettingsRoutes(r);
    schoolsettings::registerSeriesRoutes(r);
    publicpages::registerRecruitmentPageRoutes(r);
}

}  // namespace norbela::staff
