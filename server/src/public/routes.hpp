#pragma once
// Routes of the public pages: desktop releases and the download page, the recruitment page.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::publicpages {
void registerRoutes(http::Router& r, const Settings& s);

void registerReleaseRoutes(http::Router& r);
void registerRecruitmentPageRoutes(http::Router& r);
}  // namespace norbela::publicpages
