// Semantic versions as the self-update facility compares them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norbela::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string prerelease;  // empty for a release; build metadata ("+...") is dropped

  // Precedence of semantic versioning: numbers, then a pre-release below its release, then the
  // pre-release identifiers one by one (numeric below alphanumeric, numerically compared).
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]": no leading zeros, no "v" prefix, no spaces.
std::optional<Version> parse_version(std::string_view text);

// An update is offered only for a release (no pre-release) above the running version.
bool is_newer_release(const Version& candidate, const Version& running);

}  // namespace norbela::updater
