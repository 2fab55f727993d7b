#pragma once
// Spreadsheet imports of a school: students, teachers and fees (a plan per upload, corrected, then run
// once), and their templates.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::imports {
void registerRoutes(http::Router& r, const Settings& s);
}  // namespace norbela::imports
