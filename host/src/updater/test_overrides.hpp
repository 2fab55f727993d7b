// Settings that only a test build of the host takes from its environment (the update address, the
// public key, the stall time-out, and plain HTTP on the loopback). The shipped executable links
// test_overrides_none.cpp, which changes nothing; test hosts link test_overrides_environment.cpp.
#pragma once

#include "updater/updater.hpp"

namespace norbela::updater {

void apply_test_overrides(UpdaterOptions& options);

}  // namespace norbela::updater
