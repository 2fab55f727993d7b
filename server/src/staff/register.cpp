// Every route of the teaching-staff module.
#include "staff/routes.hpp"

namespace norbela::staff {
void registerRoutes(http::Router& r, const Settings&) {
    registerTeacherRoutes(r);
    registerApplicationRoutes(r);
    registerTeamRoutes(r);
}
}  // namespace norbela::staff
