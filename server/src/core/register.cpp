// Every route of the core module.
#include "core/routes.hpp"

namespace norbela::core {
void registerRoutes(http::Router& r, const Settings& s) {
    registerHealthRoutes(r, s);
    registerProfileRoutes(r);
    registerSchoolRoutes(r);
    registerDashboardRoutes(r);
    registerNotificationRoutes(r);
    registerUploadRoutes(r);
}
}  // namespace norbela::core
