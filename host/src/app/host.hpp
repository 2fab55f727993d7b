// Builds the application from its configuration and runs it.
#pragma once

#include "app/configuration.hpp"

namespace norbela::app {

// Opens the window `main` and runs the event loop until it closes. When the page asked for a
// restart, starts the installed executable again (the new version after an update; does not
// return then). Throws on failure.
int run_host(const AppConfiguration& config, int argc, char** argv);

}  // namespace norbela::app
