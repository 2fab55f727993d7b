#pragma once
// Routes of the core module (health, profile, schools and years, dashboards, notifications, uploads),
// one registration per resource file, all listed in core/register.cpp.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::core {
void registerRoutes(http::Router& r, const Settings& s);

void registerHealthRoutes(http::Router& r, const Settings& s);
void registerProfileRoutes(http::Router& r);
void registerSchoolRoutes(http::Router& r);
void registerDashboardRoutes(http::Router& r);
void registerNotificationRoutes(http::Router& r);
void registerUploadRoutes(http::Router& r);
}  // namespace norbela::core
