// Every route of the school settings module.
#include "settings/routes.hpp"

namespace norbela::schoolsettings {
void registerRoutes(http::Router& r, const Settings&) {
    registerRecruitmentSettingsRoutes(r);
    registerPayrollSettingsRoutes(r);
    registerSeriesRoutes(r);
}
}  // namespace norbela::schoolsettings
