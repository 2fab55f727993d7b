// Every route of the public pages (no sign-in).
#include "public/routes.hpp"

namespace norbela::publicpages {
void registerRoutes(http::Router& r, const Settings&) {
    registerReleaseRoutes(r);
    registerRecruitmentPageRoutes(r);
}
}  // namespace norbela::publicpages
