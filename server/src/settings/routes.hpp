#pragma once
// Routes of the school settings of the teaching staff: series, recruitment and pay settings.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::schoolsettings {
void registerRoutes(http::Router& r, const Settings& s);

void registerRecruitmentSettingsRoutes(http::Router& r);
void registerPayrollSettingsRoutes(http::Router& r);
void registerSeriesRoutes(http::Router& r);
}  // namespace norbela::schoolsettings
