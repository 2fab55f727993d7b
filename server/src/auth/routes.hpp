#pragma once
// Routes of the sign-in module: sign-in, tokens, sign-out, forgotten password and the reset page.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::auth {
void registerRoutes(http::Router& r, const Settings& s);
}  // namespace norbela::auth
