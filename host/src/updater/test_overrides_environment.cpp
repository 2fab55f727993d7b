// Test builds only: NORBELA_TEST_UPDATE_ENDPOINT, NORBELA_TEST_UPDATE_PUBKEY and
// NORBELA_TEST_UPDATE_STALL_SECONDS replace the built-in values, and plain HTTP is allowed on the
// loopback so that tests serve their packages from a local server.
#include <cstdlib>
#include <string>

#include "updater/test_overrides.hpp"

namespace norbela::updater {

void apply_test_overrides(UpdaterOptions& options) {
  options.allow_loopback_http = true;
  if (const char* endpoint = std::getenv("NORBELA_TEST_UPDATE_ENDPOINT"); endpoint && *endpoint)
    options.settings.endpoint = endpoint;
  if (const char* key = std::getenv("NORBELA_TEST_UPDATE_PUBKEY"); key && *key) options.settings.pubkey = key;
  if (const char* stall = std::getenv("NORBELA_TEST_UPDATE_STALL_SECONDS"); stall && *stall)
    options.stall = std::chrono::seconds(std::stoi(stall));
}

}  // namespace norbela::updater
