/*
 * Test hooks that change nothing: the options keep their built-in values.
 */
#include "updater/test_overrides.hpp"

namespace norbela::updater {

void apply_test_overrides(UpdaterOptions&) {}

}  // namespace norbela::updater
