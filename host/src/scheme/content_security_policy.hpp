// The content security policy sent with every HTML answer of the app scheme.
#pragma once

#include <string>
#include <string_view>

namespace norbela::scheme {

struct CspSources {
  std::string server_origin;     // e.g. "https://api.example.org" (scheme://host[:port], no path)
  std::string font_style_host;   // e.g. "https://fonts.googleapis.com"
  std::string font_file_host;    // e.g. "https://fonts.gstatic.com"
};

// The directives, in this order: default-src, connect-src, script-src, style-src, font-src, img-src.
// The page-to-host channel is a WebKit script message handler, which no directive governs.
std::string content_security_policy(const CspSources& sources);

// "https://h:1/x/y" -> "https://h:1"; an empty string when the text is not an http(s) URL.
std::string origin_of(std::string_view url);

}  // namespace norbela::scheme
