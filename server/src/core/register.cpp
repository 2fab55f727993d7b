/*
 * Collects every module's routes into one router by calling each registration in turn; only the
 * health routes receive the settings, which decide whether the hidden bench route is added.
 */
#include "core/routes.hpp"
#include "enrolment/routes.hpp"
#include "http/app.hpp"
#include "presence/presence.hpp"
#include "staff/routes.hpp"

namespace norbela::http {
void registerAllRoutes(Router& r, Services& s) {
    core::registerHealthRoutes(r, s.settings);
    auth::registerAuthRoutes(r);
    core::registerProfileRoutes(r);
    core::registerSchoolRoutes(r);
    core::registerDashboardRoutes(r);
    core::registerNotificationRoutes(r);
    core::registerUploadRoutes(r);
    core::registerReleaseRoutes(r);
    enrolment::registerEnrolmentRoutes(r);
    staff::registerStaffRoutes(r);
    presence::registerPresenceRoutes(r);
    // Later subsystems register here, one line each.
}
}  // namespace norbela::http
