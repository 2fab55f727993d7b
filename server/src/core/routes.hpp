#pragma once
// Route registration of each resource.
#include "http/router.hpp"

namespace norbela {
namespace auth { void registerAuthRoutes(http::Router& r); }
namespace core {
void registerHealthRoutes(http::Router& r, const Settings& s);
void registerProfileRoutes(http::Router& r);
void registerSchoolRoutes(http::Router& r);
void registerDashboardRoutes(http::Router& r);
void registerNotificationRoutes(http::Router& r);
void registerUploadRoutes(http::Router& r);
// Published desktop releases and the download page (src/public/releases.cpp).
void registerReleaseRoutes(http::Router& r);
}  // namespace core
}  // namespace norbela
