#pragma once
// Small pieces of the server-rendered French pages (no script; everything from data escaped).
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace norbela::html {

// Escapes & < > " ' for text and attribute values.
std::string escape(std::string_view text);
// Escapes, and turns line breaks into <br>.
std::string escapeLines(std::string_view text);
// An HTML answer with the pages' headers: a policy that forbids scripts, nosniff, no referrer.
http::Response answer(int status, std::string body, std::string cacheControl = "no-store");

}  // namespace norbela::html
