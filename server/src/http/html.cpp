/*
 * Builds the pieces of server-rendered pages: text escaped for HTML bodies and attribute values,
 * line breaks turned into <br> after escaping, and an HTML answer that carries the pages' fixed
 * security and caching headers.
 */
#include "http/html.hpp"

namespace norbela::html {

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string escapeLines(std::string_view text) {
    std::string out;
    // Escaping runs first so the inserted <br> tags are not escaped themselves, and each \r is
    // dropped so a CRLF pair gives one <br>.
    for (char c : escape(text)) {
        if (c == '\n') out += "<br>";
        else if (c != '\r') out += c;
    }
    return out;
}

http::Response answer(int status, std::string body, std::string cacheControl) {
    http::Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = std::move(body);
    r.set("Content-Security-Policy",
          "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'none'; frame-ancestors 'none'; "
          "base-uri 'none'");
    r.set("X-Content-Type-Options", "nosniff");
    r.set("Cache-Control", std::move(cacheControl));
    r.set("Referrer-Policy", "no-referrer");
    return r;
}

}  // namespace norbela::html
