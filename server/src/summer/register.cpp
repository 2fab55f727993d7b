// Every route of the summer courses.
#include "summer/internal.hpp"
#include "summer/routes.hpp"

namespace norbela::summer {
void registerRoutes(http::Router& r, const Settings&) {
    registerPeriodRoutes(r);
    registerRegistrationRoutes(r);
    registerPaymentRoutes(r);
    registerPublicRoutes(r);
    registerTeacherRoutes(r);
}
}  // namespace norbela::summer
