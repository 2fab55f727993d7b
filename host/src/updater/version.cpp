/*
 * Parses and orders semantic versions. parse_version first validates and drops build metadata
 * after '+', then takes the pre-release after the first '-', then requires exactly three numeric
 * core parts without leading zeros. operator<=> compares the core numbers, then ranks a release
 * above a pre-release, then compares the dot-separated pre-release identifiers. is_newer_release
 * combines these to decide whether a manifest offers an update.
 */
#include "updater/version.hpp"

#include <charconv>
#include <tuple>
#include <vector>

namespace norbela::updater {

namespace {

bool numeric(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool identifier(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  return true;
}

// Leading zeros are refused ("07"), but "0" passes. from_chars fails beyond 2^64 - 1, so an
// oversized number is refused instead of wrapping.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!numeric(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Empty parts are kept: "1..2" gives three parts with an empty middle one, which every caller
// refuses.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = s.find(separator, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  // '+' is handled first, so hyphens in build metadata never start a pre-release: in
  // "1.2.3-rc.1+build-5", "build-5" is validated and dropped.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.'))
      if (!identifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  Version version;
  // The first '-' starts the pre-release and later hyphens stay inside it, so "1.0.0-x-y" gives
  // the pre-release "x-y".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    const auto pre = text.substr(dash + 1);
    for (const auto part : split(pre, '.'))
      if (!identifier(part) || (numeric(part) && part.size() > 1 && part.front() == '0')) return std::nullopt;
    version.prerelease = std::string(pre);
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (const auto c = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); c != 0)
    return c;
  // A release ranks above a pre-release with the same numbers: empty gives true, and true > false.
  if (prerelease.empty() || other.prerelease.empty()) return prerelease.empty() <=> other.prerelease.empty();
  const auto mine = split(prerelease, '.'), theirs = split(other.prerelease, '.');
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
    const bool a_num = numeric(mine[i]), b_num = numeric(theirs[i]);
    if (a_num && b_num) {
      // Numeric parts have no leading zeros, so the longer digit string is the larger number and
      // equal lengths compare as text. For example, "10" > "9" by length. This also orders numbers
      // too large for any integer type.
      if (const auto c = mine[i].size() <=> theirs[i].size(); c != 0) return c;  // no leading zeros
      if (const auto c = mine[i].compare(theirs[i]) <=> 0; c != 0) return c;
    } else if (a_num != b_num) {
      return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (const auto c = mine[i].compare(theirs[i]) <=> 0; c != 0) {
      return c;
    }
  }
  // When all shared identifiers are equal, more identifiers rank higher, so alpha < alpha.1.
  return mine.size() <=> theirs.size();
}

bool is_newer_release(const Version& candidate, const Version& running) {
  return candidate.prerelease.empty() && candidate > running;
}

}  // namespace norbela::updater
