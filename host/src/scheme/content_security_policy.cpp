/*
 * Builds the policy string from the three configured sources, and reduces an http(s) URL to its
 * scheme and authority so it can be used as one of those sources.
 */
#include "scheme/content_security_policy.hpp"

namespace norbela::scheme {

namespace {

std::string with(std::string_view base, std::string_view source) {
  std::string out{base};
  if (!source.empty()) {
    out += ' ';
    out += source;
  }
  return out;
}

}  // namespace

std::string content_security_policy(const CspSources& s) {
  std::string csp;
  csp += "default-src 'self'; ";
  csp += with("connect-src 'self'", s.server_origin) + "; ";
  csp += "script-src 'self'; ";
  csp += with("style-src 'self' 'unsafe-inline'", s.font_style_host) + "; ";
  csp += with("font-src 'self' data:", s.font_file_host) + "; ";
  csp += with("img-src 'self' data: blob:", s.server_origin);
  return csp;
}

std::string origin_of(std::string_view url) {
  std::string_view scheme;
  if (url.starts_with("https://")) scheme = "https://";
  else if (url.starts_with("http://")) scheme = "http://";
  else return {};
  const auto rest = url.substr(scheme.size());
  const auto end = rest.find_first_of("/?#");
  const auto authority = rest.substr(0, end);
  if (authority.empty() || authority.find_first_of(" \t\r\n;,'\"@") != std::string_view::npos) return {};
  return std::string{scheme} + std::string{authority};
}

}  // namespace norbela::scheme
